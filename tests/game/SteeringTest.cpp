// The ship's steering, frame by frame: steps, limits held in double precision, the speed limit,
// the decay's remainder and the strict field edges.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "game/Steering.h"
#include "platform/window/KeyState.h"
#include "scene/Entity.h"

namespace {

struct Ship {
    CEntity ship;
    wnd::ScriptedKeySource keys;

    // Steers `frames` frames with the keys held; returns velocity x and z after each.
    std::vector<std::pair<float, float>> Steer(std::initializer_list<int> held, int frames) {
        for (int key : held) keys.SetHeld(key, true);
        std::vector<std::pair<float, float>> out;
        for (int i = 0; i < frames; ++i) {
            SteerShip(ship, keys);
            out.emplace_back(ship.velocityX, ship.velocityZ);
        }
        for (int key : held) keys.SetHeld(key, false);
        return out;
    }
};

// Velocities are printed as the trace prints them; two decimals are what the cases name.
float Rounded(float v) { return std::round(v * 100.0f) / 100.0f; }

TEST(SteeringTest, HoldingOnlyLeftReachesTheLimitInTheEighthFrameThenAlternates) {
    Ship run;
    const auto v = run.Steer({wnd::VK_LEFT}, 14);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(v[i].first, -0.05f * static_cast<float>(i + 1)) << "frame " << i + 1;
    // The eighth step goes to -0.45 and is scaled back to length 0.4.
    EXPECT_EQ(v[7].first, -0.4f);
    for (int i = 8; i < 14; ++i) EXPECT_EQ(Rounded(v[i].first), i % 2 == 0 ? -0.39f : -0.40f) << "frame " << i + 1;
    for (const auto& [vx, vz] : v) EXPECT_EQ(vz, 0.0f);
}

TEST(SteeringTest, HoldingOnlyUpPassesThreeTenthsThenCycles) {
    Ship run;
    const auto v = run.Steer({wnd::VK_UP}, 19);
    // 0.30 in single precision is still below the double 0.3, so the 11th frame steps once more.
    EXPECT_EQ(Rounded(v[9].second), 0.30f);
    EXPECT_LT(static_cast<double>(v[9].second), 0.3);
    EXPECT_EQ(Rounded(v[10].second), 0.33f);
    const float cycle[] = {0.32f, 0.31f, 0.30f, 0.29f};
    for (int i = 11; i < 19; ++i) EXPECT_EQ(Rounded(v[i].second), cycle[(i - 11) % 4]) << "frame " << i + 1;
}

TEST(SteeringTest, LeftAndUpSettleAtLengthFourTenthsInTheSeventhFrame) {
    Ship run;
    const auto v = run.Steer({wnd::VK_LEFT, wnd::VK_UP}, 12);
    EXPECT_NEAR(v[6].first, -0.343f, 0.0005f);
    EXPECT_NEAR(v[6].second, 0.206f, 0.0005f);
    EXPECT_NEAR(std::hypot(v[6].first, v[6].second), 0.4f, 1e-6f);
    for (int i = 7; i < 12; ++i) EXPECT_EQ(v[i], v[6]) << "frame " << i + 1;
}

TEST(SteeringTest, ReleasedKeysLeaveARemainderThatNeverReachesZero) {
    Ship run;
    run.Steer({wnd::VK_RIGHT, wnd::VK_DOWN}, 10);
    const auto v = run.Steer({}, 200);
    const auto [vx, vz] = v.back();
    EXPECT_GT(vx, 0.0f);
    EXPECT_LT(vx, 0.01f);
    EXPECT_LT(vz, 0.0f);
    EXPECT_GT(vz, -0.01f);
    EXPECT_EQ(v[198], v[199]);
}

TEST(SteeringTest, TheFirstKeyOfAnAxisWinsUnlessItIsAtItsLimit) {
    Ship both;
    both.ship.velocityX = 0;
    both.Steer({wnd::VK_LEFT, wnd::VK_RIGHT}, 1);
    EXPECT_FLOAT_EQ(both.ship.velocityX, -0.05f);

    // Left at its limit: right is read and steps the other way.
    Ship atLimit;
    atLimit.ship.velocityX = -0.4f;  // below the double -0.4
    atLimit.Steer({wnd::VK_LEFT, wnd::VK_RIGHT}, 1);
    EXPECT_FLOAT_EQ(atLimit.ship.velocityX, -0.35f);

    // Only left, at its limit: the decay acts on that frame.
    Ship decays;
    decays.ship.velocityX = -0.4f;
    decays.Steer({wnd::VK_LEFT}, 1);
    EXPECT_FLOAT_EQ(decays.ship.velocityX, -0.39f);
}

TEST(SteeringTest, APressSinceTheLastQueryCountsAsDownEvenWhenReleased) {
    Ship run;
    run.keys.SetHeld(wnd::VK_DOWN, true);
    run.keys.SetHeld(wnd::VK_DOWN, false);
    SteerShip(run.ship, run.keys);
    EXPECT_FLOAT_EQ(run.ship.velocityZ, -0.03f);
    SteerShip(run.ship, run.keys);  // the bit was read: now it decays
    EXPECT_FLOAT_EQ(run.ship.velocityZ, -0.02f);
}

TEST(SteeringTest, TheFieldEdgesAreStrict) {
    struct Case {
        float x, z, vx, vz;
        bool movesX, movesZ;
    };
    const Case cases[] = {
        {-13.8f, 0, -0.1f, 0, false, false},  // float -13.8 is not above the double -13.8
        {-13.7f, 0, -0.1f, 0, true, false},  {13.5f, 0, 0.1f, 0, false, false},  {13.4f, 0, 0.1f, 0, true, false},
        {13.5f, 0, -0.1f, 0, true, false},  // moving away from an edge is always allowed
        {0, -12.5f, 0, -0.1f, false, false}, {0, -12.4f, 0, -0.1f, false, true}, {0, 10.5f, 0, 0.1f, false, false},
        {0, 10.4f, 0, 0.1f, false, true},    {0, -12.5f, 0, 0.1f, false, true},
    };
    for (const Case& c : cases) {
        Ship run;
        run.ship.X() = c.x;
        run.ship.Z() = c.z;
        run.ship.velocityX = c.vx;
        run.ship.velocityZ = c.vz;
        // No key is held: the decay runs first, then the move by the decayed velocity.
        SteerShip(run.ship, run.keys);
        EXPECT_EQ(run.ship.X(), c.movesX ? c.x + run.ship.velocityX : c.x) << c.x << "," << c.z;
        EXPECT_EQ(run.ship.Z(), c.movesZ ? c.z + run.ship.velocityZ : c.z) << c.x << "," << c.z;
    }
}

}  // namespace
