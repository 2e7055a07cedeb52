/*
 * Reads a bounded regular file and shortens what is echoed of bad input. ReadSmallTextFile checks
 * and reads through one descriptor, so a path replaced meanwhile cannot swap the file under it;
 * *text is written only on success and *why only on failure.
 */
#include "platform/config/SmallTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace config {

namespace {

std::string TooLarge(std::size_t limit) {
    const std::size_t mib = std::size_t{1} << 20;
    // 1048576 gives "1 MiB", 1500 gives "1500 bytes".
    return "is larger than " +
           (limit % mib == 0 ? std::to_string(limit / mib) + " MiB" : std::to_string(limit) + " bytes");
}

}  // namespace

bool ReadSmallTextFile(const std::filesystem::path& path, std::string* text, std::string* why, std::size_t limit) {
    // Non-blocking, so that opening a FIFO with no writer returns at once; fstat then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        *why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        *why = "is not a regular file";
    } else if (static_cast<std::size_t>(st.st_size) > limit) {
        *why = TooLarge(limit);
    } else {
        // Read up to one byte past the limit: a file that grows while it is read is refused too.
        std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
        std::size_t have = 0;
        ok = true;
        while (true) {
            // The spare byte lets a file of unchanged size reach its end without growing the
            // buffer. A full buffer must grow before the read, since a read of zero bytes would
            // look like the end of the file; one already past the limit proves the file too large.
            if (have == data.size()) {
                if (data.size() > limit) break;
                data.resize(std::min(limit + 1, data.size() * 2));
            }
            const ssize_t n = ::read(fd, data.data() + have, data.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *why = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            have += static_cast<std::size_t>(n);
        }
        if (ok && have > limit) {
            *why = TooLarge(limit);
            ok = false;
        }
        if (ok) {
            data.resize(have);
            *text = std::move(data);
        }
    }
    ::close(fd);
    return ok;
}

std::string Excerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // With limit 80 and a two-byte character at bytes 79 and 80, the cut moves back to 79. The
    // ellipsis comes on top of the limit.
    std::size_t cut = limit;
    // Back off continuation bytes so that a UTF-8 character is not split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "\u2026";
}

void CapWarnings(std::vector<std::string>* warnings, std::size_t limit) {
    if (warnings->size() <= limit) return;
    // Counted before the resize: 25 warnings with limit 20 become 21 lines, the last saying "5
    // more lines".
    const std::size_t more = warnings->size() - limit;
    warnings->resize(limit);
    warnings->push_back("... and " + std::to_string(more) + " more " + (more == 1 ? "line" : "lines") +
                        " that could not be used");
}

}  // namespace config
