/*
 * Turns a list of simulator arguments into shell commands, and what the run leaves on disk into
 * values that tests can compare. Data passes through files: a run writes its trace to the caller's
 * path and puts standard error beside it under a longer name, so runs at the same time need
 * different paths. The trace is then hashed as bytes or parsed line by line into Frame records. A
 * failed run or hash comes back as a value, status -1 or an empty string, while a malformed script
 * or trace line throws. Check the status before reading the trace.
 */
#pragma once

// Whole-stage replays through helixmere-sim: running the program with its trace sent to a file,
// reading the trace lines back, and hashing the trace bytes.

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/StageTable.h"
#include "platform/window/RecordedRun.h"

namespace replay {

inline const std::string kSimulator = HELIXMERE_BINARY_DIR "/tools/sim/helixmere-sim";
// The paths below are built from this one during initialization, so it has to stay above them.
inline const std::filesystem::path kReplayDir = HELIXMERE_SOURCE_DIR "/tests/replay";

// The full-stage script, a recorded run as helixmere-stageplan writes it, and its golden hash.
inline const std::filesystem::path kFullStageKeys = kReplayDir / "full_stage.keys";
// The tests compare only its first 64 characters, so the file may hold sha256sum's whole output
// line.
inline const std::filesystem::path kFullStageGolden = kReplayDir / "full_stage.sha256";
// The digest of the recording device's calls over the full stage (testsupport::CallLogDigest).
inline const std::filesystem::path kFullStageCallsGolden = kReplayDir / "full_stage_calls.digest";

// The frame count at which formation i enters (the ending's formation enters at -5).
inline int32_t EntryCount(size_t i) { return stage::kTable[i].entersAt; }

// Inside single quotes the shell takes every character literally except the quote itself. Each one
// therefore closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that cannot be opened gives an empty string, not an error. RunSimsTogether relies on this
// to notice a missing status file.
inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The full-stage script's keys and the number of frames it plays (its "frames:" line); throws
// when the file is not a recorded run with a frame count.
struct RecordedScript {
    std::string keys;
    int64_t frames = 0;
};
inline RecordedScript FullStageScript() {
    wnd::RecordHeader header;
    RecordedScript script;
    std::string error;
    // The order matters: the frame count is looked at only once the header has been split, and its
    // absence is a failure too, since the tests compare the trace's length with it.
    if (!wnd::SplitRecordHeader(Slurp(kFullStageKeys), &header, &script.keys, &error) || !header.frames)
        throw std::runtime_error(kFullStageKeys.string() + ": not a recorded run with a frame count " + error);
    script.frames = *header.frames;
    return script;
}

struct SimResult {  // exit status and standard error of one run
    // Exit codes run from 0 to 255, so -1 cannot be mistaken for one.
    int status = -1;
    std::string err;
};

// Runs the simulator with standard output into `out`.
inline SimResult RunSim(const std::vector<std::string>& args, const std::filesystem::path& out) {
    std::string command = Quote(kSimulator);
    for (const std::string& a : args) command += " " + Quote(a);
    const std::filesystem::path err = out.string() + ".err";
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    // The call returns only when the command has ended, so both output files are complete when
    // they are read. The result is a wait status, not an exit code, hence the macros below.
    const int raw = std::system(command.c_str());
    SimResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = Slurp(err);
    return r;
}

// Several simulator runs at once, each `args` with standard output into its `out`.
inline std::vector<SimResult> RunSimsTogether(
    const std::vector<std::pair<std::vector<std::string>, std::filesystem::path>>& runs) {
    std::string script;
    for (const auto& [args, out] : runs) {
        std::string command = Quote(kSimulator);
        for (const std::string& a : args) command += " " + Quote(a);
        command += " >" + Quote(out.string()) + " 2>" + Quote(out.string() + ".err");
        // Each run is a background subshell that records its own exit code in a file, because a
        // plain wait does not report the codes of the jobs it waited for.
        script += "(" + command + "; echo $? >" + Quote(out.string() + ".status") + ") & ";
    }
    script += "wait";
    // The script is quoted a second time as a whole, because the shell started by system must hand
    // it to the inner sh as one argument.
    std::system(("sh -c " + Quote(script)).c_str());
    std::vector<SimResult> results;
    for (const auto& run : runs) {
        SimResult r;
        const std::string status = Slurp(run.second.string() + ".status");
        r.status = status.empty() ? -1 : std::atoi(status.c_str());
        r.err = Slurp(run.second.string() + ".err");
        results.push_back(r);
    }
    return results;
}

// The SHA-256 of the file as coreutils' sha256sum prints it (64 hex digits), or "" on failure.
inline std::string Sha256Of(const std::filesystem::path& file) {
    const std::filesystem::path out = file.string() + ".sha256";
    // The file is fed through standard input, so its name cannot appear in the output and the line
    // begins with the hash.
    const std::string command = "sha256sum <" + Quote(file.string()) + " >" + Quote(out.string());
    if (std::system(command.c_str()) != 0) return "";
    const std::string line = Slurp(out);
    return line.size() >= 64 ? line.substr(0, 64) : "";
}

// The first line in which two traces differ, for the message of a failed comparison.
inline std::string FirstDifference(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::ifstream ia(a), ib(b);
    std::string la, lb;
    for (size_t n = 0;; ++n) {
        // Both files are read before either result is tested, which keeps them in step. The line
        // number counts from 0, like the indices of the vector ReadTrace returns.
        const bool ga = static_cast<bool>(std::getline(ia, la));
        const bool gb = static_cast<bool>(std::getline(ib, lb));
        if (!ga && !gb) return "no difference";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(n) + ":\n  " + (ga ? la : "(end)") + "\n  " + (gb ? lb : "(end)");
    }
}

// One entry of a formation's member list, stored in the trace as an array in this field order.
struct Member {
    double x = 0, z = 0;
    int alive = 0;
    int64_t hitPoints = 0;
};

// The fields of one trace line that the replay tests read.
struct Frame {
    int64_t frame = 0;
    // The counter after the frame's step: frame 0, run with count 0, has 1 here, so the count a
    // frame ran with is fc - 1.
    int64_t fc = 0;
    int64_t score = 0;
    int64_t boss = 0;
    double playerX = 0, playerZ = 0;
    int64_t playerHp = 0;
    int playerAlive = 0;
    int64_t level = 0;
    std::array<int64_t, 4> shots{};
    std::vector<std::array<int64_t, 3>> formations;  // running, alive, members_alive
    // Keyed by formation index, and filled for the formations the trace line lists.
    std::map<int, std::vector<Member>> members;
};

// A reader for the trace's JSON: objects with plain keys, arrays and numbers.
class LineReader {
public:
    explicit LineReader(const std::string& line) : s_(line) {}

