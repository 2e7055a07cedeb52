// The capsules and the bomb animation: spawning every 500 drawn frames, their drift, pick-up and
// caps, and the three phases of the animation.

#include "GameRig.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Random.h"

namespace rendertest {
namespace {

// Positions (world translation rows) of the draws that used the entity's buffers.
std::vector<gfx::Vector3> PlacesOf(const std::vector<gfx::DeviceCall>& calls,
                                   const std::set<gfx::VertexBuffer*>& buffers) {
    std::vector<gfx::Vector3> places;
    for (const Draw& d : DrawsOf(calls))
        if (d.indexed && buffers.count(d.state->stream0))
            places.push_back({d.state->world.m[3][0], d.state->world.m[3][1], d.state->world.m[3][2]});
    return places;
}

// Where the entity was drawn in one frame: only its first draw (a model may have several).
std::optional<gfx::Vector3> PlaceIn(const std::vector<gfx::DeviceCall>& calls,
                                    const std::set<gfx::VertexBuffer*>& buffers) {
    const auto places = PlacesOf(calls, buffers);
    if (places.empty()) return std::nullopt;
    return places.front();
}

// A capsule placed so that, after this frame's drift of 0.25, it lies at (dx, dz) from the ship.
void PlaceCapsule(CShotEntity& capsule, CPlayer& ship, float dx, float dz) {
    capsule.alive = 1;
    capsule.phase = 100;
    gfx::MatrixTranslation(&capsule.transform, ship.X() + dx, 0, ship.Z() + dz + 0.25f);
}

class Items : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The ship out of every capsule's way.
        rig.Player().Z() = 40;
    }

    // Puts the ship at z = -10 with the capsule on it and draws one frame.
    void PickUp(CShotEntity& capsule) {
        rig.Player().Z() = -10;
        PlaceCapsule(capsule, rig.Player(), 0, 0);
        rig.DrawFrame();
    }
};

TEST_F(Items, EachCapsuleFirstAppearsInThe500thDrawnFrameAndIsDrawn145TimesDownToZMinus18_25) {
    CShotEntity* capsules[] = {&rig.App().lifeCapsule, &rig.App().gaugeCapsule};
    const std::set<gfx::VertexBuffer*> buffers[] = {rig.BuffersOf(*capsules[0]), rig.BuffersOf(*capsules[1])};
    ASSERT_FALSE(buffers[0].empty());
    ASSERT_FALSE(buffers[1].empty());
    // The shots' sparks draw random numbers while they are drawn: without the ship, the
    // capsules make the only draws of the pass.
    rig.Player().alive = 0;

    // The game's first frame was drawn by the start; frames 2 to 499 show no capsule.
    for (int frame = 2; frame < 500; ++frame) {
        const auto calls = rig.RenderCalls();
        rig.Step();
        ASSERT_FALSE(PlaceIn(calls, buffers[0]) || PlaceIn(calls, buffers[1])) << frame;
    }
    // Two draws decide the x positions, the life capsule's first.
    CRandomGenerator random = SharedRandom();
    const float xs[2] = {static_cast<float>(random.Rand() % 27 - 13), static_cast<float>(random.Rand() % 27 - 13)};

    std::vector<gfx::Vector3> seen[2];
    for (int frame = 500; frame < 700; ++frame) {
        const auto calls = rig.RenderCalls();
        rig.Step();
        for (int k = 0; k < 2; ++k)
            if (auto at = PlaceIn(calls, buffers[k])) seen[k].push_back(*at);
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(seen[k].size(), 145u);
        EXPECT_FLOAT_EQ(seen[k].front().z, 17.75f);
        EXPECT_FLOAT_EQ(seen[k].back().z, -18.25f);
        for (const gfx::Vector3& at : seen[k]) {
            EXPECT_EQ(at.x, xs[k]);
            EXPECT_EQ(at.y, 0.0f);
        }
        EXPECT_FALSE(capsules[k]->alive);
        EXPECT_GE(xs[k], -13);
        EXPECT_LE(xs[k], 13);
    }
}

TEST_F(Items, CapsulesKeepSpawningInTheEnding) {
    rig.App().SetFrameCounter(-4);
    rig.App().lifeCapsule.phase = 498;
    rig.DrawFrame();
    EXPECT_FALSE(rig.App().lifeCapsule.alive);
    rig.DrawFrame();
    EXPECT_TRUE(rig.App().lifeCapsule.alive);
    EXPECT_EQ(rig.App().lifeCapsule.phase, 0);
}

TEST_F(Items, ALifeCapsuleGives25HitPointsUpTo500) {
    struct Case {
        int32_t before, after;
    };
    for (const Case& c : {Case{490, 500}, Case{400, 425}, Case{475, 500}, Case{500, 500}, Case{-10, 15}}) {
        SCOPED_TRACE(c.before);
        rig.Player().playerHitPoints = c.before;
        PickUp(rig.App().lifeCapsule);
        EXPECT_EQ(rig.Player().playerHitPoints, c.after);
        EXPECT_FALSE(rig.App().lifeCapsule.alive);
    }
}

