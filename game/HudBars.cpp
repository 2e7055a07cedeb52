// The life and gauge bars: lengths and texture extents follow the ship's hit points and bomb
// gauge every frame; the gauge bar's band follows the shot level.

#include "game/GameApp.h"
#include "game/HudDraw.h"
#include "scene/Player.h"

namespace {

constexpr float kBarLengthPerPoint = 0.044f;   // 500 points: 22 units
constexpr float kBarTexturePerPoint = 0.002f;  // 500 points: the band's full width

}  // namespace

void CGameApp::DrawHeadUpBars() {
    CPlayer* player = Player();
    if (player == nullptr) return;

    const auto hitPoints = static_cast<float>(player->playerHitPoints);
    WriteBar(lifeBar, {hitPoints * kBarLengthPerPoint, hitPoints * kBarTexturePerPoint, {0.2f, 0, 0.2f, 0}});
    lifeBar.Draw(device.get(), textures.hp.get());

    // Band L + 1 of the texture: rows 0.2 (L + 1) to 0.2 L + 0.4.
    const auto level = static_cast<float>(player->shotLevel);
    const float lowRow = 0.2f * level + 0.4f;
    const float highRow = 0.2f * (level + 1);
    const float gauge = player->bombGauge;
    WriteBar(gaugeBar, {gauge * kBarLengthPerPoint, gauge * kBarTexturePerPoint, {lowRow, highRow, lowRow, highRow}});
    gaugeBar.Draw(device.get(), textures.hp.get());
}
