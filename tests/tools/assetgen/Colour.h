// Colour as a viewer sees it: sRGB to linear light, relative luminance and contrast (as for
// text on a screen), CIE L*a*b*, hue, and the three colour-vision deficiencies simulated with
// the matrices of Machado, Oliveira and Fernandes (2009) at full severity.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen_test {

struct Colour {
    double r = 0, g = 0, b = 0;  // sRGB, 0..1
};

// The straight piece near black meets the power curve at 0.04045, which maps to about 0.00313, the
// threshold ToSrgb uses. An sRGB value of 0.5 is only about 0.214 in linear light.
inline double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline double ToSrgb(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

inline double Luminance(Colour c) { return 0.2126 * ToLinear(c.r) + 0.7152 * ToLinear(c.g) + 0.0722 * ToLinear(c.b); }

// The order of the arguments does not matter. The 0.05 keeps black from dividing by zero: white on
// black gives 1.05 / 0.05 = 21.
inline double Contrast(Colour a, Colour b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

inline Colour Simulate(Colour c, Vision v) {
    using M = std::array<std::array<double, 3>, 3>;
    // Each row makes one output channel and sums to 1 within rounding, in all three matrices, so
    // greys stay grey.
    static const M kProtan = {
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    static const M kDeutan = {
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    static const M kTritan = {
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    if (v == Vision::Normal) return c;
    const M& m = v == Vision::Protanopia ? kProtan : v == Vision::Deuteranopia ? kDeutan : kTritan;
    // The matrices apply to linear light, not to sRGB values. Results can leave 0..1, as pure red
    // under kProtan gives blue -0.003882, and ToSrgb clamps them.
    const double l[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    double o[3];
    for (int i = 0; i < 3; ++i) o[i] = m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2];
    return {ToSrgb(o[0]), ToSrgb(o[1]), ToSrgb(o[2])};
}

struct Lab {
    double l = 0, a = 0, b = 0;
};

inline Lab ToLab(Colour c) {
    const double r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    // Dividing by the white point brings white to about 1 on each axis, so it becomes L 100 with a
    // and b near 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Plain straight-line distance in L*a*b*; black to white is about 100.
inline double DeltaE(Colour a, Colour b) {
    Lab p = ToLab(a), q = ToLab(b);
    return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

// Hue angle in degrees (0 red, 120 green, 240 blue).
inline double Hue(Colour c) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    // Greys have no hue and return 0, the same as red, so callers must leave them out themselves.
    if (d <= 0) return 0;
    // Adding 6 keeps reds that lean to blue positive: (1, 0, 0.5) gives 5.5, or 330 degrees.
    double h = mx == c.r ? std::fmod((c.g - c.b) / d + 6, 6) : mx == c.g ? (c.b - c.r) / d + 2 : (c.r - c.g) / d + 4;
    return h * 60;
}

inline double HueDistance(Colour a, Colour b) {
    // Takes the short way round the circle: 350 and 10 are 20 apart, not 340.
    double d = std::fabs(Hue(a) - Hue(b));
    return std::min(d, 360 - d);
}

}  // namespace assetgen_test
