/*
 * Turns the simulator's command line into a CSimOptions, checking each value as its flag is read.
 * The loop in ParseSimOptions hands numbers, key scripts and shots to small parsers; the first
 * failure puts its reason in *error and ends the parse. Rules that involve several flags wait
 * until the loop is done, so flags may come in any order. A record of other rules is no failure
 * here: its reason travels in otherRules, and the caller decides what to do with it.
 */
#include "SimOptions.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "game/RunRecord.h"
#include "platform/config/SmallTextFile.h"
#include "tools/common/ProgramFlags.h"

// The defaults quoted here (0 frames, seed 1) repeat the initialisers in CSimOptions; change them
// together.
const char* const kSimUsage =
    "usage: helixmere-sim [--data DIR] [--frames N] [--keys SCRIPT] [--seed S] [--trace]\n"
    "                     [--members I]... [--gl --shot K:FILE.png ...] [--no-auto-start] [--invincible]\n"
    "                     [--summary] [--rules-version]\n"
    "  --data DIR       directory of the game's data files\n"
    "  --frames N       paced frames to run after the first game starts (default 0)\n"
    "  --keys SCRIPT    FROM-TO:key,key;... (keys left right up down shift space), or a file of it;\n"
    "                   a recorded run (helixmere --record) also gives the seed and the frame count\n"
    "  --seed S         star-field seed instead of the clock (default 1)\n"
    "  --trace          one JSON line per frame on standard output\n"
    "  --members I      list formation I's members in every trace line (repeatable)\n"
    "  --gl             draw with OpenGL offscreen instead of the recording device\n"
    "  --shot K:FILE    with --gl: write frame K (or 'title') as a PNG (repeatable)\n"
    "  --no-auto-start  do not hold space on title screens; a title without space ends the run\n"
    "  --invincible     restore the player's hit points after every tick\n"
    "  --summary        end the run at its first game over and print one line:\n"
    "                   {\"frames\":F,\"score\":S,\"best\":B,\"gameover\":true|false}; exit status 2 for\n"
    "                   a damaged record, 3 for a record of other rules, 1 when the data fail to load\n"
    "  --rules-version  print the version of the game's rules that records name, and exit\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n";

namespace {

// Reads all of text as a decimal number from 0 to max. *value is written only on success, so a
// default already in it survives a refusal.
template <typename T>
bool ParseNumber(const std::string& text, T max, T* value) {
    // from_chars would accept a minus sign for the signed types, and "-5" would then pass the
    // upper bound below.
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    T parsed{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Three separate refusals: ec for no digits or a number too big for T, end for trailing text
    // ("12x" stops at the x), and max for a number that fits T but not the option.
    if (ec != std::errc() || end != text.data() + text.size() || parsed > max) return false;
    *value = parsed;
    return true;
}

// A key script, after any header lines of a recorded run have been taken out. A record of other
// rules is read as it stands and named in *otherRules.
bool ParseScript(const std::string& text, wnd::KeyScript* keys, wnd::RecordHeader* recorded, std::string* otherRules,
                 std::string* why) {
    // Only the outcome of the check is used; the record itself is dropped, and the keys are parsed
    // from the text below.
    CRunRecord record;
    const RecordCheck check = ReadRunRecord(text, &record, why);
    if (check == RecordCheck::kDamaged) return false;
    // The reason is copied now because the calls below are handed the same *why.
    if (check == RecordCheck::kOtherRules) *otherRules = *why;
    std::string script;
    // The header has to come off first: it fills *recorded and leaves in script the text that
    // KeyScript::Parse reads.
    return wnd::SplitRecordHeader(text, recorded, &script, why) && wnd::KeyScript::Parse(script, keys, why);
}

// Takes the value as a file when a regular file of that name exists, and as the script text itself
// otherwise.
bool ReadKeys(const std::string& value, wnd::KeyScript* keys, wnd::RecordHeader* recorded, std::string* otherRules,
              std::string* error) {
    std::error_code ec;
    // With the error_code form, text that cannot be looked up as a path counts as "not a file"
    // instead of throwing.
    if (std::filesystem::is_regular_file(value, ec)) {
        std::string text, why;
        if (!config::ReadSmallTextFile(value, &text, &why)) {
            *error = "--keys: cannot read " + value + " (" + why + ")";
            return false;
        }
        if (!ParseScript(text, keys, recorded, otherRules, &why)) {
            *error = "--keys: " + value + ": " + why;
            return false;
        }
        // The file's name is added only to a reason that exists, since an empty otherRules means
        // there is no such record.
        if (!otherRules->empty()) *otherRules = "--keys: " + value + ": " + *otherRules;
        return true;
    }
    std::string why;
    if (!ParseScript(value, keys, recorded, otherRules, &why)) {
        *error = "--keys: \"" + value + "\" is neither a key script nor a readable file (" + why + ")";
        return false;
    }
    return true;
}

// Splits at the first colon: "120:out.png" gives frame 120 and file "out.png", and later colons
// stay in the file name. Both sides must be non-empty.
bool ParseShot(const std::string& value, CShotRequest* shot, std::string* error) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        *error = "--shot: expected K:FILE.png, got \"" + value + "\"";
        return false;
    }
    const std::string when = value.substr(0, colon);
    shot->file = value.substr(colon + 1);
    if (when == "title") {
        // For 'title' the frame keeps its default of 0, which is why readers must test title
        // before frame.
        shot->title = true;
    } else if (!ParseNumber<int64_t>(when, std::numeric_limits<int32_t>::max(), &shot->frame)) {
        *error = "--shot: \"" + when + "\" is neither a frame number nor 'title'";
        return false;
    }
    // At least five characters means a name before the extension, so ".png" alone is refused; it
    // also keeps size() - 4 from wrapping below zero. The comparison is case-sensitive: "a.PNG" is
    // refused.
    if (shot->file.size() < 5 || shot->file.compare(shot->file.size() - 4, 4, ".png") != 0) {
        *error = "--shot: the picture is written as PNG; name the file FILE.png (got \"" + shot->file + "\")";
        return false;
    }
    return true;
}

}  // namespace

