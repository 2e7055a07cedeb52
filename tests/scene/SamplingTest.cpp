// Track sampling: wrapping by the last key's time, the index rules, the 0.5 rule of matrix
// keys, interpolation of scale and position, and rotation by slerp of negated quaternions.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graphics/MathUtil.h"
#include "scene/Animation.h"

namespace {

// Compares element by element with a tolerance, because interpolation and trigonometry do not give
// exact values. A failure names the row and column.
void ExpectMatrixNear(const gfx::Matrix& actual, const gfx::Matrix& expected, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << r << "," << c;
}

gfx::Matrix TranslationMatrix(float x, float y, float z) {
    gfx::Matrix m;
    gfx::MatrixTranslation(&m, x, y, z);
    return m;
}

// One row of the table: the keys of a track, the time to sample and the position that must come
// out. The text in what is printed when the row fails.
struct PositionCase {
    const char* what;
    std::vector<VectorKey> keys;
    float t;
    gfx::Vector3 expected;
};

TEST(TrackSampling, PositionKeysWrapAndInterpolate) {
    // A key is written as time, x, y, z.
    const std::vector<VectorKey> two = {{0, 0, 0, 0}, {100, 10, 20, 30}};
    const std::vector<VectorKey> three = {{0, 0, 0, 0}, {40, 4, 0, 0}, {100, 10, 0, 0}};
    const std::vector<VectorKey> late = {{20, 1, 1, 1}, {60, 5, 1, 1}};
    // Time 150 wraps to 150 - 100 = 50, halfway to (10, 20, 30), which gives (5, 10, 15). Negative
    // times are not wrapped into the track; they hold the first key, even at -130. In late, time
    // 40 lies (40 - 20) / (60 - 20) = 0.5 of the way, so x is 1 + 0.5 * 4 = 3. A single key at
    // time 0 leaves no period to wrap by and must still give its value.
    const PositionCase cases[] = {
        {"past the last key wraps: 150 samples as 50", two, 150.0f, {5, 10, 15}},
        {"between keys", two, 25.0f, {2.5f, 5, 7.5f}},
        {"the last key's time wraps to the first key", two, 100.0f, {0, 0, 0}},
        {"twice the last key's time", two, 200.0f, {0, 0, 0}},
        {"a key's own time gives that key", three, 40.0f, {4, 0, 0}},
        {"the first key's time", three, 0.0f, {0, 0, 0}},
        {"a negative time gives the first key", two, -30.0f, {0, 0, 0}},
        {"a negative time past the last key", two, -130.0f, {0, 0, 0}},
        {"before a first key later than 0", late, 10.0f, {1, 1, 1}},
        {"after the first key later than 0", late, 40.0f, {3, 1, 1}},
        {"a single key at time 0", {{0, 7, 8, 9}}, 55.0f, {7, 8, 9}},
        {"a single key later than 0", {{30, 7, 8, 9}}, 45.0f, {7, 8, 9}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAnimation track;
        track.positionKeys = c.keys;
        track.positionKeyCount = static_cast<uint32_t>(c.keys.size());
        ExpectMatrixNear(track.PositionKey(c.t), TranslationMatrix(c.expected.x, c.expected.y, c.expected.z));
    }
}

TEST(TrackSampling, ScaleKeysInterpolateEachComponent) {
    CAnimation track;
    track.scaleKeys = {{0, 1, 1, 1}, {10, 3, 2, 0}};
    track.scaleKeyCount = 2;
    gfx::Matrix expected;
    gfx::MatrixScaling(&expected, 2.5f, 1.75f, 0.25f);
    ExpectMatrixNear(track.ScaleKey(7.5f), expected);
}

TEST(TrackSampling, MatrixKeysSwitchAboveOneHalf) {
    CAnimation track;
    track.matrixKeys = {
        {0, TranslationMatrix(1, 0, 0)}, {10, TranslationMatrix(2, 0, 0)}, {20, TranslationMatrix(3, 0, 0)}};
    track.matrixKeyCount = 3;
    // Exactly one half still belongs to the earlier key: 5.0 gives key 1 and 5.5 gives key 2. Time
    // 20 wraps to 0, so 25.5 samples as 5.5. The last key is therefore seen only from just after
    // 15 until just before 20.
    const struct {
        float t;
        float x;
    } cases[] = {
        {4.0f, 1},  {5.0f, 1},  {5.5f, 2},  {10.0f, 2}, {14.0f, 2}, {15.0f, 2},
        {15.5f, 3}, {20.0f, 1}, {25.0f, 1}, {25.5f, 2}, {-3.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // The x translation tells the three keys apart. It is compared exactly because matrix keys
        // are picked whole and never blended; a blend would give values such as 1.55.
        EXPECT_EQ(track.MatrixKey(c.t).m[3][0], c.x);
    }
}

TEST(TrackSampling, RotationSlerpsTheNegatedQuaternions) {
    // Stored x, y, z, w: identity, then a quarter turn about z.
    const float s = std::sqrt(0.5f);
    CAnimation track;
    // A key is written as time, x, y, z, w. The half angle of a quarter turn is 45 degrees, whose
    // sine and cosine are both s.
    track.rotationKeys = {{0, 0, 0, 0, 1}, {10, 0, 0, s, s}};
    track.rotationKeyCount = 2;
    // With the vector parts negated the turn runs the other way: halfway is -45 degrees.
    gfx::Matrix expected;
    ExpectMatrixNear(track.RotationKey(5.0f), *gfx::MatrixRotationZ(&expected, -0.7853982f));
    // At a key's own time the key itself.
    ExpectMatrixNear(track.RotationKey(0.0f), gfx::Matrix{});
    track.rotationKeys.push_back({20, 0, 0, 0, 1});
    // The stored turn of +90 degrees comes out as -90 degrees at the key itself, so the negation
    // applies to keys as well as to the values between them.
    ExpectMatrixNear(track.RotationKey(10.0f), *gfx::MatrixRotationZ(&expected, -1.5707964f));
}

// A default gfx::Matrix is the identity. Kinds without keys must give it so that they drop out
// when the sampled matrices are multiplied.
TEST(TrackSampling, KindsWithoutKeysGiveIdentity) {
    const CAnimation track;
    EXPECT_EQ(track.MatrixKey(3), gfx::Matrix{});
    EXPECT_EQ(track.ScaleKey(3), gfx::Matrix{});
    EXPECT_EQ(track.PositionKey(3), gfx::Matrix{});
    EXPECT_EQ(track.RotationKey(3), gfx::Matrix{});
}

}  // namespace