TEST_F(Items, AGaugeCapsuleGives40AndCapsAt500OnlyAtTheTopLevel) {
    struct Case {
        int32_t level;
        float before, after;
    };
    for (const Case& c :
         {Case{2, 480, 500}, Case{1, 480, 520}, Case{0, 480, 520}, Case{2, 400, 440}, Case{2, 500, 500}}) {
        SCOPED_TRACE(c.level);
        rig.Player().shotLevel = c.level;
        rig.Player().bombGauge = c.before;
        PickUp(rig.App().gaugeCapsule);
        EXPECT_FLOAT_EQ(rig.Player().bombGauge, c.after);
        EXPECT_FALSE(rig.App().gaugeCapsule.alive);
    }
}

TEST_F(Items, PickUpNeedsTheStrictOverlapOfHalfSizes1_5By1_2) {
    struct Case {
        float dx, dz;
        bool picked;
    };
    const Case cases[] = {
        {1.49f, 0, true}, {1.5f, 0, false},  {-1.49f, 0, true}, {-1.5f, 0, false},
        {0, 1.15f, true}, {0, 1.25f, false}, {0, -1.15f, true}, {0, -1.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dz);
        rig.Player().X() = 2;
        rig.Player().Z() = -8;
        rig.Player().playerHitPoints = 100;
        PlaceCapsule(rig.App().lifeCapsule, rig.Player(), c.dx, c.dz);
        rig.DrawFrame();
        EXPECT_EQ(rig.Player().playerHitPoints, c.picked ? 125 : 100);
        EXPECT_EQ(rig.App().lifeCapsule.alive != 0, !c.picked);
    }
}

TEST_F(Items, AWreckedShipStillPicksUpACapsule) {
    rig.Player().alive = 0;
    rig.Player().playerHitPoints = 100;
    PickUp(rig.App().lifeCapsule);
    EXPECT_EQ(rig.Player().playerHitPoints, 125);
}

TEST_F(Items, TheBombAnimationSlidesHoldsAndPartsIn67Frames) {
    CGameApp& app = rig.App();
    const auto piece1 = rig.BuffersOf(app.bombPiece1);
    const auto piece2 = rig.BuffersOf(app.bombPiece2);
    const auto piece3 = rig.BuffersOf(app.bombPiece3);
    app.bombPiece1.alive = 1;

    std::vector<std::optional<gfx::Vector3>> p1, p2, p3;
    int frames = 0;
    for (; app.bombPiece1.alive && frames < 100; ++frames) {
        const auto calls = rig.RenderCalls();
        rig.Step();
        p1.push_back(PlaceIn(calls, piece1));
        p2.push_back(PlaceIn(calls, piece2));
        p3.push_back(PlaceIn(calls, piece3));
    }
    EXPECT_EQ(frames, 67);
    EXPECT_EQ(app.bombPiece1.curveT, 0.0f);

    // Slide: t = 0.6 k in frame k, piece 1 at (3, 9, 8 - t) while t < 10.
    ASSERT_TRUE(p1[0]);
    EXPECT_FLOAT_EQ(p1[0]->x, 3);
    EXPECT_FLOAT_EQ(p1[0]->y, 9);
    EXPECT_NEAR(p1[0]->z, 7.4f, 1e-5);
    float t = 0;
    for (int k = 0; k < frames; ++k) {
        SCOPED_TRACE(k);
        t += 0.6f;
        if (t < 10) {
            ASSERT_TRUE(p1[k]);
            EXPECT_NEAR(p1[k]->z, 8 - t, 1e-4);
            EXPECT_FALSE(p2[k] || p3[k]);
        } else if (t < 20) {
            ASSERT_TRUE(p1[k]);
            EXPECT_FLOAT_EQ(p1[k]->z, -2);  // held from the frame t first reaches 10
            EXPECT_FALSE(p2[k] || p3[k]);
        } else {
            EXPECT_FALSE(p1[k]);
            ASSERT_TRUE(p2[k] && p3[k]);
            EXPECT_NEAR(p2[k]->x, 23 - t, 1e-4);
            EXPECT_NEAR(p3[k]->x, t - 17, 1e-4);
            EXPECT_FLOAT_EQ(p2[k]->z, -2);
            EXPECT_FLOAT_EQ(p3[k]->y, 9);
        }
    }
    // Afterwards nothing of it is drawn.
    const auto calls = rig.RenderCalls();
    EXPECT_FALSE(PlaceIn(calls, piece1) || PlaceIn(calls, piece2) || PlaceIn(calls, piece3));
}

}  // namespace
}  // namespace rendertest
