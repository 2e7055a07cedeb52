#pragma once

// A temporary directory for files a test writes, removed with everything in it at the end. It
// is made below TMPDIR when that is set, else below /tmp.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace testsupport {

// The folder temporary files go to: TMPDIR when set, else /tmp.
inline std::filesystem::path TempRoot() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::path("/tmp");
}

class TempDir {
public:
    // `prefix` names the folder, so that one left behind tells which test made it.
    explicit TempDir(const std::string& prefix = "helixmere-test") {
        std::string pattern = (TempRoot() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // False when the directory could not be made (Path() is then empty).
    bool Made() const { return !path_.empty(); }

    // Writes `text` to `name` below the directory (making its folders) and returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
