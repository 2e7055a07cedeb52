/*
 * Turns a data file name into a path that can be read, trying the name as given, then its last
 * component in the current directory, the media directory and the program's data directories. The
 * first readable match that fits is copied to the caller's buffer. Failed lookups go into one
 * process-wide record behind a mutex, from which they can be listed or printed to stderr.
 */
#include "text/DataFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "HelixmereDataDirs.h"
#include "text/CopyBounded.h"

namespace {

constexpr size_t kMaxFullPath = 1024;

bool CanOpenForReading(const std::string& path) {
    std::error_code ec;
    // The type is checked first because fopen can open a directory for reading on Linux. The open
    // itself then tests the permissions.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// Copies `found` when it fits with its terminator.
bool Deliver(char* path, size_t pathSize, const std::string& found) {
    // A path of 20 characters needs a pathSize of 21. On false nothing is written and the search
    // goes on to the next place.
    if (found.size() + 1 > pathSize) return false;
    std::copy(found.begin(), found.end(), path);
    path[found.size()] = '\0';
    return true;
}

void CopyName(char* path, size_t pathSize, const char* fileName) {
    // The clamp keeps a huge pathSize from being cut short by the cast or from equalling
    // kCopyUnbounded, which would switch the limit off.
    CopyBounded(path, fileName, static_cast<uint32_t>(std::min<size_t>(pathSize, kCopyUnbounded - 1)));
}

// The process's failed lookups, and how many of them have been reported.
struct MissingRecord {
    std::mutex mutex;
    std::vector<MissingDataFile> files;
    // Index of the first entry not yet printed; it stays valid because entries are only appended.
    size_t reported = 0;
};

MissingRecord& Missing() {
    // Built on first use, so a lookup during static initialisation finds it ready.
    static MissingRecord record;
    return record;
}

void RecordMissing(const char* fileName, std::vector<std::string> searched) {
    MissingRecord& record = Missing();
    std::lock_guard lock(record.mutex);
    // A name is recorded once, with the places searched at its first failure, so repeated lookups
    // do not repeat the report.
    for (const MissingDataFile& m : record.files)
        if (m.name == fileName) return;
    record.files.push_back({fileName, std::move(searched)});
}

// A folder as the line names it.
std::string FolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    // A bare file name has no parent; it is looked up in the current directory, so that is what
    // gets named.
    if (folder.empty()) {
        std::error_code ec;
        folder = std::filesystem::current_path(ec);
    }
    return folder.string();
}

}  // namespace

std::vector<MissingDataFile> MissingDataFiles() {
    MissingRecord& record = Missing();
    std::lock_guard lock(record.mutex);
    return record.files;
}

std::string MissingDataFileLine(const MissingDataFile& missing) {
    std::string line = "cannot read the data file " + missing.name + "; searched ";
    for (size_t i = 0; i < missing.searched.size(); ++i) line += (i == 0 ? "" : ", ") + missing.searched[i];
    if (missing.searched.empty()) line += "nowhere (the name is too long or empty)";
    return line;
}

size_t ReportMissingDataFiles() {
    MissingRecord& record = Missing();
    std::lock_guard lock(record.mutex);
    size_t lines = 0;
    // Continues where the last call stopped: with three entries and two already reported, it
    // prints one line and returns 1.
    for (; record.reported < record.files.size(); ++record.reported, ++lines)
        std::fprintf(stderr, "helixmere: %s\n", MissingDataFileLine(record.files[record.reported]).c_str());
    return lines;
}

std::string SdkMediaDirectory() {
    const char* dir = std::getenv("HELIXMERE_MEDIA_DIR");
    if (dir == nullptr || *dir == '\0') return {};
    std::string result(dir);
    // The caller appends the file name directly, so the separator must be there: "/sdk/media"
    // becomes "/sdk/media/".
    if (result.back() != '/') result += '/';
    return result;
}

std::vector<std::filesystem::path> ProgramDataDirectories(const std::filesystem::path& executable) {
    std::vector<std::filesystem::path> dirs;
    if (!executable.empty()) {
        const std::filesystem::path dir = executable.parent_path();
        // The order is the search order: beside the executable, then relative to its directory,
        // then the installed location.
        dirs.push_back((dir / "data").lexically_normal());
        dirs.push_back((dir / kDataDirFromBinDir).lexically_normal());
    }
    dirs.emplace_back(kInstalledDataDir);
    return dirs;
}

std::vector<std::filesystem::path> ProgramDataDirectories() {
    std::error_code ec;
    // Linux links this path to the running executable. If it cannot be read, the installed
    // directory alone remains.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ProgramDataDirectories(ec ? std::filesystem::path() : executable);
}

gfx::Result FindDataFileIn(char* path, const char* fileName, size_t pathSize,
                           std::span<const std::filesystem::path> programDataDirectories) {
    if (path == nullptr || fileName == nullptr) return gfx::kInvalidArg;
    if (pathSize == 0) return gfx::kFail;

    std::string name(fileName);
    // A backslash is an ordinary character in Linux file names; without this, "media\tex.bmp"
    // would count as one component and its bare name could not be split off.
    std::replace(name.begin(), name.end(), '\\', '/');
    std::error_code ec;
    std::filesystem::path full;
    if (!name.empty()) full = std::filesystem::absolute(name, ec).lexically_normal();
    std::string fullText = full.string();
    // Nothing has been searched at this point, and the empty list makes the report say "nowhere".
    if (name.empty() || ec || fullText.size() > kMaxFullPath) {
        RecordMissing(fileName, {});
        CopyName(path, pathSize, fileName);
        return gfx::kFail;
    }

    std::vector<std::string> searched{FolderOf(full)};
    if (CanOpenForReading(fullText) && Deliver(path, pathSize, fullText)) return gfx::kOk;

    std::string bare = full.filename().string();
    // A name ending in a slash has no last component, so the remaining places are skipped.
    if (!bare.empty()) {
        searched.push_back(FolderOf(bare));
        // A match here is delivered as a relative path, valid while the current directory stays
        // the same.
        if (CanOpenForReading(bare) && Deliver(path, pathSize, bare)) return gfx::kOk;
        std::string media = SdkMediaDirectory();
        if (!media.empty()) {
            std::string inMedia = media + bare;
            searched.push_back(FolderOf(inMedia));
            if (CanOpenForReading(inMedia) && Deliver(path, pathSize, inMedia)) return gfx::kOk;
        }
        for (const std::filesystem::path& dir : programDataDirectories) {
            if (dir.empty()) continue;
            const std::string inDir = (dir / bare).string();
            searched.push_back(dir.string());
            if (CanOpenForReading(inDir) && Deliver(path, pathSize, inDir)) return gfx::kOk;
        }
    }

    RecordMissing(fileName, std::move(searched));
    // On failure the buffer holds the name as the caller gave it, cut to fit, not a path that was
    // tried.
    CopyName(path, pathSize, fileName);
    return gfx::kFail;
}

gfx::Result FindDataFile(char* path, const char* fileName, size_t pathSize) {
    if (path == nullptr || fileName == nullptr) return gfx::kInvalidArg;
    const std::vector<std::filesystem::path> dirs = ProgramDataDirectories();
    return FindDataFileIn(path, fileName, pathSize, dirs);
}
