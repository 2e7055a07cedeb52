#pragma once

// Finding data files: the name as a full path, then the bare file name in the current
// directory, then the media directory (HELIXMERE_MEDIA_DIR, empty by default), then the data
// folders of the program itself: `data/` beside the executable, the installed data directory
// relative to the executable (`<exe dir>/../share/helixmere/data`) and the configured installed
// data directory. In the last four places the bare file name is looked up. Names may use
// either separator; the old ".\data\x.x" form means "./data/x.x".

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/Types.h"

// Size of the path buffers callers pass (room for 259 characters and the terminator).
constexpr size_t kPathBufferSize = 260;

// Writes the path that was found into `path` (at most pathSize bytes, always terminated) and
// returns kOk. When nothing is found it writes the given name (cut to fit) and returns kFail;
// null pointers give kInvalidArg. A found path that does not fit the buffer counts as not
// found at that place.
gfx::Result FindDataFile(char* path, const char* fileName, size_t pathSize = kPathBufferSize);

// FindDataFile with the folders searched after the media directory given.
gfx::Result FindDataFileIn(char* path, const char* fileName, size_t pathSize,
                           std::span<const std::filesystem::path> programDataDirectories);

// A data file that no place had: the name asked for and the folders searched, in order.
struct MissingDataFile {
    std::string name;
    std::vector<std::string> searched;
};

// The lookups since start-up that found nothing, each name once, in the order they failed.
std::vector<MissingDataFile> MissingDataFiles();

// The line that names a missing file: "cannot read the data file NAME; searched DIR, DIR, ...".
std::string MissingDataFileLine(const MissingDataFile& missing);

// Writes one line per missing file not reported before ("helixmere: " and MissingDataFileLine)
// to standard error; the number of lines.
size_t ReportMissingDataFiles();

// The media directory with a trailing '/', or "" when HELIXMERE_MEDIA_DIR is unset or empty.
std::string SdkMediaDirectory();

// The program's own data folders in search order: `data/` beside the running executable, the
// installed data directory relative to it, the configured installed data directory. Without a
// known executable only the last.
std::vector<std::filesystem::path> ProgramDataDirectories();

// The same for an executable at `executable`.
std::vector<std::filesystem::path> ProgramDataDirectories(const std::filesystem::path& executable);
