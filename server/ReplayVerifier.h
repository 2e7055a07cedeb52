#pragma once

// Verifies a recorded run by replaying it with the game's own rules: the simulator named on
// the command line, run in the sandbox with the record on its standard input. The run is
// verified when the replay reaches its game over with the entry's score after exactly the
// record's frame count.

#include <cstdint>
#include <string>

#include "server/RankingStore.h"
#include "server/Sandbox.h"

namespace rankingserver {

// What the simulator prints at the end of a summary run.
struct ReplaySummary {
    int64_t frames = 0;
    int64_t score = 0;
    bool gameover = false;
};
// The summary line among `out`'s lines (the last one that parses), or false.
bool ParseSummary(std::string_view out, ReplaySummary* summary);

class ReplayVerifier {
public:
    ReplayVerifier(std::string simulator, std::string dataDir, SandboxLimits limits, Isolation isolation);

    // Asks the simulator for its rules version; false with the reason.
    bool Start(std::string* error);
    int64_t rules() const { return rules_; }

    // The outcome for `job`; `note` says why for anything but a verified run.
    VerifyOutcome Verify(const ReplayJob& job, std::string* note) const;

private:
    const std::string simulator_;
    const std::string dataDir_;
    const SandboxLimits limits_;
    const Isolation isolation_;
    int64_t rules_ = -1;
};

}  // namespace rankingserver
