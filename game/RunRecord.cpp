/*
 * Turns a record's text into a header and key script, and judges whether this build can replay it.
 * LoadRunRecord fetches the text from a file and hands it to ReadRunRecord, which does all the
 * checking.
 */
#include "game/RunRecord.h"

#include "game/RulesVersion.h"
#include "platform/config/SmallTextFile.h"

RecordCheck ReadRunRecord(std::string_view text, CRunRecord* record, std::string* error) {
    // Filled locally and moved out at the end, so a failed check leaves the caller's *record
    // untouched.
    CRunRecord r;
    std::string script, why;
    // The order matters: the split fills script, and the key script is parsed only if the split
    // succeeded.
    if (!wnd::SplitRecordHeader(text, &r.header, &script, &why) || !wnd::KeyScript::Parse(script, &r.keys, &why)) {
        *error = "damaged record: " + why;
        return RecordCheck::kDamaged;
    }
    if (r.header.rules) {
        // The game writes the seed and the rules first and the frame count last, in 64 KiB at most.
        if (text.size() > wnd::kRecordLimit) {
            *error = "damaged record: larger than 64 KiB";
            return RecordCheck::kDamaged;
        }
        if (!r.header.seed) {
            *error = "damaged record: it names no seed (no \"seed:\" line)";
            return RecordCheck::kDamaged;
        }
        if (!r.header.frames) {
            *error = "damaged record: it is cut short (no \"frames:\" line at its end)";
            return RecordCheck::kDamaged;
        }
        // Tested last, so a damaged record from another version is reported as damaged and not as
        // kOtherRules.
        if (*r.header.rules != kRulesVersion) {
            *error = "the run was played under rules version " + std::to_string(*r.header.rules) +
                     "; this build plays rules version " + std::to_string(kRulesVersion);
            return RecordCheck::kOtherRules;
        }
    }
    *record = std::move(r);
    return RecordCheck::kOk;
}

RecordCheck LoadRunRecord(const std::filesystem::path& file, CRunRecord* record, std::string* error) {
    std::string text, why;
    if (!config::ReadSmallTextFile(file, &text, &why)) {
        *error = "cannot read " + file.string() + " (" + why + ")";
        return RecordCheck::kDamaged;
    }
    return ReadRunRecord(text, record, error);
}
