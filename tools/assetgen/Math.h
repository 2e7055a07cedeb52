// Small vector and matrix helpers for building content. Matrices use row vectors
// (p' = p * M, translation in the fourth row), the convention the game's files use.
#pragma once

#include <array>
#include <cmath>

namespace assetgen {

inline constexpr float kPi = 3.14159265358979f;

struct V3 {
    float x = 0, y = 0, z = 0;
};

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(float s, V3 a) { return a * s; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalize(V3 a) {
    float l = Length(a);
    return l > 1e-12f ? a * (1.0f / l) : V3{0, 1, 0};
}
inline V3 Lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }

// 4x4 matrix, m[row][col], row-vector convention.
struct M4 {
    std::array<std::array<float, 4>, 4> m{};

    static M4 Identity() {
        M4 r;
        for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
        return r;
    }
    static M4 Translation(float x, float y, float z) {
        M4 r = Identity();
        r.m[3][0] = x;
        r.m[3][1] = y;
        r.m[3][2] = z;
        return r;
    }
    static M4 Translation(V3 v) { return Translation(v.x, v.y, v.z); }
    static M4 Scaling(float x, float y, float z) {
        M4 r = Identity();
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    // Rotations as the old utility library builds them (left-handed, row vectors): a turn by `a`
    // in the plane of axes i and j, with +sin at [i][j].
    static M4 Rotation(int i, int j, float a) {
        M4 r = Identity();
        float c = std::cos(a), s = std::sin(a);
        r.m[i][i] = c;
        r.m[i][j] = s;
        r.m[j][i] = -s;
        r.m[j][j] = c;
        return r;
    }
    static M4 RotationX(float a) { return Rotation(1, 2, a); }
    static M4 RotationY(float a) { return Rotation(2, 0, a); }
    static M4 RotationZ(float a) { return Rotation(0, 1, a); }
};

inline M4 operator*(const M4& a, const M4& b) {
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

inline V3 TransformPoint(V3 p, const M4& a) {
    return {p.x * a.m[0][0] + p.y * a.m[1][0] + p.z * a.m[2][0] + a.m[3][0],
            p.x * a.m[0][1] + p.y * a.m[1][1] + p.z * a.m[2][1] + a.m[3][1],
            p.x * a.m[0][2] + p.y * a.m[1][2] + p.z * a.m[2][2] + a.m[3][2]};
}

inline V3 TransformVector(V3 p, const M4& a) {
    return {p.x * a.m[0][0] + p.y * a.m[1][0] + p.z * a.m[2][0], p.x * a.m[0][1] + p.y * a.m[1][1] + p.z * a.m[2][1],
            p.x * a.m[0][2] + p.y * a.m[1][2] + p.z * a.m[2][2]};
}

inline float Determinant3(const M4& a) {
    return a.m[0][0] * (a.m[1][1] * a.m[2][2] - a.m[1][2] * a.m[2][1]) -
           a.m[0][1] * (a.m[1][0] * a.m[2][2] - a.m[1][2] * a.m[2][0]) +
           a.m[0][2] * (a.m[1][0] * a.m[2][1] - a.m[1][1] * a.m[2][0]);
}

// Normals go through the inverse transpose; for the rotations, mirrors and scalings used
// here the cofactor matrix of the 3x3 part does that up to a positive factor.
inline V3 TransformNormal(V3 n, const M4& a) {
    const auto& m = a.m;
    V3 c0{m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
          m[1][0] * m[2][1] - m[1][1] * m[2][0]};
    V3 c1{m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
          m[0][1] * m[2][0] - m[0][0] * m[2][1]};
    V3 c2{m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
          m[0][0] * m[1][1] - m[0][1] * m[1][0]};
    V3 r = c0 * n.x + c1 * n.y + c2 * n.z;
    if (Determinant3(a) < 0) r = -r;
    return Normalize(r);
}

}  // namespace assetgen