bool ParseSimOptions(int argc, const char* const* argv, CSimOptions* options, std::string* error) {
    // Everything is collected in a local object and moved to *options at the very end, so a failed
    // parse leaves the caller's options unchanged.
    CSimOptions o;
    // The values cannot tell whether a flag was given: "--seed 1" looks just like the default.
    bool seedGiven = false, framesGiven = false;
    for (int i = 1; i < argc; ++i) {
        programflags::Argument argument = programflags::SplitArgument(argv[i]);
        const std::string& flag = argument.name;
        std::string& value = argument.value;
        const bool hasValue = argument.hasValue;
        // Puts the next argument into value unless one came inline, stepping i past it. That
        // argument is taken even if it looks like a flag: "--data --gl" looks for a directory
        // named "--gl". An empty value passes here, and "--frames=" is then refused by
        // ParseNumber.
        const auto takesValue = [&](const char* what) {
            if (hasValue) return true;
            if (i + 1 >= argc) {
                *error = flag + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Refuses an inline value on a plain switch, so "--trace=0" is an error and does not turn
        // tracing on.
        const auto noValue = [&] {
            if (hasValue) *error = flag + " takes no value";
            return !hasValue;
        };

        if (flag == "--help" || flag == "-h") {
            if (!noValue()) return false;
            o.help = true;
        } else if (flag == "--version") {
            if (!noValue()) return false;
            o.version = true;
        } else if (flag == "--data") {
            if (!takesValue("a directory")) return false;
            std::error_code ec;
            // The error_code form makes a missing or unreadable path a plain false, reported like
            // any other bad value.
            if (!std::filesystem::is_directory(value, ec)) {
                *error = "--data: no such directory: " + value;
                return false;
            }
            o.dataDir = value;
        } else if (flag == "--frames") {
            if (!takesValue("a number")) return false;
            // The field has 64 bits, but the count is held to the 32-bit maximum, 2147483647.
            if (!ParseNumber<int64_t>(value, std::numeric_limits<int32_t>::max(), &o.frames)) {
                *error = "--frames: \"" + value + "\" is not a whole number from 0";
                return false;
            }
            framesGiven = true;
        } else if (flag == "--keys") {
            // takesValue has to run first, as it fills the value that ReadKeys reads. A recorded
            // seed and length are only stored in o.recorded here.
            if (!takesValue("a key script or file") || !ReadKeys(value, &o.keys, &o.recorded, &o.otherRules, error))
                return false;
        } else if (flag == "--seed") {
            if (!takesValue("a number")) return false;
            if (!ParseNumber<uint32_t>(value, std::numeric_limits<uint32_t>::max(), &o.seed)) {
                *error = "--seed: \"" + value + "\" is not a whole number from 0 to 4294967295";
                return false;
            }
            seedGiven = true;
        } else if (flag == "--trace") {
            if (!noValue()) return false;
            o.trace = true;
        } else if (flag == "--members") {
            if (!takesValue("a formation index")) return false;
            int index = 0;
            // Only the number's range is checked, not whether such a formation exists.
            if (!ParseNumber<int>(value, 1'000'000, &index)) {
                *error = "--members: \"" + value + "\" is not a formation index";
                return false;
            }
            o.members.push_back(index);
        } else if (flag == "--gl") {
            if (!noValue()) return false;
            o.gl = true;
        } else if (flag == "--shot") {
            if (!takesValue("K:FILE.png")) return false;
            CShotRequest shot;
            if (!ParseShot(value, &shot, error)) return false;
            o.shots.push_back(std::move(shot));
        } else if (flag == "--no-auto-start") {
            if (!noValue()) return false;
            o.noAutoStart = true;
        } else if (flag == "--invincible") {
            if (!noValue()) return false;
            o.invincible = true;
        } else if (flag == "--summary") {
            if (!noValue()) return false;
            o.summary = true;
        } else if (flag == "--rules-version") {
            if (!noValue()) return false;
            o.rulesVersion = true;
        } else {
            *error = programflags::UnknownOption(argv[i]);
            return false;
        }
    }
    // Explicit flags win wherever they stand: "--seed 5" holds before or after --keys. A record
    // without a seed or a length leaves that option as it is.
    if (!seedGiven && o.recorded.seed) o.seed = *o.recorded.seed;
    if (!framesGiven && o.recorded.frames) o.frames = *o.recorded.frames;
    // Tested after the loop so that --shot may come before --gl.
    if (!o.shots.empty() && !o.gl) {
        *error = "--shot needs --gl (the recording device draws no pictures)";
        return false;
    }
    *options = std::move(o);
    return true;
}
