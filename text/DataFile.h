#pragma once

// Finding data files: the name as a full path, then the bare file name in the current
// directory, then the media directory (HELIXMERE_MEDIA_DIR, empty by default). Names may use
// either separator; the old ".\data\x.x" form means "./data/x.x".

#include <cstddef>
#include <string>

#include "platform/graphics/Types.h"

// Size of the path buffers callers pass (room for 259 characters and the terminator).
constexpr size_t kPathBufferSize = 260;

// Writes the path that was found into `path` (at most pathSize bytes, always terminated) and
// returns kOk. When nothing is found it writes the given name (cut to fit) and returns kFail;
// null pointers give kInvalidArg. A found path that does not fit the buffer counts as not
// found at that place.
gfx::Result FindDataFile(char* path, const char* fileName, size_t pathSize = kPathBufferSize);

// The media directory with a trailing '/', or "" when HELIXMERE_MEDIA_DIR is unset or empty.
std::string SdkMediaDirectory();
