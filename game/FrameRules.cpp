// The rules that run inside the drawing pass, each at its place in Render: game over, the bars,
// the boss bar with the stage-end bonus, the ending counter, the notices, the capsules and the
// bomb animation.

#include "game/GameApp.h"
#include "game/GameContext.h"
#include "scene/Player.h"
#include "sound/SoundSystem.h"

// When the ship's explosion has finished, the music stops, the best score is kept and the title
// screen follows.
void CGameApp::CheckGameOver() {
    CPlayer* player = Player();
    if (player == nullptr || player->playerHitPoints > kGameOverMarker) return;
    if (sound) sound->HaltSegment(sound->music.get());
    if (GameContext().score > BestScore()) BestScore() = GameContext().score;
    frameCounter = -2;
}

// Not drawn yet: the life and gauge bars, the boss bar with the bonus, the ending counter, the
// bomb-ready and warning notices, the capsules and the bomb animation.
void CGameApp::DrawHeadUpBars() {}
void CGameApp::BossBarAndBonus() {}
void CGameApp::EndingCounter() {}
void CGameApp::DrawBombNotice() {}
void CGameApp::WarningNotice() {}
void CGameApp::Capsules() {}
void CGameApp::BombAnimation() {}