    // Keys may come in any order, and one that is missing leaves its field at zero without an
    // error.
    Frame Read() {
        Frame f;
        Expect('{');
        ReadObject([&](const std::string& key) {
            if (key == "frame")
                f.frame = Integer();
            else if (key == "fc")
                f.fc = Integer();
            else if (key == "score")
                f.score = Integer();
            else if (key == "boss")
                f.boss = Integer();
            else if (key == "player") {
                Expect('{');
                ReadObject([&](const std::string& k) {
                    // Read before the key is examined, so the value of an unknown key is consumed
                    // as well.
                    const double v = Number();
                    if (k == "x")
                        f.playerX = v;
                    else if (k == "z")
                        f.playerZ = v;
                    else if (k == "hp")
                        f.playerHp = static_cast<int64_t>(v);
                    else if (k == "alive")
                        f.playerAlive = static_cast<int>(v);
                    else if (k == "level")
                        f.level = static_cast<int64_t>(v);
                });
            } else if (key == "shots") {
                size_t i = 0;
                ReadArray([&] {
                    const int64_t v = Integer();
                    // Items past the fourth are still read, to keep the position right, but
                    // dropped.
                    if (i < f.shots.size()) f.shots[i] = v;
                    ++i;
                });
            } else if (key == "formations") {
                ReadArray([&] {
                    std::array<int64_t, 3> triple{};
                    size_t i = 0;
                    ReadArray([&] {
                        const int64_t v = Integer();
                        if (i < 3) triple[i] = v;
                        ++i;
                    });
                    f.formations.push_back(triple);
                });
            } else if (key == "members") {
                Expect('{');
                ReadObject([&](const std::string& k) {
                    // Creates the list even when the array is empty, so a listed formation without
                    // members can still be looked up.
                    std::vector<Member>& list = f.members[std::stoi(k)];
                    ReadArray([&] {
                        Member m;
                        size_t i = 0;
                        ReadArray([&] {
                            const double v = Number();
                            if (i == 0)
                                m.x = v;
                            else if (i == 1)
                                m.z = v;
                            else if (i == 2)
                                m.alive = static_cast<int>(v);
                            else if (i == 3)
                                m.hitPoints = static_cast<int64_t>(v);
                            ++i;
                        });
                        list.push_back(m);
                    });
                });
            } else {
                Skip();
            }
        });
        return f;
    }

private:
    [[noreturn]] void Fail(const char* what) const {
        throw std::runtime_error(std::string("trace line: ") + what + " at column " + std::to_string(at_));
    }
    // The end of the line reads as a null character, so a truncated line fails in Expect.
    char Peek() const { return at_ < s_.size() ? s_[at_] : '\0'; }
    // Spaces are not skipped, so punctuation must follow the previous token directly.
    void Expect(char c) {
        if (Peek() != c) Fail("unexpected character");
        ++at_;
    }
    std::string Key() {
        Expect('"');
        const size_t end = s_.find('"', at_);
        if (end == std::string::npos) Fail("unterminated key");
        std::string k = s_.substr(at_, end - at_);
        at_ = end + 1;
        Expect(':');
        return k;
    }
    // After the opening brace: key, value pairs up to the closing brace.
    template <class OnValue>
    void ReadObject(OnValue onValue) {
        if (Peek() == '}') {
            ++at_;
            return;
        }
        for (;;) {
            // The callback must consume exactly one value; otherwise the check for a comma or
            // closing brace fails.
            onValue(Key());
            if (Peek() == ',')
                ++at_;
            else {
                Expect('}');
                return;
            }
        }
    }
    template <class OnItem>
    void ReadArray(OnItem onItem) {
        Expect('[');
        if (Peek() == ']') {
            ++at_;
            return;
        }
        for (;;) {
            onItem();
            if (Peek() == ',')
                ++at_;
            else {
                Expect(']');
                return;
            }
        }
    }
    double Number() {
        const char* start = s_.c_str() + at_;
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        if (end == start) Fail("number expected");
        at_ += static_cast<size_t>(end - start);
        return v;
    }
    // Parsing stops at a decimal point: 1.5 gives 1 and leaves .5, on which the enclosing object
    // or array then throws.
    int64_t Integer() {
        const char* start = s_.c_str() + at_;
        char* end = nullptr;
        const long long v = std::strtoll(start, &end, 10);
        if (end == start) Fail("integer expected");
        at_ += static_cast<size_t>(end - start);
        return v;
    }
    // Steps over a value of an unknown key, nested ones included, so new trace fields do not break
    // the reader. A string value would still throw.
    void Skip() {
        const char c = Peek();
        if (c == '{') {
            ++at_;
            ReadObject([&](const std::string&) { Skip(); });
        } else if (c == '[') {
            ReadArray([&] { Skip(); });
        } else {
            Number();
        }
    }

    // A reference, so the line must outlive the reader.
    const std::string& s_;
    size_t at_ = 0;
};

inline std::vector<Frame> ReadTrace(const std::filesystem::path& path) {
    std::vector<Frame> frames;
    std::ifstream in(path);
    // A blank line throws, as it has no opening brace; a file that cannot be opened gives no
    // frames.
    for (std::string line; std::getline(in, line);) frames.push_back(LineReader(line).Read());
    return frames;
}

}  // namespace replay
