// The rules that run inside the drawing pass, each at its place in Render: game over, the boss
// bar with the stage-end bonus, the ending counter and the two notices.

#include "game/FrameRules.h"
#include "game/GameApp.h"
#include "scene/GameContext.h"
#include "game/HudDraw.h"
#include "scene/Player.h"
#include "sound/SoundSystem.h"

using namespace framerules;

// When the ship's explosion has finished, the music stops, the best score is kept and the title
// screen follows.
void CGameApp::CheckGameOver() {
    CPlayer* player = Player();
    if (player == nullptr || player->playerHitPoints > kGameOverMarker) return;
    if (sound) sound->HaltSegment(sound->music.get());
    if (GameContext().score > BestScore()) BestScore() = GameContext().score;
    frameCounter = kGameOver;
}

// The boss's strength above the threshold as a bar; once it is below, 220 frames of bonus with
// the blinking clear notice, then the ending.
void CGameApp::BossBarAndBonus() {
    const int32_t strength = GameContext().bossStrength;
    const auto above = static_cast<float>(strength - kBossThreshold);
    WriteBar(bossBar, {above * 0.00055f, above * 0.000025f, {1.0f, 0.8f, 0.8f, 1.0f}});
    bossBar.Draw(device.get(), textures.hp.get());

    if (strength >= kBossThreshold) return;
    if (clearNotice.groupFrame < kBonusFrames) {
        GameContext().score += kBonusPerFrame;
        clearNotice.groupFrame += 1;
        StepBlink(clearNotice, 0);  // 20 frames hidden, 20 shown
        if (clearNotice.alive) DrawEntityAt(device.get(), clearNotice, 3, 10, -1);
    } else if (clearNotice.groupFrame == kBonusFrames) {
        frameCounter = kEndingStart;
        clearNotice.alive = 0;
    }
}

// With the shell's step after the frame, the tick sees -5 once (the last formation enters) and
// -4 from then on.
void CGameApp::EndingCounter() {
    if (frameCounter >= kEndingEntry && frameCounter < kGameOver) frameCounter = kEndingEntry;
}

// The tick makes the bomb-ready notice blink; it is only drawn here.
void CGameApp::DrawBombNotice() {
    if (bombNotice.alive) DrawEntityAt(device.get(), bombNotice, 10, 10, 3.7f);
}

// Blinks (20 frames shown, 20 hidden) while the boss approaches; drawn whenever it is shown.
void CGameApp::WarningNotice() {
    if (frameCounter > kWarningFrom && frameCounter < kWarningUntil) {
        StepBlink(warningNotice, 1);
    }
    if (warningNotice.alive) DrawEntityAt(device.get(), warningNotice, 3, 10, -1);
}
