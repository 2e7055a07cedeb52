#pragma once

// The game program around the game: the player's settings applied, the keys sampled once per
// frame (so a recorded run replays exactly in the simulator), --record and --trace, F12
// screenshots, the pause key and pause on focus loss (with the window's "PAUSED" notice), and the
// test gamepad. Header-only, as the game program is.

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
#include "app/SoundEffectCues.h"
#include "app/TestGamepad.h"
#include "game/GameApp.h"
#include "platform/config/UserDirs.h"
#include "platform/window/KeyState.h"
#include "platform/window/RecordedRun.h"
#include "platform/window/Screenshot.h"
#include "sound/SoundSystem.h"
#include "text/DataFile.h"

inline wnd::SdlPlatformOptions PlatformOptionsOf(const CPortSettings& settings) {
    wnd::SdlPlatformOptions o = settings;  // the settings' window part, as it is
    o.sampleKeysPerFrame = true;
    return o;
}

inline CGameOptions GameOptionsOf(const CPortSettings& settings, const GameCommandLine& commandLine) {
    CGameOptions o = settings;  // the settings' game part, as it is
    // A recorded run names its seed, so the clock's value is taken here and handed on.
    if (!commandLine.recordFile.empty()) o.seed = static_cast<uint32_t>(std::time(nullptr));
    return o;
}

class CGameProgram : public CGameApp {
public:
    CGameProgram(const CPortSettings& settings, const GameCommandLine& commandLine)
        : CGameApp(wnd::CreateSdlPlatform(PlatformOptionsOf(settings)), GameOptionsOf(settings, commandLine)),
          settings_(settings) {
        // The platform samples the keys once per frame: the keys the game reads are that source.
        frameKeys_ = dynamic_cast<wnd::FrameKeySource*>(&Keys());
        if (sound) sound->SetVolumes(settings.mute ? 0 : settings.musicVolume, settings.mute ? 0 : settings.effectsVolume);
        commandLine_ = commandLine;
    }

    // Opens the files of --record and --trace and the test gamepad; false with the reason.
    bool Prepare(std::string* error) {
        if (!commandLine_.recordFile.empty()) {
            record_.open(commandLine_.recordFile, std::ios::binary | std::ios::trunc);
            if (!record_) {
                *error = "--record: cannot write " + commandLine_.recordFile;
                return false;
            }
            recorder_ = std::make_unique<wnd::KeyScriptRecorder>(record_, *options.seed);
        }
        if (!commandLine_.traceFile.empty()) {
            trace_.open(commandLine_.traceFile, std::ios::binary | std::ios::trunc);
            if (!trace_) {
                *error = "--trace: cannot write " + commandLine_.traceFile;
                return false;
            }
        }
        if (const char* script = std::getenv("HELIXMERE_TEST_GAMEPAD"); script != nullptr && *script != '\0') {
            testPad_ = std::make_unique<CTestGamepad>();
            if (!testPad_->Load(script, error)) return false;
        }
        SetTitleObserver([this] { return OnTitle(); });
        if (settings_.soundEffects && sound) cues_ = std::make_unique<CSoundEffectCues>(sound.get());
        SetGameStartObserver([this] {
            inTitle_ = false;
            SampleFrameKeys();
            if (cues_) cues_->GameStarted(Player());
        });
        SetTickObserver([this] {
            // A tick that runs the title screen samples when the game starts; a frame samples once.
            if (frameCounter != -1 && sampledFrame_ != frame_) SampleFrameKeys();
        });
        SetFrameObserver([this] { OnFrameDone(); });
        return true;
    }

    // Ends the recording with the frame count.
    void FinishRecording() {
        if (recorder_) recorder_->Finish();
        trace_.flush();
    }

    // A load that fails names every data file it could not read, with the folders searched,
    // on standard error before the shell's box.
    gfx::Result LoadContent() override {
        const gfx::Result r = CGameApp::LoadContent();
        if (gfx::Failed(r)) ReportMissingDataFiles();
        return r;
    }

