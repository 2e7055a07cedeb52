#pragma once

// The game program around the game: the player's settings applied, the keys sampled once per
// frame (so a recorded run replays exactly in the simulator), --record, --replay and --trace,
// every game recorded in memory (F9 saves the best one; a score sent takes it along), F12
// screenshots, the pause key and pause on focus loss (with the window's "PAUSED" notice), and the
// test gamepad.

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/GameCommandLine.h"
#include "app/PortSettings.h"
#include "app/ReplayPlayback.h"
#include "app/RunRecords.h"
#include "app/SoundEffectCues.h"
#include "app/TestGamepad.h"
#include "app/TestShots.h"
#include "game/GameApp.h"
#include "platform/config/UserDirs.h"
#include "platform/window/KeyState.h"
#include "platform/window/RecordedRun.h"
#include "platform/window/Screenshot.h"
#include "ranking/RankingClient.h"
#include "scene/GameContext.h"
#include "scene/Random.h"
#include "sound/SoundSystem.h"
#include "text/DataFile.h"

// The window's options and the game's options from the settings and the command line.
wnd::SdlPlatformOptions PlatformOptionsOf(const CPortSettings& settings);
CGameOptions GameOptionsOf(const CPortSettings& settings, const GameCommandLine& commandLine,
                           const CReplayPlayback* replay);

class CGameProgram : public CGameApp {
public:
    // With `replay`, the window shows that recorded run instead of a game played.
    CGameProgram(const CPortSettings& settings, const GameCommandLine& commandLine,
                 std::unique_ptr<CReplayPlayback> replay = nullptr);

    // Opens the files of --record and --trace and the test gamepad; false with the reason.
    bool Prepare(std::string* error);

    // Ends the recording with the frame count.
    void FinishRecording();

    // A load that fails names every data file it could not read, with the folders searched,
    // on standard error before the shell's box.
    gfx::Result LoadContent() override;

    wnd::LResult HandleMessage(wnd::Window* w, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override;

private:
    // The notice shows while the pause key or the focus loss holds the game.
    void ShowPausedNotice();

    void SampleFrameKeys();

    bool OnTitle();

    void OnFrameDone();

    void DriveTestPad(int64_t frame);

    // Right arrow or the pad's right shoulder held: four frames in the time of one.
    void FastForward();

    // The record has no more frames: a game still running stops where it is, the title says so.
    void EndReplay();

    // F9: the best score's run into $XDG_DATA_HOME/helixmere/runs/, named by date and score.
    void SaveBestRun();

    static std::string TimeStamp();

    void SaveScreenshot();

    // The window title says `text` for two seconds.
    void ShowNotice(const std::string& text);

    void RestoreTitle();

    CPortSettings settings_;
    GameCommandLine commandLine_;
    wnd::FrameKeySource* frameKeys_ = nullptr;
    int64_t frame_ = 0;  // the frame of the run in progress, counted as the simulator counts
    int64_t sampledFrame_ = -1;
    std::array<bool, 6> held_{};
    std::ofstream record_;
    std::unique_ptr<wnd::KeyScriptRecorder> recorder_;
    CRunRecords runs_;
    int64_t gameStartFrame_ = 0;  // frame_ at the start of the game in progress
    std::unique_ptr<CReplayPlayback> replay_;
    bool replayOver_ = false, spaceDown_ = false;
    std::ofstream trace_;
    CTraceWriter writer_;
    std::unique_ptr<CTestGamepad> testPad_;
    std::vector<CTestShot> testShots_;
    std::unique_ptr<CSoundEffectCues> cues_;
    bool pausedForFocus_ = false;
    bool pausedByKey_ = false;
    bool inTitle_ = false;
    std::optional<std::chrono::steady_clock::time_point> noticeUntil_;
};
