// Entry point of the game: one application object for the whole process. Exit status 0 when the
// game ends normally, 1 when start-up failed (the fatal message box has been shown) or a file
// of the command line cannot be written or a run to replay is damaged or of other rules, 2 on a
// bad command line.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/GameCommandLine.h"
#include "app/GameProgram.h"
#include "app/PortSettingsReader.h"
#include "text/LoadAhead.h"

int main(int argc, char** argv) {
    GameCommandLine commandLine;
    std::string error;
    if (!ParseGameCommandLine(argc, argv, &commandLine, &error)) return programflags::BadUsage(kGameProgram, error);
    if (commandLine.help) return programflags::PrintUsage((kGameUsage + PortSettingsHelp()).c_str());
    if (commandLine.version) return programflags::PrintVersion(kGameProgram);

    std::vector<std::string> warnings;
    const CPortSettings settings = LoadPortSettings(&warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "helixmere: %s\n", w.c_str());

    std::unique_ptr<CReplayPlayback> replay;
    if (!commandLine.replayFile.empty()) {
        CRunRecord record;
        if (LoadRunRecord(commandLine.replayFile, &record, &error) != RecordCheck::kOk) {
            std::fprintf(stderr, "helixmere: --replay %s: %s\n", commandLine.replayFile.c_str(), error.c_str());
            return 1;
        }
        replay = std::make_unique<CReplayPlayback>(std::move(record));
    }

    CGameProgram app(settings, commandLine, std::move(replay));
    if (!app.Prepare(&error)) {
        std::fprintf(stderr, "helixmere: %s\n", error.c_str());
        return 1;
    }
    // The data files are read on worker threads while the window opens and the scene loads.
    auto loadAhead = std::make_unique<CLoadAhead>(CLoadAhead::DataFolder());
    const bool created = gfx::Succeeded(app.Create());
    loadAhead.reset();
    if (!created) return 1;
    const int status = app.Run();
    app.FinishRecording();
    return status;
}
