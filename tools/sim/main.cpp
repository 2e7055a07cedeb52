// helixmere-sim: runs the game headless on the recording device (or OpenGL offscreen) with
// scripted keys and paced frames that do not wait, printing a trace line per frame.

#include <cstdio>
#include <string>

#include "SimOptions.h"
#include "SimRun.h"

int main(int argc, char** argv) {
    CSimOptions options;
    std::string error;
    if (!ParseSimOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "helixmere-sim: %s\n%s", error.c_str(), kSimUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kSimUsage, stdout);
        return 0;
    }
    return RunSimulation(options);
}
