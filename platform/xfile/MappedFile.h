#pragma once

// A whole file mapped read-only into memory for the time it is read, instead of read into a
// buffer of our own: the reader only looks at the bytes once and copies what it keeps.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace xfile {

class MappedFile {
public:
    // Maps `path`. On failure Bytes() is empty and `*why` (when given) says what failed:
    // "cannot open" or "cannot read".
    MappedFile(const std::string& path, std::string* why);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Ok() const { return ok_; }
    std::span<const uint8_t> Bytes() const { return {static_cast<const uint8_t*>(data_), size_}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    bool ok_ = false;
};

}  // namespace xfile
