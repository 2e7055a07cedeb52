// helixmere-sim: runs the game headless on the recording device (or OpenGL offscreen) with
// scripted keys and paced frames that do not wait, printing a trace line per frame.

#include <cstdio>
#include <string>

#include "SimOptions.h"
#include "SimRun.h"
#include "game/RulesVersion.h"
#include "tools/common/ProgramFlags.h"

namespace {
constexpr int kExitOtherRules = 3;  // a recorded run of other rules: it would not replay as played
}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kProgram = "helixmere-sim";
    CSimOptions options;
    std::string error;
    if (!ParseSimOptions(argc, argv, &options, &error)) return programflags::BadUsage(kProgram, error);
    if (options.help) return programflags::PrintUsage(kSimUsage);
    if (options.version) return programflags::PrintVersion(kProgram);
    if (options.rulesVersion) {
        std::printf("%u\n", kRulesVersion);
        return 0;
    }
    if (!options.otherRules.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, options.otherRules.c_str());
        return kExitOtherRules;
    }
    return RunSimulation(options);
}
