#pragma once

// Parsed .x files shared within the process. Loading a scene asks for the same few files many
// times (every member of a formation, every child of every member); the cache reads and parses
// each file once and hands out the same read-only document to every caller, and converts each
// Mesh object of those documents once. Entries are keyed by the file's absolute path and
// remember the file's identity, size and modification time: a file that is replaced or
// rewritten is parsed again. Failures are not kept. Callers build their own objects (device
// meshes, frames) from what the cache gives; nothing mutable is shared through it.
// Any thread may load: files are parsed outside the lock, and a caller asking for a file that
// another thread is parsing waits for that parse instead of starting its own.

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/xfile/MeshData.h"
#include "platform/xfile/XFile.h"

namespace xfile {

// A Mesh object converted for upload, with its face adjacency.
struct ConvertedMesh {
    MeshData data;
    std::vector<uint32_t> adjacency;
};

class DocumentCache {
public:
    // The process's cache, used by the scene and mesh loaders.
    static DocumentCache& Process();

    // The parsed file at `path` (relative paths are taken from the current directory), parsed
    // now when it is not cached or has changed. Null, with the error Document::Load gives, when
    // the file is missing or does not parse.
    std::shared_ptr<const Document> Load(const std::string& path, Error* error);

    // ConvertMesh and ComputeAdjacency of a Mesh object. For an object of a document the cache
    // holds, the result is kept with the document and handed out again; objects of other
    // documents are converted on every call. Null, with ConvertMesh's error, when it fails.
    std::shared_ptr<const ConvertedMesh> Convert(const DataObject& mesh, Error* error);

    // Forgets every document and conversion (those handed out stay valid while their holders
    // keep them).
    void Clear();
    std::size_t Size() const;

private:
    struct Stamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modifiedSeconds = 0;
        int64_t modifiedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const Document> document;
        std::unordered_map<const DataObject*, std::shared_ptr<const ConvertedMesh>> meshes;
    };
    static bool StampOf(const std::string& path, Stamp* stamp);
    void Forget(const std::string& key);

    mutable std::mutex mutex_;
    std::condition_variable parsed_;  // a parse of `parsing_` ended
    std::unordered_set<std::string> parsing_;
    std::unordered_map<std::string, Entry> entries_;
    // The top-level objects of the cached documents, to tell which entry an object belongs to.
    std::unordered_map<const DataObject*, Entry*> owners_;
};

}  // namespace xfile
