#include "app/GameProgram.h"

wnd::SdlPlatformOptions PlatformOptionsOf(const CPortSettings& settings) {
    wnd::SdlPlatformOptions o = settings;  // the settings' window part, as it is
    o.sampleKeysPerFrame = true;
    return o;
}

CGameOptions GameOptionsOf(const CPortSettings& settings, const GameCommandLine& commandLine,
                           const CReplayPlayback* replay) {
    CGameOptions o = settings;  // the settings' game part, as it is
    // A recorded run names its seed, so the clock's value is taken here and handed on.
    if (!commandLine.recordFile.empty()) o.seed = static_cast<uint32_t>(std::time(nullptr));
    // For runs nobody plays (tests): a fixed seed instead of the clock's.
    if (const char* seed = std::getenv("HELIXMERE_TEST_SEED"); seed != nullptr && *seed != '\0')
        o.seed = static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
    if (replay != nullptr) o.seed = replay->Seed();
    return o;
}

CGameProgram::CGameProgram(const CPortSettings& settings, const GameCommandLine& commandLine,
                           std::unique_ptr<CReplayPlayback> replay)
    : CGameApp(wnd::CreateSdlPlatform(PlatformOptionsOf(settings)), GameOptionsOf(settings, commandLine, replay.get())),
      settings_(settings),
      replay_(std::move(replay)) {
    if (replay_) windowTitle += " - Replay";
    // The platform samples the keys once per frame: the keys the game reads are that source.
    frameKeys_ = dynamic_cast<wnd::FrameKeySource*>(&Keys());
    if (sound) sound->SetVolumes(settings.mute ? 0 : settings.musicVolume, settings.mute ? 0 : settings.effectsVolume);
    commandLine_ = commandLine;
}

