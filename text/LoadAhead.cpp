/*
 * Picks the first data folder that exists, lists its image and .x files once in a fixed order, and
 * lets a few threads work through that list into shared caches. The constructor finishes the list
 * before it starts a thread, so the threads read it without a lock and share only an atomic index
 * and a stop flag.
 */
#include "text/LoadAhead.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/graphics/TextureLoader.h"
#include "platform/tasks/UsableCores.h"
#include "platform/xfile/DocumentCache.h"
#include "text/DataFile.h"

namespace {

constexpr unsigned kMostWorkers = 3;

std::string LowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool IsImage(const std::string& ext) { return ext == ".bmp" || ext == ".png" || ext == ".tga" || ext == ".jpg"; }

}  // namespace

std::filesystem::path CLoadAhead::DataFolder() {
    std::vector<std::filesystem::path> places{"data"};
    if (const std::string media = SdkMediaDirectory(); !media.empty()) places.emplace_back(media);
    for (const std::filesystem::path& dir : ProgramDataDirectories()) places.push_back(dir);
    for (const std::filesystem::path& place : places) {
        std::error_code ec;
        if (std::filesystem::is_directory(place, ec)) return place;
    }
    return {};
}

CLoadAhead::CLoadAhead(const std::filesystem::path& folder) {
    struct Found {
        std::string path;
        bool image;
        std::uintmax_t size;
    };
    std::vector<Found> found;
    std::error_code ec;
    if (!folder.empty()) {
        // A successful increment clears the error that a failed size query left, so one unreadable
        // file does not end the scan.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string ext = LowerExtension(it->path());
            if (!IsImage(ext) && ext != ".x") continue;
            const std::uintmax_t size = it->file_size(ec);
            // A failed size counts as 0, which puts the file last in its group.
            found.push_back({it->path().string(), IsImage(ext), ec ? 0 : size});
        }
    }
    // Directory order is unspecified, so equal sizes fall back to the path to keep the order
    // repeatable.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.image != b.image) return a.image;
        if (a.size != b.size) return a.size > b.size;
        return a.path < b.path;
    });
    for (const Found& f : found) files_.push_back(f.path);
    if (files_.empty()) return;
    // The main thread keeps a core of its own for the loads; on a single core nothing is gained.
    const unsigned count = std::min(UsableCores() - 1, kMostWorkers);
    for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

CLoadAhead::~CLoadAhead() {
    stop_ = true;
    // Joining comes before the drop, or a worker could still add a picture after it.
    for (std::thread& worker : workers_) worker.join();
    gfx::DropImagesDecodedAhead();
}

void CLoadAhead::Work() {
    // Each fetch of the counter gives a different index, so no file is taken twice; the stop flag
    // is looked at only between files.
    for (std::size_t i = next_++; i < files_.size() && !stop_; i = next_++) {
        const std::string& file = files_[i];
        if (IsImage(LowerExtension(file))) {
            gfx::DecodeImageAhead(file);
        } else {
            xfile::Error ignored;
            xfile::DocumentCache::Process().Load(file, &ignored);
        }
    }
}
