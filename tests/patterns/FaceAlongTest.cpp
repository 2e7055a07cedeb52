#include <cmath>

#include "PatternFixture.h"
#include "patterns/FaceAlong.h"

namespace {

struct HeadingCase {
    float dx, dz;
    float theta;
};

// Hand-derived: the quadrant of (dx, dz) decides the branch; dx = 0 divides by 0.0001 and
// takes the positive branch; dx < 0 adds the 3.14 half-turn.
const HeadingCase kHeadings[] = {
    {1.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.78539819f},
    {1.0f, -1.0f, -0.78539819f + 6.28f},
    {0.0f, 1.0f, 1.5706963f},            // atan(1 / 0.0001)
    {0.0f, -1.0f, -1.5706963f + 6.28f},  // still the positive branch
    {0.0f, 0.0f, 0.0f},
    {-1.0f, 0.0f, 3.14f},
    {-1.0f, 1.0f, -0.78539819f + 3.14f},
    {-1.0f, -1.0f, 0.78539819f + 3.14f},
};

TEST(FaceAlongHeading, QuadrantsAndTheZeroDx) {
    for (const HeadingCase& c : kHeadings) {
        EXPECT_NEAR(FaceAlongHeading(c.dx, c.dz), c.theta, 2e-6) << c.dx << ", " << c.dz;
    }
}

TEST(FaceAlongHeading, HalfTurnIsAddedInDoublePrecision) {
    // atan(12.5) + 3.14 rounds differently when the sum is taken in single precision
    // (4.63096619).
    EXPECT_EQ(FaceAlongHeading(-4.0f, -50.0f), 4.63096666f);
}

TEST(FaceAlong, PointsLocalMinusZAlongTheDirectionAndClearsThePosition) {
    const float dirs[][2] = {{1, 0}, {0, 1}, {-3, 4}, {-1, -1}, {2, -5}, {0, -2}};
    for (const auto& d : dirs) {
        CDrivenEntity e;
        SetPosition(&e, 4.0f, -3.0f);
        FaceAlong(&e, d[0], d[1]);
        const float len = std::hypot(d[0], d[1]);
        // 1.57 and 3.14 are a little short of the exact angles: up to 0.004 of a radian.
        EXPECT_NEAR(-e.transform.m[2][0], d[0] / len, 5e-3);
        EXPECT_NEAR(-e.transform.m[2][2], d[1] / len, 5e-3);
        EXPECT_FLOAT_EQ(e.transform.m[1][1], 1.0f);
        EXPECT_EQ(e.X(), 0.0f);
        EXPECT_EQ(e.Y(), 0.0f);
        EXPECT_EQ(e.Z(), 0.0f);
        EXPECT_EQ(e.transform.m[3][3], 1.0f);
    }
}

}  // namespace
