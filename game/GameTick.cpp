// One frame of the game: star field, steering, weapons, bomb trigger, hits, the timeline and the
// formations' patterns, in this order.

#include "game/GameApp.h"
#include "game/HudDraw.h"
#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "game/Steering.h"
#include "platform/graphics/MathUtil.h"
#include "scene/BombCommand.h"
#include "scene/EffectCommand.h"
#include "scene/EntityGroup.h"
#include "scene/MainShotCommand.h"
#include "scene/PairShotCommand.h"
#include "scene/Player.h"

gfx::Result CGameApp::Tick() {
    if (tickObserver) tickObserver();
    if (frameCounter == -1 && RunTitleScreen() == 0) return gfx::kFail;

    {
        CStarFieldScroll scroll;
        starField.Apply(&scroll);
    }

    CPlayer* player = Player();
    if (player == nullptr) return gfx::kOk;
    const int32_t hitPointsBefore = player->playerHitPoints;
    if (player->alive) SteerAndFight();
    if (options.invincible && player->playerHitPoints < hitPointsBefore) player->playerHitPoints = hitPointsBefore;

    stage->ActivateDue(frameCounter);
    stage->ApplyFormationPatterns();
    return gfx::kOk;
}

void CGameApp::SteerAndFight() {
    CPlayer* player = Player();
    SteerShip(*player, Keys());

    {
        CMainShotCommand mainShots(Keys());
        player->ApplyCommand(&mainShots, 0);
    }
    {
        CTwinShotCommand twinShots;
        player->ApplyCommand(&twinShots, 0);
    }
    {
        CWideShotCommand wideShots;
        player->ApplyCommand(&wideShots, 0);
    }

    // A bomb is ready: the notice blinks (20 frames on, 20 off) until space launches it.
    if (player->bombGauge > 450.0f && player->shotLevel > 1 && player->bombing == 0) {
        StepBlink(bombNotice, 1);
        if (Keys().GetAsyncKeyState(wnd::VK_SPACE) & wnd::kKeyHeld) {
            bombPiece1.alive = 1;
            player->bombing = 1;
            player->phase = 0;
            bombNotice.alive = 0;
        }
    }

    {
        CBombCommand bomb;
        player->ApplyCommand(&bomb, 0);
    }
    if (player->bombing == 1) GameContext().score += 2;

    stage->ResolveStageHits();

    // Patterns aim at (x, 0, z); the ship keeps its position and loses any rotation.
    const float x = player->X();
    const float z = player->Z();
    GameContext().aimPosition = gfx::Vector3{x, 0, z};
    gfx::MatrixTranslation(&player->transform, x, 0, z);
}
