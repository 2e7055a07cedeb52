#pragma once

// The game application: the one application object, derived from the shell. It owns the font,
// the stage (which owns the player), the sound system, the star field, the head-up bars and the
// screen objects, loads the scene, runs the title screen and advances the game one frame per tick.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ranking/RankingCommands.h"
#include "ranking/RankingTexts.h"
#include "ranking/ScoreDialog.h"
#include "scene/EffectList.h"
#include "scene/EffectSprite.h"
#include "scene/TargetEntity.h"
#include "shell/AppShell.h"
#include "shell/TraceWriter.h"

class CBitmapFont;
class CEntityGroup;
class CFormation;
class CPlayer;
class CSoundSystem;
class CStageTimeline;

// Settings the simulator gives the game; the game binary runs with the defaults.
struct CGameOptions {
    std::optional<uint32_t> seed;  // replaces the clock when the star field is seeded
    bool invincible = false;       // hit points restored after every tick (simulator only)
    bool sound = true;             // false: no audio device is opened and nothing is heard
};

// The textures the scene setup loads besides the three shared effect textures.
struct CGameTextures {
    std::shared_ptr<gfx::Texture> opening;     // title picture
    std::shared_ptr<gfx::Texture> background;  // star sprites
    std::shared_ptr<gfx::Texture> loading;     // loading picture
    std::shared_ptr<gfx::Texture> hp;          // head-up bars
};

class CGameApp : public CAppShell {
public:
    // The game on the SDL + OpenGL platform.
    CGameApp();
    explicit CGameApp(wnd::Platform platform, CGameOptions options = {});
    ~CGameApp() override;

    gfx::Result AcceptDevice(const gfx::Caps& caps, uint32_t behaviourFlags, gfx::Format format) override;
    gfx::Result PrepareScene() override;
    gfx::Result LoadContent() override;
    gfx::Result RestoreState() override;
    gfx::Result Tick() override;
    gfx::Result Render() override;
    gfx::Result ReleaseVolatile() override;
    gfx::Result ReleaseContent() override;
    gfx::Result Shutdown() override;
    // Menu commands of the ranking (score dialog, version box, pages); the rest goes to the shell.
    wnd::LResult HandleMessage(wnd::Window* window, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override;

    // The title screen's own loop: 1 when a game has been started, 0 when the application must
    // quit (the window was closed).
    int32_t RunTitleScreen();

    // Writes this frame's trace fields (after "frame") into the open trace object.
    void WriteTrace(CTraceWriter& writer, const CTraceOptions& options) const;
    // The whole trace line of frame `frame` (without the line break), built in `writer`.
    const std::string& TraceLine(CTraceWriter& writer, int64_t frame, const CTraceOptions& options) const;

    // Called on every iteration of the title screen before the space bar is read (the simulator
    // sets its keys there); returning false makes the title screen quit as if the window closed.
    void SetTitleObserver(std::function<bool()> observer) { titleObserver = std::move(observer); }
    // Called when a game has just been started from the title screen.
    void SetGameStartObserver(std::function<void()> observer) { gameStartObserver = std::move(observer); }
    // Called first in every Tick, before anything reads a key (the game program samples the
    // frame's keys there).
    void SetTickObserver(std::function<void()> observer) { tickObserver = std::move(observer); }

    // For tests and tools: what the game holds.
    CStageTimeline* Stage() const { return stage.get(); }
    CPlayer* Player() const;
    void SetFrameCounter(int32_t value) { frameCounter = value; }

    // Owned objects, in the order the application declares them.
    std::unique_ptr<CBitmapFont> font;
    std::unique_ptr<CStageTimeline> stage;
    std::unique_ptr<CSoundSystem> sound;
    CEffectList starField;
    CEffectSprite lifeBar, gaugeBar, bossBar;
    CShotEntity bombNotice;
    CShotEntity bombPiece1, bombPiece2, bombPiece3;
    CShotEntity warningNotice;
    CShotEntity clearNotice;
    CShotEntity lifeCapsule, gaugeCapsule;
    gfx::Matrix identity;
    CGameTextures textures;
    ScoreDialogState scoreDialog;
    RankingServices rankingServices = DefaultRankingServices();

protected:
    CGameOptions options;
    std::function<bool()> titleObserver;
    std::function<void()> gameStartObserver;
    std::function<void()> tickObserver;

private:
    // Scene setup steps.
    void LoadTextures();
    void ShowLoadingScreen();
    gfx::Result LoadEmbeddedEntities();
    gfx::Result LoadPlayer();
    // False when a boss part could not be created: the load stops there.
    bool BuildFormations();
    bool BuildFinalBoss(CFormation* boss);

    // Title screen steps.
    void DrawTitlePicture(CEffectSprite& picture);
    void StartGame();

    // Tick steps.
    void SteerAndFight();

    // Drawing-pass rules at their places in Render.
    void CheckGameOver();
    void DrawHeadUpBars();
    void BossBarAndBonus();
    void EndingCounter();
    void DrawBombNotice();
    void WarningNotice();
    void Capsules();
    void BombAnimation();
    void DrawScore();

    // The device states the loading and title pictures are drawn with.
    void SetPictureStates();
    void SetTitleCamera();
    void SetPlayCamera();
};
