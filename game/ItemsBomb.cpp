// The bomb animation: piece 1 slides in and holds, then pieces 2 and 3 part to either side;
// 67 frames in all.

#include "game/GameApp.h"
#include "game/HudDraw.h"

namespace {

constexpr float kStep = 0.6f;
constexpr float kSlideEnd = 10;
constexpr float kHoldEnd = 20;
constexpr float kEnd = 40;

}  // namespace

void CGameApp::BombAnimation() {
    if (!bombPiece1.alive) return;
    float& t = bombPiece1.curveT;
    t += kStep;
    if (t < kSlideEnd) {
        DrawEntityAt(device.get(), bombPiece1, 3, 9, 8 - t);
    } else if (t < kHoldEnd) {
        DrawEntityAt(device.get(), bombPiece1, 3, 9, -2);
    } else {
        DrawEntityAt(device.get(), bombPiece2, 23 - t, 9, -2);
        DrawEntityAt(device.get(), bombPiece3, t - 17, 9, -2);
    }
    if (t > kEnd) {
        bombPiece1.alive = 0;
        t = 0;
    }
}
