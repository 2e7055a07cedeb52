/*
 * Opens a file, takes its size and maps it. The descriptor is closed at once, since a mapping
 * outlives it.
 */
#include "platform/xfile/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xfile {

MappedFile::MappedFile(const std::string& path, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = "cannot open";
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0) {
        ::close(fd);
        if (why) *why = "cannot open";
        return;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap rejects a length of zero, so an empty file succeeds without a mapping.
    if (size_ == 0) {
        ::close(fd);
        ok_ = true;
        return;
    }
    // Populated at once: the reader walks every byte, and one call is cheaper than a fault
    // per page.
    void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) {
        // Bytes() would otherwise pair the file's size with a null pointer.
        size_ = 0;
        if (why) *why = "cannot read";
        return;
    }
    ::madvise(at, size_, MADV_SEQUENTIAL);
    data_ = at;
    mapped_ = true;
    ok_ = true;
}

MappedFile::~MappedFile() {
    if (mapped_) ::munmap(data_, size_);
}

}  // namespace xfile
