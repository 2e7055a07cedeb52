// helixmere-sim: runs the game headless on the recording device (or OpenGL offscreen) with
// scripted keys and paced frames that do not wait, printing a trace line per frame.

#include <string>

#include "SimOptions.h"
#include "SimRun.h"
#include "tools/common/ProgramFlags.h"

int main(int argc, char** argv) {
    constexpr const char* kProgram = "helixmere-sim";
    CSimOptions options;
    std::string error;
    if (!ParseSimOptions(argc, argv, &options, &error)) return programflags::BadUsage(kProgram, error);
    if (options.help) return programflags::PrintUsage(kSimUsage);
    if (options.version) return programflags::PrintVersion(kProgram);
    return RunSimulation(options);
}
