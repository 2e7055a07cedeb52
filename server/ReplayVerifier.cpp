/*
 * Runs the simulator in the sandbox and turns the way it ended and what it printed into a
 * verification outcome. Start must succeed first, because Verify compares a record's rules version
 * with the one Start stored. Verify goes from the record's header to the exit status, then to the
 * limits and at last to the printed summary, and stops at the first of these that decides.
 */
#include "server/ReplayVerifier.h"

#include <signal.h>

#include <charconv>
#include <cstring>
#include <vector>

#include "server/ReplayRecord.h"

namespace rankingserver {
namespace {

// The simulator's exit statuses.
constexpr int kDone = 0;
constexpr int kDamaged = 2;
constexpr int kOtherRules = 3;

// Finds the first quoted key with its colon and reads the number right behind it, with no blank
// between. What follows the digits is ignored, so "score":120, gives 120.
bool Field(std::string_view line, std::string_view key, int64_t* value) {
    const std::string quoted = "\"" + std::string(key) + "\":";
    const size_t at = line.find(quoted);
    if (at == std::string_view::npos) return false;
    const char* start = line.data() + at + quoted.size();
    auto [end, ec] = std::from_chars(start, line.data() + line.size(), *value);
    return ec == std::errc() && end != start;
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.size() > 200 ? line.substr(0, 200) : line;
}

// The timeout is asked before the signal, since the kill at the deadline would otherwise read as a
// plain signal.
std::string Ended(const SandboxRun& run) {
    if (!run.started) return run.error;
    if (run.timedOut) return "the simulator took too long and was killed";
    if (run.signal != 0) return std::string("the simulator was ended by signal ") + strsignal(run.signal);
    std::string text = "the simulator exited with status " + std::to_string(run.exitCode);
    if (!run.err.empty()) text += ": " + FirstLine(run.err);
    return text;
}

}  // namespace

bool ParseSummary(std::string_view out, ReplaySummary* summary) {
    bool found = false;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string_view::npos) end = out.size();
        const std::string_view line = out.substr(start, end - start);
        start = end + 1;
        ReplaySummary parsed;
        const bool over = line.find("\"gameover\":true") != std::string_view::npos;
        const bool notOver = line.find("\"gameover\":false") != std::string_view::npos;
        // Exactly one of the two gameover texts must be there, so a line with neither or both is
        // no summary. The result is written only for a line that passes whole, and a later such
        // line replaces it.
        if (line.starts_with("{") && Field(line, "frames", &parsed.frames) && Field(line, "score", &parsed.score) &&
            over != notOver) {
            parsed.gameover = over;
            *summary = parsed;
            found = true;
        }
    }
    return found;
}

ReplayVerifier::ReplayVerifier(std::string simulator, std::string dataDir, SandboxLimits limits, Isolation isolation)
    : simulator_(std::move(simulator)), dataDir_(std::move(dataDir)), limits_(limits), isolation_(isolation) {}

bool ReplayVerifier::Start(std::string* error) {
    const SandboxRun run = RunSandboxed(simulator_, {"--rules-version"}, {}, limits_, isolation_);
    int64_t version = -1;
    const std::string line = FirstLine(run.out);
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), version);
    // The first line must be the number and nothing else: "7" passes, "7 beta" does not. On
    // failure rules_ keeps the value it had.
    if (!run.started || run.exitCode != kDone || ec != std::errc() || end != line.data() + line.size() || version < 0) {
        if (error != nullptr) {
            *error = simulator_ + " --rules-version did not print a rules version (" +
                     (run.exitCode == kDone ? "it printed '" + line + "'" : Ended(run)) + ")";
        }
        return false;
    }
    rules_ = version;
    return true;
}

VerifyOutcome ReplayVerifier::Verify(const ReplayJob& job, std::string* note) const {
    auto say = [&](VerifyOutcome outcome, std::string why) {
        if (note != nullptr) *note = std::move(why);
        return outcome;
    };
    const auto header = ParseRecordHeader(job.record, nullptr);
    if (!header) return say(VerifyOutcome::Unreadable, "the record's header cannot be read");
    // A record without a rules line goes on to the simulator, whose exit status can still put it
    // off.
    if (header->rules && *header->rules != rules_) {
        return say(VerifyOutcome::Later, "a record of rules version " + std::to_string(*header->rules));
    }
    std::vector<std::string> args = {"--keys", "/dev/stdin", "--summary"};
    if (!dataDir_.empty()) args.insert(args.end(), {"--data", dataDir_});
    const SandboxRun run = RunSandboxed(simulator_, args, job.record, limits_, isolation_);
    // The exit status means something only when the process ended by itself.
    if (run.started && !run.timedOut && run.signal == 0) {
        if (run.exitCode == kDamaged) return say(VerifyOutcome::Unreadable, FirstLine(run.err));
        if (run.exitCode == kOtherRules) return say(VerifyOutcome::Later, FirstLine(run.err));
    }
    // A record that needs more than the limits allow cannot be verified.
    if (run.started && (run.timedOut || run.signal == SIGXCPU || run.signal == SIGKILL)) {
        // Settled rather than left waiting, so that the same record is not replayed up to its
        // limits again. SIGXCPU comes from the soft CPU limit, SIGKILL from the hard one or the
        // wall deadline.
        return say(VerifyOutcome::Unreadable, Ended(run));
    }
    ReplaySummary summary;
    if (!run.started || run.exitCode != kDone || !ParseSummary(run.out, &summary)) {
        return say(VerifyOutcome::Failed, Ended(run));
    }
    // All three must agree: for an entry of 500 points and a header of 900 frames, a game over at
    // 500 after 901 frames is a mismatch. The note is left untouched on success.
    if (summary.gameover && summary.score == job.score && summary.frames == header->frames) {
        return VerifyOutcome::Verified;
    }
    return say(VerifyOutcome::Mismatch,
               "replayed " + std::to_string(summary.frames) + " frames to score " + std::to_string(summary.score) +
                   (summary.gameover ? " (game over)" : " (no game over)") + "; the entry has " +
                   std::to_string(job.score) + " after " + std::to_string(header->frames));
}

}  // namespace rankingserver