bool CGameProgram::Prepare(std::string* error) {
    if (!commandLine_.recordFile.empty()) {
        record_.open(commandLine_.recordFile, std::ios::binary | std::ios::trunc);
        if (!record_) {
            *error = "--record: cannot write " + commandLine_.recordFile;
            return false;
        }
        recorder_ = std::make_unique<wnd::KeyScriptRecorder>(record_, *options.seed, kRulesVersion);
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
    if (const char* shots = std::getenv("HELIXMERE_TEST_SHOTS");
        shots != nullptr && !ParseTestShots(shots, &testShots_, error))
        return false;
    SetTitleObserver([this] { return OnTitle(); });
    if (settings_.sendReplay && !replay_) {
        rankingServices.sendRun = [this, endpoint = RankingEndpointFromEnvironment()](int64_t entry) {
            if (runs_.Best().empty()) return SubmitResult{false, "no game has ended yet, so there is no run", {}};
            return SubmitRun(entry, runs_.Best(), endpoint);
        };
    }
    if (settings_.soundEffects && sound) cues_ = std::make_unique<CSoundEffectCues>(sound.get());
    SetGameStartObserver([this] {
        inTitle_ = false;
        gameStartFrame_ = frame_;
        if (replay_) replay_->GameStarted();
        runs_.GameStarted(SharedRandom().LastClockSeed(), BestScore());
        SampleFrameKeys();
        if (cues_) cues_->GameStarted(Player());
    });
    SetTickObserver([this] {
        // A tick that runs the title screen samples when the game starts; a frame samples once.
        if (frameCounter != -1 && sampledFrame_ != frame_) SampleFrameKeys();
        if (replay_) FastForward();
    });
    SetFrameObserver([this] { OnFrameDone(); });
    return true;
}

void CGameProgram::FinishRecording() {
    if (recorder_) recorder_->Finish();
    trace_.flush();
}

gfx::Result CGameProgram::LoadContent() {
    const gfx::Result r = CGameApp::LoadContent();
    if (gfx::Failed(r)) ReportMissingDataFiles();
    return r;
}

wnd::LResult CGameProgram::HandleMessage(wnd::Window* w, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    if (message == wnd::WM_KEYDOWN && wParam == wnd::VK_F12) {
        SaveScreenshot();
        return 0;
    }
    if (message == wnd::WM_KEYDOWN && wParam == wnd::VK_F9) {
        SaveBestRun();
        return 0;
    }
    if (replay_ && (message == wnd::WM_KEYDOWN || message == wnd::WM_KEYUP) && wParam == wnd::VK_SPACE) {
        // In a replay Space is the pause key too; a held key's repeats do not count.
        const bool down = message == wnd::WM_KEYDOWN;
        const bool pressed = down && !spaceDown_;
        spaceDown_ = down;
        if (!pressed) return 0;
        wParam = wnd::VK_PAUSE;
    }
    if (replay_ && message == wnd::WM_COMMAND && (wParam & 0xFFFF) == kCommandSendScore) {
        // A replay's score is the recorded player's, not this one's.
        ShowNotice("no scores are sent while watching a replay");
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

void CGameProgram::ShowPausedNotice() {
    if (window == nullptr) return;
    window->SetPausedNotice(pausedByKey_ || pausedForFocus_);
    window->Repaint();
}

void CGameProgram::SampleFrameKeys() {
    if (frameKeys_ == nullptr) return;
    if (replay_)
        replay_->HoldKeys(frame_ - gameStartFrame_, &frameKeys_->FrameKeys());
    else
        frameKeys_->Sample();
    sampledFrame_ = frame_;
    for (size_t i = 0; i < held_.size(); ++i) held_[i] = frameKeys_->IsHeld(wnd::kTrackedKeys[i]);
}

bool CGameProgram::OnTitle() {
    inTitle_ = true;
    RestoreTitle();
    DriveTestPad(frame_);
    // The title screen reads space only, and only whether it is held: a press that has been
    // let go again (typed into the score dialog, say) starts no game. The other keys keep the
    // state of the last frame. A replay holds it for its one game, as the player did, and
    // never again.
    if (frameKeys_ != nullptr && replay_)
        frameKeys_->FrameKeys().SetHeld(wnd::VK_SPACE, replay_->StartsGame());
    else if (frameKeys_ != nullptr)
        frameKeys_->SampleHeld(wnd::VK_SPACE);
    return true;
}

void CGameProgram::OnFrameDone() {
    if (cues_) cues_->FrameDone(Player());
    if (recorder_) recorder_->Frame(frame_, held_);
    for (const CTestShot& shot : testShots_) {
        std::string why;
        if (shot.frame == frame_ && device && !wnd::SaveBackBufferPng(*device, shot.file, &why))
            std::fprintf(stderr, "helixmere: HELIXMERE_TEST_SHOTS: %s: %s\n", shot.file.c_str(), why.c_str());
    }
    runs_.Frame(frame_ - gameStartFrame_, held_);
    // A game over sets the counter to -2 in the drawing pass; the step after it makes -1.
    if (frameCounter == -1 && runs_.Recording()) runs_.GameOver(BestScore());
    if (replay_ && !replayOver_ && (frameCounter == -1 || replay_->Over(frame_ + 1 - gameStartFrame_))) EndReplay();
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

void CGameProgram::DriveTestPad(int64_t frame) {
    std::string error;
    if (testPad_ && !testPad_->Apply(frame, &error)) {
        std::fprintf(stderr, "helixmere: %s\n", error.c_str());
        testPad_.reset();
    }
}

void CGameProgram::FastForward() {
    const auto held = [this](int key) { return (frameKeys_->Live().GetAsyncKeyState(key) & wnd::kKeyHeld) != 0; };
    const bool fast = frameKeys_ != nullptr && (held(wnd::VK_RIGHT) || held(wnd::VK_FAST_FORWARD));
    framePeriod = fast && !replayOver_ ? 0.25 : 1.0;
}

void CGameProgram::EndReplay() {
    replayOver_ = true;
    framePeriod = 1.0;
    if (frameCounter != -1) Pause(true);
    std::fprintf(stderr, "helixmere: the replay is over\n");
    if (window) window->ShowTitleText(window->Title() + " - the run is over");
}

void CGameProgram::SaveBestRun() {
    if (window == nullptr) return;
    if (runs_.Best().empty()) return ShowNotice("no run saved: no game has set a best score yet");
    const std::filesystem::path data = config::DataHome();
    if (data.empty()) return ShowNotice("run not saved: no HOME or XDG_DATA_HOME");
    const std::filesystem::path folder = data / "helixmere" / "runs";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string stem = "helixmere-" + TimeStamp() + "-score-" + std::to_string(runs_.BestRunScore());
    std::filesystem::path file = folder / (stem + ".txt");
    for (int n = 2; std::filesystem::exists(file, ec); ++n) file = folder / (stem + "-" + std::to_string(n) + ".txt");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << runs_.Best();
    out.close();
    if (out)
        ShowNotice("run saved to " + file.string());
    else
        ShowNotice("run not saved: cannot write " + file.string());
}

std::string CGameProgram::TimeStamp() {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", std::localtime(&now));
    return stamp;
}

void CGameProgram::SaveScreenshot() {
    if (device == nullptr || window == nullptr) return;
    const std::filesystem::path pictures = config::PicturesDir();
    if (pictures.empty()) return ShowNotice("screenshot not saved: no HOME or XDG_PICTURES_DIR");
    const std::filesystem::path folder = pictures / "helixmere";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string stamp = TimeStamp();
    std::filesystem::path file = folder / ("helixmere-" + stamp + ".png");
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
        file = folder / ("helixmere-" + stamp + "-" + std::to_string(n) + ".png");
    std::string why;
    if (wnd::SaveBackBufferPng(*device, file.string(), &why))
        ShowNotice("screenshot saved to " + file.string());
    else
        ShowNotice("screenshot not saved: " + why);
}

void CGameProgram::ShowNotice(const std::string& text) {
    std::fprintf(stderr, "helixmere: %s\n", text.c_str());
    window->ShowTitleText(windowTitle + " - " + text);
    noticeUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
}

void CGameProgram::RestoreTitle() {
    if (!noticeUntil_ || std::chrono::steady_clock::now() < *noticeUntil_) return;
    noticeUntil_.reset();
    if (window) window->ShowTitleText(window->Title());
}
