// The head-up bars: their four vertices follow the ship's hit points, the gauge and its level,
// and the boss's strength above the threshold, every frame.

#include <cmath>

#include "GameRig.h"

namespace rendertest {
namespace {

struct Corner {
    float x, z, u, v;
};

// The bar's vertices as the last frame wrote them.
std::array<Corner, 4> CornersOf(CEffectSprite& bar) {
    std::array<Corner, 4> corners{};
    void* data = nullptr;
    gfx::VertexBuffer* buffer = bar.mesh->GetVertexBuffer();
    EXPECT_EQ(buffer->Lock(0, 144, &data, 0), gfx::kOk);
    const auto* v = static_cast<const EffectVertex*>(data);
    for (int i = 0; i < 4; ++i) {
        corners[i] = {v[i].x, v[i].z, v[i].u, v[i].v};
        // The rest of the vertex keeps the quad's make: in the plane, facing up, opaque white.
        EXPECT_EQ(v[i].y, 0.0f);
        EXPECT_EQ(v[i].ny, 1.0f);
        EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
    }
    buffer->Unlock();
    return corners;
}

void ExpectCorners(const std::array<Corner, 4>& got, float length, float uEnd, const float (&v)[4]) {
    const Corner want[4] = {{length, 0, uEnd, v[0]}, {length, 0.4f, uEnd, v[1]}, {0, 0, 0, v[2]}, {0, 0.4f, 0, v[3]}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4);
        EXPECT_NEAR(got[i].z, want[i].z, 1e-6);
        EXPECT_NEAR(got[i].u, want[i].u, 1e-6);
        EXPECT_NEAR(got[i].v, want[i].v, 1e-6);
    }
}

// Draws of the bar's quad in one drawing pass, with the world matrix and texture they used.
std::vector<Draw> BarDraws(const std::vector<gfx::DeviceCall>& calls, CEffectSprite& bar) {
    std::vector<Draw> found;
    for (const Draw& d : DrawsOf(calls))
        if (d.state->stream0 == bar.mesh->GetVertexBuffer()) found.push_back(d);
    return found;
}

void ExpectAt(const Draw& d, float x, float y, float z, gfx::Texture* texture) {
    EXPECT_FLOAT_EQ(d.state->world.m[3][0], x);
    EXPECT_FLOAT_EQ(d.state->world.m[3][1], y);
    EXPECT_FLOAT_EQ(d.state->world.m[3][2], z);
    EXPECT_EQ(d.state->texture0, texture);
}

class HudBars : public GameTest {
protected:
    // The bar drawn once in `calls`, at (-11, 10, z) with the hit-point texture, its vertices
    // `length` long, showing u from 0 to `uEnd` and the rows `v`.
    void ExpectBar(const std::vector<gfx::DeviceCall>& calls, CEffectSprite& bar, float z, float length, float uEnd,
                   const float (&v)[4]) {
        ExpectCorners(CornersOf(bar), length, uEnd, v);
        const auto draws = BarDraws(calls, bar);
        ASSERT_EQ(draws.size(), 1u);
        ExpectAt(draws[0], -11, 10, z, rig.App().textures.hp.get());
    }
};

TEST_F(HudBars, TheLifeBarIs0044UnitsAndTheBandsWidthOver500PerHitPoint) {
    struct Case {
        int32_t hitPoints;
        float length, uEnd;
    };
    // 0: degenerate; 250: 11 units showing the left half of band 0; 500: the full band.
    for (const Case& c : {Case{0, 0, 0}, Case{250, 11, 0.5f}, Case{500, 22, 1}, Case{37, 1.628f, 0.074f}}) {
        SCOPED_TRACE(c.hitPoints);
        rig.Player().playerHitPoints = c.hitPoints;
        ExpectBar(rig.RenderCalls(), rig.App().lifeBar, 5.2f, c.length, c.uEnd, {0.2f, 0, 0.2f, 0});
    }
}

TEST_F(HudBars, TheGaugeBarShowsBandLevelPlusOne) {
    struct Case {
        float gauge;
        int32_t level;
        float length, uEnd, low, high;  // rows of vertex 0 and vertex 1
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.4f, 0.2f},
        {125, 1, 5.5f, 0.25f, 0.6f, 0.4f},
        {500, 2, 22, 1, 0.8f, 0.6f},  // band 3: rows 0.6 to 0.8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        rig.Player().bombGauge = c.gauge;
        rig.Player().shotLevel = c.level;
        ExpectBar(rig.RenderCalls(), rig.App().gaugeBar, 4.7f, c.length, c.uEnd, {c.low, c.high, c.low, c.high});
    }
}

TEST_F(HudBars, TheBossBarIsDrawnOnlyAbove5450AndMeasuresTheStrengthAboveTheThreshold) {
    struct Case {
        int32_t frameCounter;
        int32_t strength;
        bool drawn;
        float length, uEnd;
    };
    const Case cases[] = {
        {5450, 185000, false, 0, 0},    {5451, 185000, true, 11, 0.5f},
        {5451, 165000, true, 0, 0},  // exactly at the threshold: length 0
        {6000, 225000, true, 33, 1.5f}, {-4, 185000, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameCounter);
        rig.NewGame();
        rig.App().SetFrameCounter(c.frameCounter);
        GameContext().bossStrength = c.strength;
        const auto calls = rig.RenderCalls();
        if (!c.drawn) {
            EXPECT_TRUE(BarDraws(calls, rig.App().bossBar).empty());
            continue;
        }
        // Band 4, its origin corners taking the rows in the opposite order to the far corners.
        ExpectBar(calls, rig.App().bossBar, 4.2f, c.length, c.uEnd, {1.0f, 0.8f, 0.8f, 1.0f});
    }
}

}  // namespace
}  // namespace rendertest
