// The title screen: its own message loop showing the title picture until the space bar starts a
// game, which resets every piece of game state and starts the music.

#include <cmath>

#include "game/GameApp.h"
#include "scene/GameContext.h"
#include "game/SceneQuads.h"
#include "game/StageTimeline.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Player.h"
#include "sound/SoundSystem.h"

namespace {

constexpr uint16_t kTitleMenuItems[] = {kCommandSendScore, kCommandRankingPage, kCommandHomePage};

// The loop draws at most one picture per 25 ms and sleeps in between.
constexpr int64_t kPicturePeriodMs = 25;

void ResetShot(CEntity* shot) {
    shot->patternStarted = 0;
    shot->alive = 0;
    shot->memberFrame = 0;
    shot->orbitSin = 0;
    shot->orbitCos = 0;
    shot->orbitRadius = 0;
    shot->running = 0;
}

void RestartSparks(CEntity* shot) {
    for (const auto& sprite : shot->hitEffects) {
        sprite->active = 0;
        sprite->cellTick = 0;
        sprite->frame = 0;
    }
}

}  // namespace

int32_t CGameApp::RunTitleScreen() {
    if (window) {
        for (uint16_t id : kTitleMenuItems) window->EnableMenuItem(id, wnd::MF_ENABLED);
    }
    SetTitleCamera();

    static constexpr Quad kTitle = TitleQuad();
    CEffectSprite picture;
    picture.Create(device.get(), kTitle.data());
    gfx::MatrixTranslation(&picture.transform, -14, 0, -10.5f);

    bool closeRequested = false;
    bool drawn = false;
    int64_t lastPictureMs = 0;
    const auto nowMs = [this] { return std::llround(timer.Query(TIMER_GETABSOLUTETIME) * 1000.0); };
    for (;;) {
        if (titleObserver && !closeRequested && !titleObserver()) {
            // As if the window had been closed: the close is handled like any other message.
            Windows().PostMessage(window, wnd::WM_CLOSE, 0, 0);
            closeRequested = true;
        }
        const bool space = (Keys().GetAsyncKeyState(wnd::VK_SPACE) & wnd::kKeyHeld) != 0;
        // Once the window has been closed there is nothing left to start a game with.
        if (space && device && Player() != nullptr) {
            StartGame();
            return 1;
        }

        wnd::Message msg;
        const bool got = Windows().PeekMessage(&msg, true);
        if (got && msg.message == wnd::WM_QUIT) {
            Windows().DestroyWindow(window);
            Windows().PostQuitMessage(0);
            return 0;
        }
        Windows().ShowArrowCursor();

        const int64_t now = nowMs();
        if (device && (!drawn || now - lastPictureMs >= kPicturePeriodMs)) {
            DrawTitlePicture(picture);
            lastPictureMs = now;
            drawn = true;
        }

        if (got) {
            if (msg.message != wnd::WM_PAINT) {
                Windows().TranslateMessage(msg);
                Windows().DispatchMessage(msg);
            }
        } else {
            const int64_t remaining = kPicturePeriodMs - (nowMs() - lastPictureMs);
            Windows().WaitMessage(remaining >= 1 ? static_cast<uint32_t>(remaining) : 1u);
        }
    }
}

void CGameApp::DrawTitlePicture(CEffectSprite& picture) {
    device->Clear(gfx::MakeArgb(0, 0, 0, 0), 1.0f, 0);
    if (gfx::Failed(device->BeginScene())) return;
    SetPictureStates();
    picture.Draw(device.get(), textures.opening.get());
    device->EndScene();
    device->Present();
}

void CGameApp::StartGame() {
    if (window) {
        for (uint16_t id : kTitleMenuItems) window->EnableMenuItem(id, wnd::MF_GRAYED);
    }
    SetPlayCamera();

    CPlayer* player = Player();
    gfx::MatrixTranslation(&player->transform, 0, 0, -10);
    player->playerHitPoints = 500;
    player->velocityX = 0;
    player->velocityZ = 0;
    player->alive = 1;
    player->phase = 0;
    player->groupFrame = 0;
    player->patternStarted = 0;
    player->memberFrame = 0;
    player->bombing = 0;
    player->shotLevel = 0;
    player->bombGauge = 0;
    player->fireHeld = 0;

    stage->ResetCursors();

    for (const auto& sprite : player->hitEffects) {
        sprite->active = 0;
        sprite->cellTick = 0;
        sprite->frame = 0;
    }
    for (const auto& sprite : player->destroyEffects) sprite->ResetToIdle();

    for (CEntity* shot : player->members) {
        ResetShot(shot);
        RestartSparks(shot);
    }
    for (auto* list : {&player->twinShots, &player->wideShots, &player->bombMissiles}) {
        for (CEntity* shot : *list) {
            ResetShot(shot);
            static_cast<CShotEntity*>(shot)->curveT = 0;
            if (list != &player->bombMissiles) RestartSparks(shot);
        }
    }

    stage->ResetStage();

    GameContext().score = 0;
    for (CShotEntity* piece : {&bombPiece1, &bombPiece2, &bombPiece3}) {
        piece->alive = 0;
        piece->curveT = 0;
    }
    for (CShotEntity* capsule : {&lifeCapsule, &gaugeCapsule}) {
        capsule->phase = 0;
        capsule->alive = 0;
    }
    warningNotice.phase = 0;
    warningNotice.alive = 0;
    clearNotice.phase = 0;
    clearNotice.groupFrame = 0;
    clearNotice.alive = 0;

    // Every game starts from a seed of its own, as the first one does after loading, so that its
    // seed and keys alone replay it.
    starField.SeedStarField();

    frameCounter = 0;

    if (audio::Segment* music = sound ? sound->music.get() : nullptr) {
        music->SetLoopPoints(0, 0);
        music->SetRepeats(audio::kRepeatInfinite);
        sound->StartSegment(music, audio::kSegfBeat);
    }

    if (gameStartObserver) gameStartObserver();
}
