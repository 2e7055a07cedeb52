/*
 * Matrix, quaternion and vector helpers for row vectors, where a point is multiplied from the left
 * and translation sits in the last row. Functions write to *out and return it, so calls can be
 * nested. Inputs are read in full before *out is written, so an output may also be an input. A
 * default-constructed Matrix is the identity, and the builders rely on this by setting only the
 * elements that differ.
 */
#include "platform/graphics/MathUtil.h"

#include <cmath>

namespace gfx {

namespace {

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

Matrix* MatrixIdentity(Matrix* out) {
    *out = Matrix{};
    return out;
}

// The left factor acts first. Scaling by 2 times translation by 3 takes x = 1 to 5; the reverse
// order gives 8.
Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    // Writing straight to *out would corrupt elements still to be read when out is a or b.
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] =
                a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
        }
    }
    *out = r;
    return out;
}

Matrix* MatrixTranslation(Matrix* out, float x, float y, float z) {
    *out = Matrix{};
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz) {
    *out = Matrix{};
    out->m[0][0] = sx;
    out->m[1][1] = sy;
    out->m[2][2] = sz;
    return out;
}

namespace {

// A rotation by `angle` in the plane of axes `a` and `b`, turning `a` towards `b`
// (X: y to z, Y: z to x, Z: x to y).
Matrix* PlaneRotation(Matrix* out, float angle, int a, int b) {
    // For Z by 90 degrees, a = 0 and b = 1 make row 0 equal (0, 1, 0), so the x axis lands on y.
    const float c = std::cos(angle), s = std::sin(angle);
    *out = Matrix{};
    out->m[a][a] = c;
    out->m[a][b] = s;
    out->m[b][a] = -s;
    out->m[b][b] = c;
    return out;
}

}  // namespace

Matrix* MatrixRotationX(Matrix* out, float angle) { return PlaneRotation(out, angle, 1, 2); }

// The axes are 2, 0 and not 0, 2 to keep the cyclic order; swapping them would reverse the turn.
Matrix* MatrixRotationY(Matrix* out, float angle) { return PlaneRotation(out, angle, 2, 0); }

Matrix* MatrixRotationZ(Matrix* out, float angle) { return PlaneRotation(out, angle, 0, 1); }

// Expects a unit quaternion, as nothing here divides by its length. With z = w = sqrt(0.5),
// m[0][0] is 0 and m[0][1] is 1, matching MatrixRotationZ by 90 degrees.
Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = Matrix{};
    out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[0][1] = 2.0f * (x * y + z * w);
    out->m[0][2] = 2.0f * (x * z - y * w);
    out->m[1][0] = 2.0f * (x * y - z * w);
    out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    out->m[1][2] = 2.0f * (y * z + x * w);
    out->m[2][0] = 2.0f * (x * z + y * w);
    out->m[2][1] = 2.0f * (y * z - x * w);
    out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

Matrix* MatrixTranspose(Matrix* out, const Matrix* m) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    }
    *out = r;
    return out;
}

// The axes become columns, which inverts the camera's rotation. If eye equals at, or up is
// parallel to the view direction, Vec3Normalize yields zero axes, so the matrix is degenerate but
// free of divisions by zero.
Matrix* MatrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up) {
    Vector3 zaxis = Sub(*at, *eye);
    Vec3Normalize(&zaxis, &zaxis);
    Vector3 xaxis = Cross(*up, zaxis);
    Vec3Normalize(&xaxis, &xaxis);
    // Needs no normalising: it is the cross product of two perpendicular unit vectors.
    const Vector3 yaxis = Cross(zaxis, xaxis);
    *out = Matrix{};
    out->m[0][0] = xaxis.x;
    out->m[0][1] = yaxis.x;
    out->m[0][2] = zaxis.x;
    out->m[1][0] = xaxis.y;
    out->m[1][1] = yaxis.y;
    out->m[1][2] = zaxis.y;
    out->m[2][0] = xaxis.z;
    out->m[2][1] = yaxis.z;
    out->m[2][2] = zaxis.z;
    // These terms move the eye to the origin of view space.
    out->m[3][0] = -Dot(xaxis, *eye);
    out->m[3][1] = -Dot(yaxis, *eye);
    out->m[3][2] = -Dot(zaxis, *eye);
    return out;
}

// Maps view depth to 0..1 after the divide by w. With zNear = 1 and zFar = 101, z = 1 gives 0 and
// z = 101 gives 101 / 101 = 1. The two planes must differ and aspect must not be 0.
Matrix* MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    *out = Matrix{};
    out->m[0][0] = xScale;
    out->m[1][1] = yScale;
    out->m[2][2] = zFar / (zFar - zNear);
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
    // Clears the identity's 1 so that w is exactly the view-space z.
    out->m[3][3] = 0.0f;
    return out;
}

Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* a, const Quaternion* b, float t) {
    float dot = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1.0f;
    if (dot < 0.0f) {  // take the shorter arc
        dot = -dot;
        sign = -1.0f;
    }
    float s0, s1;
    // The threshold keeps sinTheta away from zero and acos away from arguments that rounding
    // pushed above 1.
    if (1.0f - dot > 1e-5f) {
        const float theta = std::acos(dot);
        const float sinTheta = std::sin(theta);
        s0 = std::sin((1.0f - t) * theta) / sinTheta;
        s1 = std::sin(t * theta) / sinTheta;
    } else {  // nearly equal: the arc is a straight line
        s0 = 1.0f - t;
        s1 = t;
    }
    // A quaternion and its negative are the same rotation, so flipping b's weight changes the
    // path, not the end point: at t = 1 the result is -b.
    s1 *= sign;
    const Quaternion r{s0 * a->x + s1 * b->x, s0 * a->y + s1 * b->y, s0 * a->z + s1 * b->z, s0 * a->w + s1 * b->w};
    *out = r;
    return out;
}

Vector3* Vec3Normalize(Vector3* out, const Vector3* v) {
    const float len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // A zero vector has no direction and stays zero, where dividing would give NaN.
    if (len == 0.0f) {
        *out = Vector3{};
        return out;
    }
    const Vector3 r{v->x / len, v->y / len, v->z / len};
    *out = r;
    return out;
}

Vector3* Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m) {
    const float x = v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0] + m->m[3][0];
    const float y = v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1] + m->m[3][1];
    const float z = v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2] + m->m[3][2];
    const float w = v->x * m->m[0][3] + v->y * m->m[1][3] + v->z * m->m[2][3] + m->m[3][3];
    // With w = 0 the result is the origin instead of infinities; for a matrix whose last column is
    // 0, 0, 0, 1 the factor is 1.
    const float inv = (w != 0.0f) ? 1.0f / w : 0.0f;
    *out = Vector3{x * inv, y * inv, z * inv};
    return out;
}

}  // namespace gfx
