#pragma once

// A recorded run as the whole input of one game: read, checked and judged against the rules
// this build plays. A record the game made names its rules version, its seed and its length and
// is at most 64 KiB; one without a "rules:" line is a plain key script and is taken as it is.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/window/KeyScript.h"
#include "platform/window/RecordedRun.h"

struct CRunRecord {
    wnd::RecordHeader header;
    wnd::KeyScript keys;
};

enum class RecordCheck {
    kOk,
    kDamaged,     // unreadable, malformed, cut short or over the size limit
    kOtherRules,  // played under another rules version
};

// Checks `text` as a record; on anything but kOk, *error names the problem.
RecordCheck ReadRunRecord(std::string_view text, CRunRecord* record, std::string* error);
// The same for a file (a small text file: see platform/config/SmallTextFile.h); one that cannot be
// read is kDamaged too, with the reason.
RecordCheck LoadRunRecord(const std::filesystem::path& file, CRunRecord* record, std::string* error);
