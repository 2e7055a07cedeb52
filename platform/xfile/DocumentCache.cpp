/*
 * A load turns the path into a key and takes a stamp of the file: a stored entry is handed out
 * while its stamp still matches, otherwise it is dropped and the file is parsed with the mutex
 * released. That one mutex guards the entries, the set of keys being parsed and the map from
 * top-level objects to entries. A conversion climbs from the mesh to its top-level object, finds
 * the entry through that map and stores the result there. The map holds raw pointers to objects
 * and entries, so it has to change together with the entries.
 */
#include "platform/xfile/DocumentCache.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace xfile {

namespace {

std::shared_ptr<const ConvertedMesh> ConvertNow(const DataObject& mesh, Error* error) {
    auto converted = std::make_shared<ConvertedMesh>();
    if (!ConvertMesh(mesh, &converted->data, error)) return nullptr;
    converted->adjacency = ComputeAdjacency(converted->data);
    return converted;
}

}  // namespace

DocumentCache& DocumentCache::Process() {
    static DocumentCache cache;
    return cache;
}

bool DocumentCache::StampOf(const std::string& path, Stamp* stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp->device = static_cast<uint64_t>(info.st_dev);
    stamp->inode = static_cast<uint64_t>(info.st_ino);
    stamp->size = static_cast<int64_t>(info.st_size);
    stamp->modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp->modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    return true;
}

void DocumentCache::Forget(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    // The object pointers go first, while the entry still keeps the document and its object list
    // alive.
    for (const DataObject* object : it->second.document->Objects()) owners_.erase(object);
    entries_.erase(it);
}

std::shared_ptr<const Document> DocumentCache::Load(const std::string& path, Error* error) {
    std::error_code ec;
    std::filesystem::path absolute = path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, ec);
    const std::string key = ec || absolute.empty() ? path : absolute.lexically_normal().string();

    Stamp stamp;
    // Taken before the parse, so a rewrite during it that changes the stamp leaves an entry the
    // next load finds outdated.
    const bool isFile = StampOf(key, &stamp);
    std::unique_lock<std::mutex> lock(mutex_);
    // Another thread's parse of the same file ends first; what it kept is then looked at.
    parsed_.wait(lock, [&] { return !parsing_.contains(key); });
    if (isFile) {
        if (auto it = entries_.find(key); it != entries_.end() && it->second.stamp == stamp) return it->second.document;
    }
    Forget(key);
    parsing_.insert(key);
    lock.unlock();
    // The reader reports a missing or unreadable file itself, with the name the caller gave.
    std::shared_ptr<const Document> document;
    try {
        document = Document::Load(path, error);
    } catch (...) {
        // If the key stayed in the set after a throw, later loads of the file would wait forever.
        lock.lock();
        parsing_.erase(key);
        parsed_.notify_all();
        throw;
    }
    lock.lock();
    parsing_.erase(key);
    if (document && isFile) {
        Entry& entry = entries_[key];
        entry.stamp = stamp;
        entry.document = document;
        // Growth of an unordered_map does not move its elements, so &entry holds until the entry
        // is erased.
        for (const DataObject* object : document->Objects()) owners_[object] = &entry;
    }
    parsed_.notify_all();
    return document;
}

std::shared_ptr<const ConvertedMesh> DocumentCache::Convert(const DataObject& mesh, Error* error) {
    const DataObject* top = &mesh;
    while (top->Parent() != nullptr) top = top->Parent();
    std::lock_guard<std::mutex> lock(mutex_);
    auto owner = owners_.find(top);
    if (owner == owners_.end()) return ConvertNow(mesh, error);
    std::shared_ptr<const ConvertedMesh>& kept = owner->second->meshes[&mesh];
    // A failed conversion leaves null here, so the next call tries again and reports its error.
    if (!kept) kept = ConvertNow(mesh, error);
    return kept;
}

void DocumentCache::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    owners_.clear();
    entries_.clear();
}

std::size_t DocumentCache::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

}  // namespace xfile
