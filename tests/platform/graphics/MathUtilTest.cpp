/*
 * Compares the matrix, vector and quaternion helpers with values worked out by hand or by a second
 * route through the same helpers. Most results are checked by pushing a point through the matrix,
 * which pins down the conventions: row vectors, translation in the fourth row, a left-handed view
 * looking along +z and depth running from 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/MathUtil.h"

namespace gfx {
namespace {

// The array reference makes the compiler insist on 4 by 4 values. Failures name the element by row
// and column from 1, so i = 3, j = 1 prints as 42.
void ExpectMatrixNear(const Matrix& actual, const float (&expected)[4][4], float tol = 1e-5f) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.m[i][j], expected[i][j], tol) << "element " << i + 1 << j + 1;
    }
}

// Vec3TransformCoord divides by the resulting w, which the projection test relies on.
Vector3 Transform(const Vector3& v, const Matrix& m) {
    Vector3 out;
    Vec3TransformCoord(&out, &v, &m);
    return out;
}

TEST(MathUtil, LookAtMatchesPlayCamera) {
    // The up vector is neither of unit length nor at right angles to the view direction (0, -30,
    // 5), so the function has to straighten it itself.
    const Vector3 eye{0, 30, -6.5f}, at{0, 0, -1.5f}, up{0, 0.8f, 0.2f};
    Matrix m;
    EXPECT_EQ(MatrixLookAtLH(&m, &eye, &at, &up), &m);
    const float expected[4][4] = {
        {1, 0, 0, 0}, {0, 0.1643990f, -0.9863939f, 0}, {0, 0.9863939f, 0.1643990f, 0}, {0, 1.4795909f, 30.6604111f, 1}};
    ExpectMatrixNear(m, expected, 2e-5f);
    // The target lies straight ahead on the view's +z axis.
    const Vector3 t = Transform(at, m);
    EXPECT_NEAR(t.x, 0, 1e-5f);
    EXPECT_NEAR(t.y, 0, 1e-4f);
    // The value is the distance from eye to target, the square root of 30 * 30 + 5 * 5, about
    // 30.41.
    EXPECT_GT(t.z, 0);
}

TEST(MathUtil, PerspectiveFovLH) {
    Matrix m;
    // The angle is 45 degrees and vertical: the y scale is 1 / tan(22.5 degrees) = 2.4142, and the
    // x scale is that divided by the aspect 4/3, 1.8107.
    MatrixPerspectiveFovLH(&m, 0.7853982f, 480.0f / 360.0f, 1.0f, 100.0f);
    const float expected[4][4] = {
        {1.8106601f, 0, 0, 0}, {0, 2.4142135f, 0, 0}, {0, 0, 100.0f / 99.0f, 1}, {0, 0, -100.0f / 99.0f, 0}};
    ExpectMatrixNear(m, expected);
    // Near and far planes land on depth 0 and 1 after the divide.
    for (const auto& [z, depth] : {std::pair{1.0f, 0.0f}, std::pair{100.0f, 1.0f}}) {
        // For z = 100 the matrix gives (100 * 100 - 100) / 99 = 100 with w = 100, hence depth 1.
        const Vector3 p = Transform({0, 0, z}, m);
        EXPECT_NEAR(p.z, depth, 1e-5f);
    }
}

TEST(MathUtil, RotationsAndTranslationTable) {
    struct Case {
        const char* name;
        Matrix m;
        Vector3 in, out;
    };
    Matrix rx, ry, rz, t, s;
    MatrixRotationX(&rx, 1.5707964f);
    MatrixRotationY(&ry, 1.5707964f);
    MatrixRotationZ(&rz, 1.5707964f);
    MatrixTranslation(&t, 1, 2, 3);
    MatrixScaling(&s, 2, 3, 4);
    // The quarter turns fix the sense of rotation: x takes +y to +z, y takes +z to +x, and z takes
    // +x to +y.
    const Case cases[] = {
        {"rotation x", rx, {0, 1, 0}, {0, 0, 1}}, {"rotation y", ry, {0, 0, 1}, {1, 0, 0}},
        {"rotation z", rz, {1, 0, 0}, {0, 1, 0}}, {"translation", t, {1, 1, 1}, {2, 3, 4}},
        {"scaling", s, {1, 1, 1}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        const Vector3 r = Transform(c.in, c.m);
        EXPECT_NEAR(r.x, c.out.x, 1e-6f) << c.name;
        EXPECT_NEAR(r.y, c.out.y, 1e-6f) << c.name;
        EXPECT_NEAR(r.z, c.out.z, 1e-6f) << c.name;
    }
}

TEST(MathUtil, MultiplyAppliesLeftFirstAndMayAlias) {
    Matrix t, r;
    MatrixTranslation(&t, 1, 0, 0);
    MatrixRotationZ(&r, 1.5707964f);
    Matrix m;
    MatrixMultiply(&m, &t, &r);  // translate, then rotate
    // The origin moves to (1, 0, 0) and then turns to (0, 1, 0). In the opposite order it would
    // end at (1, 0, 0).
    Vector3 p = Transform({0, 0, 0}, m);
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    // Writing straight into the output would overwrite elements of t that later sums still need.
    MatrixMultiply(&t, &t, &r);  // output aliasing the first input
    EXPECT_EQ(t, m);
    Matrix tt;
    MatrixTranspose(&tt, &m);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(tt.m[i][j], m.m[j][i]);
    }
}

TEST(MathUtil, QuaternionMatrixMatchesAxisRotations) {
    for (float angle : {0.3f, 1.2f, -2.5f}) {
        // A unit quaternion holds the sine and cosine of half the rotation angle.
        const float s = std::sin(angle / 2), c = std::cos(angle / 2);
        struct Axis {
            Quaternion q;
            Matrix (*rot)(float);
        };
        const Axis axes[] = {
            {{s, 0, 0, c},
             [](float a) {
                 Matrix m;
                 MatrixRotationX(&m, a);
                 return m;
             }},
            {{0, s, 0, c},
             [](float a) {
                 Matrix m;
                 MatrixRotationY(&m, a);
                 return m;
             }},
            {{0, 0, s, c},
             [](float a) {
                 Matrix m;
                 MatrixRotationZ(&m, a);
                 return m;
             }},
        };
        for (const Axis& axis : axes) {
            Matrix fromQ;
            MatrixRotationQuaternion(&fromQ, &axis.q);
            const Matrix expected = axis.rot(angle);
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) EXPECT_NEAR(fromQ.m[i][j], expected.m[i][j], 1e-6f) << angle;
            }
        }
    }
}

TEST(MathUtil, SlerpHalfwayShortestArcAndNearlyEqual) {
    const Quaternion id{0, 0, 0, 1};
    // Half of 90 degrees is 0.7853982, so the halfway rotation of 45 degrees has a half angle of
    // 0.3926991.
    const Quaternion z90{0, 0, std::sin(0.7853982f), std::cos(0.7853982f)};
    Quaternion out;
    EXPECT_EQ(QuaternionSlerp(&out, &id, &z90, 0.5f), &out);
    EXPECT_NEAR(out.z, std::sin(0.3926991f), 1e-6f);
    EXPECT_NEAR(out.w, std::cos(0.3926991f), 1e-6f);

    // The same rotation with the opposite sign takes the same (short) way.
    const Quaternion negated{-z90.x, -z90.y, -z90.z, -z90.w};
    Quaternion viaNegated;
    // The dot product with id is negative here, so one input's sign must be flipped before
    // blending.
    QuaternionSlerp(&viaNegated, &id, &negated, 0.5f);
    EXPECT_NEAR(viaNegated.z, out.z, 1e-6f);
    EXPECT_NEAR(viaNegated.w, out.w, 1e-6f);

    // Nearly equal: a straight blend, no division by a vanishing sine.
    const Quaternion a{0, 0, 0.000001f, 1}, b{0, 0, 0.000002f, 1};
    QuaternionSlerp(&out, &a, &b, 0.25f);
    EXPECT_FALSE(std::isnan(out.w));
    // A quarter of the way from 0.000001 to 0.000002 is 0.00000125; the tolerance is far below the
    // inputs, or any small result would pass.
    EXPECT_NEAR(out.z, 0.00000125f, 1e-9f);

    QuaternionSlerp(&out, &id, &z90, 1.0f);
    EXPECT_NEAR(out.z, z90.z, 1e-6f);
}

TEST(MathUtil, NormalizeAndZeroVector) {
    const Vector3 v{3, 0, 4};
    Vector3 n;
    Vec3Normalize(&n, &v);
    EXPECT_NEAR(n.x, 0.6f, 1e-7f);
    EXPECT_NEAR(n.z, 0.8f, 1e-7f);
    const Vector3 zero{};
    // n still holds (0.6, 0, 0.8), so the zeros must be written by this call, without dividing by
    // the zero length.
    Vec3Normalize(&n, &zero);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, 0);
}

}  // namespace
}  // namespace gfx
