// Pictures of the game on OpenGL: a frame with every part of the head-up display and the bomb
// animation, read back and checked where each part must show. The game's state is process-wide,
// so each picture is drawn in a child process of its own (a death test that must exit with 0),
// away from the recording game of the other tests. Names start with Gl: OpenGL drivers leak in
// ways leak checking cannot excuse.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GameRig.h"
#include "platform/graphics/MathUtil.h"
#include "platform/window/Screenshot.h"
#include "support/Picture.h"

namespace rendertest {
namespace {

using testsupport::Picture;

bool Yellow(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; }
bool Green(const uint8_t* p) { return p[1] > 100 && p[1] > 2 * p[0] && p[1] > 2 * p[2]; }
bool Orange(const uint8_t* p) { return p[0] > 120 && p[1] * 10 < p[0] * 7 && p[1] > 2 * p[2]; }
bool Red(const uint8_t* p) { return p[0] > 80 && p[0] > 2 * p[1] && p[2] > p[1]; }
bool Dark(const uint8_t* p) { return p[0] + p[1] + p[2] < 30; }
bool Lit(const uint8_t* p) { return p[0] + p[1] + p[2] > 150; }

// Where the play camera shows a world point, in back-buffer pixels.
struct Screen {
    int x, y;
};
Screen Project(gfx::Device& device, float x, float y, float z) {
    gfx::Matrix view, projection, both;
    device.GetTransform(gfx::TransformType::View, &view);
    device.GetTransform(gfx::TransformType::Projection, &projection);
    gfx::MatrixMultiply(&both, &view, &projection);
    const gfx::Vector3 world{x, y, z};
    gfx::Vector3 clip;
    gfx::Vec3TransformCoord(&clip, &world, &both);
    return {static_cast<int>((clip.x + 1) * 240), static_cast<int>((1 - clip.y) * 180)};
}

// Along a bar lying at depth z (its middle row), from fraction f0 to f1 of the full 22 units:
// every sampled column has a pixel of the colour within two rows of the bar's middle.
template <typename Test>
bool BarShows(gfx::Device& device, const Picture& picture, float z, float f0, float f1, Test test) {
    for (float f = f0; f <= f1; f += 0.05f) {
        const Screen at = Project(device, -11 + 22 * f, 10, z + 0.2f);
        if (picture.Count(at.x, at.y - 2, at.x + 1, at.y + 3, test) == 0) return false;
    }
    return true;
}

Picture Read(CGameApp& app) {
    Picture picture;
    uint32_t width = 0, height = 0;
    if (gfx::Failed(wnd::ReadBackBuffer(*app.GetDevice(), &picture.rgba, &width, &height))) {
        std::fprintf(stderr, "the back buffer could not be read\n");
        std::exit(3);
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return picture;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "picture check failed: %s\n", what);
    std::exit(1);
}

// A game a few frames in, firing, with the bars full, the boss bar, a notice, both capsules and
// the bomb animation holding its first piece.
void DrawEverything() {
    GameRig rig(true);
    Check(rig.Loaded(), "the game loads on OpenGL");
    CGameApp& app = rig.App();
    rig.Keys().SetHeld(wnd::VK_SHIFT, true);
    for (int i = 0; i < 40; ++i) rig.Frame();

    CPlayer& ship = rig.Player();
    ship.playerHitPoints = 500;
    ship.bombGauge = 500;
    ship.shotLevel = 2;
    GameContext().score = 123450;
    app.SetFrameCounter(6000);
    GameContext().bossStrength = 185000;  // a bar 11 units long
    app.bombNotice.alive = 1;
    gfx::MatrixTranslation(&app.lifeCapsule.transform, -8, 0, 2.25f);
    gfx::MatrixTranslation(&app.gaugeCapsule.transform, 8, 0, 2.25f);
    app.lifeCapsule.alive = app.gaugeCapsule.alive = 1;

    // Without the bomb animation, then with it: the pieces show where the pictures differ.
    const gfx::Matrix lifeAt = app.lifeCapsule.transform, gaugeAt = app.gaugeCapsule.transform;
    app.Render();
    const Picture plain = Read(app);
    app.lifeCapsule.transform = lifeAt;
    app.gaugeCapsule.transform = gaugeAt;
    app.bombPiece1.alive = 1;
    app.bombPiece1.curveT = 12;  // held at (3, 9, -2)
    app.Render();
    const Picture bomb = Read(app);
    std::string error;
    wnd::SaveBackBufferPng(*app.GetDevice(), HELIXMERE_BINARY_DIR "/game-render-everything.png", &error);
    wnd::WritePng(HELIXMERE_BINARY_DIR "/game-render-plain.png", plain.rgba, plain.width, plain.height);

    Check(bomb.width == 480 && bomb.height == 360, "a 480 x 360 back buffer");
    // The score line in yellow at (10, 27).
    Check(bomb.Count(10, 27, 150, 45, Yellow) > 60, "the yellow score line");
    gfx::Device& device = *app.GetDevice();
    // The bars: life in band 0 (green), the gauge at level 2 in band 3 (orange), the boss's
    // strength 20000 above the threshold: half the length, in band 4 (red), nothing beyond.
    Check(BarShows(device, bomb, 5.2f, 0.05f, 0.95f, Green), "the full green life bar");
    Check(BarShows(device, bomb, 4.7f, 0.05f, 0.95f, Orange), "the full orange gauge bar");
    Check(BarShows(device, bomb, 4.2f, 0.1f, 0.45f, Red), "the red boss bar's first half");
    Check(BarShows(device, bomb, 4.2f, 0.6f, 0.95f, Dark), "nothing where the boss bar ends");
    // The capsules, drifted to z = 2.
    for (float x : {-8.0f, 8.0f}) {
        const Screen at = Project(device, x, 0, 2);
        Check(bomb.Count(at.x - 12, at.y - 8, at.x + 12, at.y + 8, Lit) > 30, "a capsule");
    }
    // The bomb's first piece: a large word around its depth, added to the plain picture.
    const Screen piece = Project(device, 3, 9, -2);
    int changed = 0, near = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 480; ++x)
            if (std::memcmp(plain.At(x, y), bomb.At(x, y), 3) != 0) {
                ++changed;
                if (y + 60 > piece.y && y < piece.y + 60) ++near;
            }
    Check(changed > 2000, "the bomb piece's word");
    Check(near > changed * 9 / 10, "the bomb piece's word at its depth");
    std::exit(0);
}

TEST(GlGamePictureDeathTest, EveryPartOfTheDisplayShowsWhereItIsPlaced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DrawEverything(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rendertest