    wnd::LResult HandleMessage(wnd::Window* w, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override {
        if (message == wnd::WM_KEYDOWN && wParam == wnd::VK_F12) {
            SaveScreenshot();
            return 0;
        }
        if (message == wnd::WM_KEYDOWN && wParam == wnd::VK_PAUSE) {
            // The title screen waits for space of its own; the pause key pauses play.
            if (!inTitle_) {
                pausedByKey_ = !pausedByKey_;
                Pause(pausedByKey_);
                ShowPausedNotice();
            }
            return 0;
        }
        if (message == wnd::WM_ACTIVATEAPP && settings_.pauseOnFocusLoss) {
            // Through the shell's own pause: no frames, the frame timer stopped.
            const bool lost = wParam == 0;
            if (lost != pausedForFocus_) {
                pausedForFocus_ = lost;
                Pause(lost);
                ShowPausedNotice();
            }
            return 0;
        }
        return CGameApp::HandleMessage(w, message, wParam, lParam);
    }

private:
    // The notice shows while the pause key or the focus loss holds the game.
    void ShowPausedNotice() {
        if (window == nullptr) return;
        window->SetPausedNotice(pausedByKey_ || pausedForFocus_);
        window->Repaint();
    }

    void SampleFrameKeys() {
        if (frameKeys_ == nullptr) return;
        frameKeys_->Sample();
        sampledFrame_ = frame_;
        for (size_t i = 0; i < held_.size(); ++i) held_[i] = frameKeys_->IsHeld(wnd::kTrackedKeys[i]);
    }

    bool OnTitle() {
        inTitle_ = true;
        RestoreTitle();
        DriveTestPad(frame_);
        // The title screen reads space only, and only whether it is held: a press that has been
        // let go again (typed into the score dialog, say) starts no game. The other keys keep the
        // state of the last frame.
        if (frameKeys_ != nullptr) frameKeys_->SampleHeld(wnd::VK_SPACE);
        return true;
    }

    void OnFrameDone() {
        if (cues_) cues_->FrameDone(Player());
        if (recorder_) recorder_->Frame(frame_, held_);
        if (trace_.is_open()) {
            writer_.Clear();
            writer_.BeginObject();
            writer_.Field("frame", frame_);
            WriteTrace(writer_, CTraceOptions{});
            writer_.EndObject();
            // Each frame's line whole, as soon as the frame is done.
            trace_ << writer_.Text() << '\n' << std::flush;
        }
        ++frame_;
        DriveTestPad(frame_);
        RestoreTitle();
    }

    void DriveTestPad(int64_t frame) {
        std::string error;
        if (testPad_ && !testPad_->Apply(frame, &error)) {
            std::fprintf(stderr, "helixmere: %s\n", error.c_str());
            testPad_.reset();
        }
    }

    void SaveScreenshot() {
        if (device == nullptr || window == nullptr) return;
        const std::filesystem::path pictures = config::PicturesDir();
        if (pictures.empty()) return ShowNotice("screenshot not saved: no HOME or XDG_PICTURES_DIR");
        const std::filesystem::path folder = pictures / "helixmere";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", std::localtime(&now));
        std::filesystem::path file = folder / ("helixmere-" + std::string(stamp) + ".png");
        for (int n = 2; std::filesystem::exists(file, ec); ++n)
            file = folder / ("helixmere-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
        std::string why;
        if (wnd::SaveBackBufferPng(*device, file.string(), &why)) ShowNotice("screenshot saved to " + file.string());
        else ShowNotice("screenshot not saved: " + why);
    }

    // The window title says `text` for two seconds.
    void ShowNotice(const std::string& text) {
        std::fprintf(stderr, "helixmere: %s\n", text.c_str());
        window->ShowTitleText(windowTitle + " - " + text);
        noticeUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    }

    void RestoreTitle() {
        if (!noticeUntil_ || std::chrono::steady_clock::now() < *noticeUntil_) return;
        noticeUntil_.reset();
        if (window) window->ShowTitleText(window->Title());
    }

    CPortSettings settings_;
    GameCommandLine commandLine_;
    wnd::FrameKeySource* frameKeys_ = nullptr;
    int64_t frame_ = 0;  // the frame of the run in progress, counted as the simulator counts
    int64_t sampledFrame_ = -1;
    std::array<bool, 6> held_{};
    std::ofstream record_;
    std::unique_ptr<wnd::KeyScriptRecorder> recorder_;
    std::ofstream trace_;
    CTraceWriter writer_;
    std::unique_ptr<CTestGamepad> testPad_;
    std::unique_ptr<CSoundEffectCues> cues_;
    bool pausedForFocus_ = false;
    bool pausedByKey_ = false;
    bool inTitle_ = false;
    std::optional<std::chrono::steady_clock::time_point> noticeUntil_;
};
