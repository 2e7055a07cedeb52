// The drawing pass: star field, player, formations, effects and shots, the head-up display and
// the score text. The per-frame rules that live in this pass run at their fixed places.

#include <cstdio>

#include "game/GameApp.h"
#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "scene/Player.h"
#include "text/BitmapFont.h"

gfx::Result CGameApp::Render() {
    device->Clear(gfx::MakeArgb(0, 0, 0, 0), 1.0f, 0);
    if (gfx::Failed(device->BeginScene())) return gfx::kOk;

    SetPictureStates();

    for (const auto& star : starField) star->Draw(device.get(), textures.background.get());

    CPlayer* player = Player();
    if (player && player->alive) player->CSceneFile::Render(device.get(), &identity);

    stage->ShowDue(frameCounter);
    stage->DrawFormations(device.get(), &identity);

    if (player) {
        player->RenderEffects(device.get(), &identity);
        if (player->alive) {
            RenderMainShots(device.get(), &identity, player);
            RenderOtherShots(device.get(), &identity, player);
        }
    }

    CheckGameOver();
    DrawHeadUpBars();
    if (frameCounter > 5450) BossBarAndBonus();
    EndingCounter();
    DrawBombNotice();
    WarningNotice();
    Capsules();
    BombAnimation();
    DrawScore();

    device->EndScene();
    return gfx::kOk;
}

void CGameApp::DrawScore() {
    char text[32];
    std::snprintf(text, sizeof text, "SCORE:%d", GameContext().score);
    if (font) font->DrawString(10, 27, 0xFFFFFF00, text, 0);
}
