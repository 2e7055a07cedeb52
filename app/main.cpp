// Entry point of the game: one application object for the whole process. Exit status 0 when the
// game ends normally, 1 when start-up failed (the fatal message box has been shown), 2 on a bad
// command line.

#include <string>

#include "app/GameCommandLine.h"
#include "game/GameApp.h"

int main(int argc, char** argv) {
    GameCommandLine commandLine;
    std::string error;
    if (!ParseGameCommandLine(argc, argv, &commandLine, &error)) return programflags::BadUsage(kGameProgram, error);
    if (commandLine.help) return programflags::PrintUsage(kGameUsage);
    if (commandLine.version) return programflags::PrintVersion(kGameProgram);

    CGameApp app;
    if (gfx::Failed(app.Create())) return 1;
    return app.Run();
}
