// The game's pictures: sprite sparks and the explosion sheet (black is their transparent
// colour key), the star, the head-up bar bands, the title and loading pictures, and the icon.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Assets.h"
#include "PixelFont.h"

namespace assetgen {

namespace {

// Fixed-seed generator for scattered details; the same numbers on every run.
class Dice {
public:
    explicit Dice(uint32_t seed) : s_(seed) {}
    float Next() {
        s_ = s_ * 1664525u + 1013904223u;
        return static_cast<float>(s_ >> 8) / 16777216.0f;
    }

private:
    uint32_t s_;
};

void Rays(Image& img, float cx, float cy, int n, float len, float width, Rgb c, float phase = 0) {
    for (int k = 0; k < n; ++k) {
        float a = phase + static_cast<float>(k) * 2 * kPi / static_cast<float>(n);
        for (int i = 0; i < 12; ++i) {
            float t = static_cast<float>(i) / 12;
            img.Glow(cx + std::cos(a) * len * t, cy + std::sin(a) * len * t, width * (1 - t) + 0.8f, c * (1 - t), 1.5f);
        }
    }
}

Image MiniBomb() {
    Image img(32, 32);
    img.Glow(16, 16, 15, {1.0f, 0.75f, 0.25f}, 1.6f);
    img.Ring(16, 16, 11, 2.0f, {1.0f, 0.95f, 0.7f}, 0.9f);
    Rays(img, 16, 16, 4, 15, 2.5f, {1.0f, 0.9f, 0.5f}, kPi / 4);
    img.Glow(16, 16, 7, {1, 1, 1}, 1.2f);
    img.KeyDarkToBlack(0.08f);
    return img;
}

Image BombSpark() {
    Image img(64, 64);
    Dice dice(31337u);
    img.Glow(32, 32, 31, {1.0f, 0.45f, 0.1f}, 1.5f);
    // The shockwave: a bright ring with a softer one just inside it.
    img.Ring(32, 32, 25, 3.5f, {1.0f, 0.9f, 0.6f}, 1.0f);
    img.Ring(32, 32, 20, 2.0f, {1.0f, 0.6f, 0.2f}, 0.7f);
    Rays(img, 32, 32, 8, 30, 3, {1.0f, 0.8f, 0.4f}, 0.2f);
    for (int i = 0; i < 14; ++i) {
        float a = dice.Next() * 2 * kPi, d = 8 + dice.Next() * 20;
        img.Glow(32 + std::cos(a) * d, 32 + std::sin(a) * d, 2.5f, {1.0f, 0.95f, 0.7f}, 1.0f);
    }
    img.Glow(32, 32, 14, {1, 1, 0.9f}, 1.1f);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float d = static_cast<float>(std::min({x, y, 63 - x, 63 - y}));
            if (d < 3) img.At(x, y) = img.At(x, y) * (d / 3.0f);
        }
    img.KeyDarkToBlack(0.08f);
    return img;
}

// Sixteen frames, read row by row: a white flash with a shockwave ring running out to the
// cell's rim, a rolling fireball with flecks thrown out of it, then embers.
Image FlashSheet() {
    Image img(512, 512);
    Dice dice(20240611u);
    struct Spark {
        float angle, speed, size;
    };
    std::vector<Spark> sparks;
    for (int i = 0; i < 40; ++i)
        sparks.push_back({dice.Next() * 2 * kPi, 0.45f + dice.Next() * 0.55f, 1.5f + dice.Next() * 2.5f});
    std::vector<std::array<float, 3>> puffs;
    for (int i = 0; i < 11; ++i)
        puffs.push_back({dice.Next() * 2 * kPi, 0.2f + dice.Next() * 0.5f, 0.5f + dice.Next() * 0.5f});
    for (int k = 0; k < 16; ++k) {
        // Each frame is painted on its own cell so that nothing spills into its neighbours.
        Image cell(128, 128);
        float p = static_cast<float>(k) / 15.0f;
        const float cx = 64, cy = 64;
        float fade = 1 - p;
        float radius = 30 + 26 * std::sqrt(p);
        // Fireball of overlapping puffs, hot at first and red later.
        Rgb hot = Mix({1.0f, 0.97f, 0.8f}, {1.0f, 0.55f, 0.12f}, std::min(1.0f, p * 2.0f));
        Rgb col = Mix(hot, {0.75f, 0.12f, 0.03f}, std::max(0.0f, p * 1.6f - 0.6f));
        cell.Glow(cx, cy, radius * 1.15f, col * (1.1f * fade + 0.15f), 1.0f);
        for (const auto& pf : puffs) {
            float d = pf[1] * radius * 0.8f;
            cell.Glow(cx + std::cos(pf[0]) * d, cy + std::sin(pf[0]) * d, radius * 0.6f * pf[2] + 7,
                      col * (1.0f * fade), 1.4f);
        }
        // The shockwave outruns the fireball and thins as it goes.
        if (k < 10) {
            float q = static_cast<float>(k) / 9.0f;
            float ring = 18 + 40 * std::sqrt(q);
            cell.Ring(cx, cy, ring, 5.0f - 3.0f * q, Rgb{1, 0.95f, 0.8f} * (1.0f - q * 0.8f), 1.0f);
            cell.Ring(cx, cy, ring - 4, 3.0f, Rgb{1.0f, 0.6f, 0.25f} * (1.0f - q), 0.6f);
        }
        if (k < 5) cell.Glow(cx, cy, 40 - static_cast<float>(k) * 5, {1, 1, 1}, 1.0f);
        for (const Spark& s : sparks) {
            float d = (12 + 46 * p) * s.speed;
            float x = cx + std::cos(s.angle) * d, y = cy + std::sin(s.angle) * d;
            Rgb c = Rgb{1.0f, 0.85f, 0.45f} * (1.3f - p * 0.8f);
            // A fleck with a short streak behind it.
            cell.Line(x - std::cos(s.angle) * 5 * (1 - p), y - std::sin(s.angle) * 5 * (1 - p), x, y, 1.5f, c, 0.8f);
            cell.Glow(x, y, s.size * (1.2f - p * 0.6f) + 1.5f, c, 1.0f);
        }
        // Fade to the cell's rim.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                float d = static_cast<float>(std::min({x, y, 127 - x, 127 - y}));
                if (d < 5) cell.At(x, y) = cell.At(x, y) * (d / 5.0f);
            }
        img.Paste(cell, (k % 4) * 128, (k / 4) * 128);
    }
    img.KeyDarkToBlack(0.10f);
    return img;
}

// Stars are dim and blue, below every bullet in brightness and far from them in hue, also as
// a colour-blind player sees them.
Image Star() {
    Image img(32, 32);
    img.Glow(16, 16, 9, {0.10f, 0.13f, 0.27f}, 2.5f);
    Rays(img, 16, 16, 4, 13, 1.2f, {0.022f, 0.03f, 0.06f});
    img.Glow(16, 16, 3.5f, {0.10f, 0.13f, 0.27f}, 1.0f);
    return img;
}

// Five bands of 16 rows: life, gauge at levels 0, 1 and 2, boss strength. Each band is the
// same upside down (the boss bar reads its band in both directions) and has a dark rim. The
// three bars differ in lightness and pattern, not hue alone: life is light and segmented, the
// gauge mid-light with chevron stripes, the boss band dark with a light centre line.
Image BarBands() {
    Image img(256, 80);
    enum Pattern { kSegments, kChevrons, kPinstripe };
    struct Band {
        Rgb color;
        Pattern pattern;
    };
    const Band bands[5] = {{{0.40f, 1.0f, 0.46f}, kSegments},
                           {{0.38f, 0.60f, 0.95f}, kChevrons},
                           {{0.78f, 0.62f, 0.18f}, kChevrons},
                           {{0.95f, 0.53f, 0.23f}, kChevrons},
                           {{0.50f, 0.06f, 0.18f}, kPinstripe}};
    for (int b = 0; b < 5; ++b)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 256; ++x) {
                const Band& band = bands[b];
                float v = (static_cast<float>(y) + 0.5f) / 16.0f;
                float edge = std::fabs(v - 0.5f) * 2;  // 0 centre, 1 rim
                int fromRim = std::min(y, 15 - y);
                float shine = 1.0f - edge * edge * 0.35f;
                float along = 0.85f + 0.15f * static_cast<float>(x) / 255.0f;
                Rgb c = band.color * (shine * along);
                if (band.pattern == kSegments && x % 16 >= 14) c = c * 0.45f;
                if (band.pattern == kChevrons && (x + fromRim) % 12 < 4) c = c * 0.6f;
                if (band.pattern == kPinstripe) {
                    if (fromRim == 7) c = Mix(c, {1.0f, 0.7f, 0.75f}, 0.25f);
                    if (fromRim == 3) c = c * 0.5f;
                }
                if (fromRim == 0) c = band.color * 0.15f;
                img.At(x, b * 16 + y) = c;
            }
    return img;
}

// Big pixel-font words: blocks with a bright top, a dark outline and a glow behind.
void BigText(Image& img, const std::string& text, int cx, int top, int cell, Rgb hi, Rgb lo, Rgb glow) {
    int width = TextWidth(text) * cell;
    int left = cx - width / 2;
    int height = kGlyphH * cell;
    ForEachLitCell(text, left, top, cell, [&](int x0, int y0) {
        float x = static_cast<float>(x0) + static_cast<float>(cell) / 2;
        float y = static_cast<float>(y0) + static_cast<float>(cell) / 2;
        img.Glow(x, y, static_cast<float>(cell) * 2.2f, glow * 0.35f, 2.0f);
    });
    ForEachLitCell(text, left, top, cell, [&](int x0, int y0) {
        for (int y = y0 - 1; y <= y0 + cell; ++y)
            for (int x = x0 - 1; x <= x0 + cell; ++x)
                if (img.Inside(x, y)) img.At(x, y) = {0.02f, 0.02f, 0.06f};
    });
    ForEachLitCell(text, left, top, cell, [&](int x0, int y0) {
        for (int y = y0; y < y0 + cell - (cell > 3 ? 1 : 0); ++y)
            for (int x = x0; x < x0 + cell - (cell > 3 ? 1 : 0); ++x) {
                float t = static_cast<float>(y - top) / static_cast<float>(height);
                if (img.Inside(x, y)) img.At(x, y) = Mix(hi, lo, t);
            }
    });
}

void Starfield(Image& img, uint32_t seed, int count) {
    Dice dice(seed);
    for (int i = 0; i < count; ++i) {
        float x = dice.Next() * static_cast<float>(img.Width()), y = dice.Next() * static_cast<float>(img.Height());
        float b = 0.3f + dice.Next() * 0.7f;
        float r = 1.0f + dice.Next() * 1.8f;
        img.Glow(x, y, r, Rgb{0.7f, 0.8f, 1.0f} * b, 1.5f);
    }
}

// Two ribbons winding around each other across the picture, with rungs between them.
void Helix(Image& img, float y0, float amplitude, float x0, float x1, float turns, float width) {
    const int steps = 400;
    for (int i = 0; i < steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float x = x0 + (x1 - x0) * t;
        float a = t * turns * 2 * kPi;
        float ya = y0 + std::sin(a) * amplitude, yb = y0 - std::sin(a) * amplitude;
        float depthA = std::cos(a), depthB = -std::cos(a);
        if (i % 16 == 8) img.Line(x, ya, x, yb, 2.0f, {0.35f, 0.35f, 0.6f}, 0.8f);
        img.Disc(x, ya, width * (0.75f + 0.25f * depthA),
                 Mix({0.05f, 0.35f, 0.5f}, {0.3f, 0.95f, 1.0f}, 0.5f + 0.5f * depthA));
        img.Disc(x, yb, width * (0.75f + 0.25f * depthB),
                 Mix({0.4f, 0.05f, 0.3f}, {1.0f, 0.35f, 0.8f}, 0.5f + 0.5f * depthB));
    }
}

// Left-aligned small words with a one-pixel shadow, for the controls card.
void CardText(Image& img, const std::string& text, int left, int top, int cell, Rgb color) {
    ForEachLitCell(text, left, top, cell, [&](int x0, int y0) {
        img.FillRect(x0 + 1, y0 + 1, x0 + cell + 1, y0 + cell + 1, {0.01f, 0.01f, 0.03f});
        img.FillRect(x0, y0, x0 + cell, y0 + cell, color);
    });
}

// The title quad shows the screen's centre at this column of the picture and the picture's
// left edge at the screen's left third, so everything is laid out around this column and
// fades out before the picture's right edge and the same distance to the left of it.
constexpr float kTitleCentreX = 341;
constexpr float kTitleHalfWidth = 168;

Image Opening() {
    Image img(512, 512);
    const float cx = kTitleCentreX, half = kTitleHalfWidth;
    Starfield(img, 7u, 160);
    // A planet's rim low in the picture, fading out toward both ends.
    for (int y = 330; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - 1010);
            if (d < 640) {
                float k = std::clamp((640 - d) / 90, 0.0f, 1.0f);
                float side = std::clamp((half - std::fabs(static_cast<float>(x) - cx)) / 60, 0.0f, 1.0f);
                float foot = std::clamp((505 - static_cast<float>(y)) / 40, 0.0f, 1.0f);
                float cover = std::min(1.0f, k + 0.3f) * side * side * foot;
                img.At(x, y) = Mix(img.At(x, y), Mix({0.45f, 0.25f, 0.7f}, {0.05f, 0.04f, 0.14f}, k), cover);
            }
        }
    Helix(img, 62, 24, cx - 152, cx + 152, 2.0f, 5);
    BigText(img, "Helixmere", static_cast<int>(cx), 104, 6, {1.0f, 0.95f, 0.7f}, {1.0f, 0.45f, 0.15f},
            {1.0f, 0.5f, 0.2f});
    BigText(img, "SHOOT THE STARS", static_cast<int>(cx), 160, 2, {0.7f, 0.9f, 1.0f}, {0.4f, 0.6f, 1.0f},
            {0.2f, 0.4f, 1.0f});
    BigText(img, "PUSH SPACE KEY", static_cast<int>(cx), 190, 3, {1.0f, 1.0f, 1.0f}, {0.6f, 0.85f, 1.0f},
            {0.3f, 0.6f, 1.0f});
    // The controls card: keys on the left, what they do on the right.
    const int cardLeft = static_cast<int>(cx - half + 6), cardRight = static_cast<int>(cx + half - 6);
    const int cardTop = 232, lineStep = 19;
    struct Line {
        const char* key;
        const char* action;
    };
    const Line lines[] = {
        {"ARROWS", "STEER"},           {"SHIFT", "TAP TO POWER UP"}, {"", "HOLDING IT DRAINS"},
        {"SPACE", "START, BOMB WHEN"}, {"", "THE GAUGE IS FULL"},    {"F11", "FULL SCREEN"},
        {"", "(OR ALT+ENTER)"},        {"F12", "SCREENSHOT"},        {"PAD", "STICK/D-PAD STEER"},
        {"", "A FIRE, B BOMB"},
    };
    const int cardBottom = cardTop + 10 + lineStep * static_cast<int>(std::size(lines));
    for (int y = cardTop; y < cardBottom; ++y)
        for (int x = cardLeft; x < cardRight; ++x) {
            bool rim = y == cardTop || y == cardBottom - 1 || x == cardLeft || x == cardRight - 1;
            img.At(x, y) = rim ? Rgb{0.35f, 0.45f, 0.85f} : Mix(img.At(x, y), {0.04f, 0.05f, 0.14f}, 0.85f);
        }
    for (size_t i = 0; i < std::size(lines); ++i) {
        int top = cardTop + 7 + lineStep * static_cast<int>(i);
        CardText(img, lines[i].key, cardLeft + 8, top, 2, {1.0f, 0.85f, 0.35f});
        CardText(img, lines[i].action, cardLeft + 8 + 12 * 7, top, 2, {0.82f, 0.86f, 0.95f});
    }
    // Nothing shows outside the laid-out width; fade the remaining edges to black, the
    // transparent key, so the picture has no hard border.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            float d = std::min(
                {static_cast<float>(y), 511.0f - static_cast<float>(y), half - std::fabs(static_cast<float>(x) - cx)});
            if (d < 0)
                img.At(x, y) = {};
            else if (d < 12)
                img.At(x, y) = img.At(x, y) * (d / 12.0f);
        }
    img.KeyDarkToBlack(0.03f);
    return img;
}

Image Loading() {
    Image img(512, 384);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x)
            img.At(x, y) = Mix({0.02f, 0.02f, 0.08f}, {0.08f, 0.03f, 0.16f}, static_cast<float>(y) / 383.0f);
    Starfield(img, 11u, 110);
    Helix(img, 150, 40, 40, 472, 2.0f, 8);
    BigText(img, "NOW LOADING", 256, 250, 6, {1.0f, 1.0f, 1.0f}, {0.5f, 0.8f, 1.0f}, {0.3f, 0.5f, 1.0f});
    for (int i = 0; i < 3; ++i) img.Disc(186.0f + 70 * static_cast<float>(i), 330, 6, {1.0f, 0.6f, 0.2f});
    // Frame.
    for (int i = 0; i < 3; ++i) {
        int o = 8 + i * 4;
        Rgb c = Mix({0.3f, 0.9f, 1.0f}, {0.9f, 0.3f, 0.8f}, static_cast<float>(i) / 2);
        for (int x = o; x < 512 - o; ++x) img.At(x, o) = img.At(x, 383 - o) = c;
        for (int y = o; y < 384 - o; ++y) img.At(o, y) = img.At(511 - o, y) = c;
    }
    return img;
}

}  // namespace

std::vector<NamedImage> BuildTextures() {
    std::vector<NamedImage> out;
    out.push_back({"minibomb.bmp", MiniBomb()});
    out.push_back({"bomb.bmp", BombSpark()});
    out.push_back({"flash.bmp", FlashSheet()});
    out.push_back({"opening.bmp", Opening()});
    out.push_back({"loading.bmp", Loading()});
    out.push_back({"BG001.bmp", Star()});
    out.push_back({"hp.bmp", BarBands()});
    return out;
}

Image BuildIcon() {
    Image img(32, 32);
    img.Disc(16, 16, 15.5f, {0.06f, 0.08f, 0.22f});
    img.Ring(16, 16, 14.5f, 1.5f, {0.35f, 0.45f, 0.9f});
    for (int i = 0; i < 60; ++i) {
        float t = static_cast<float>(i) / 59.0f;
        float x = 5 + 22 * t;
        float a = t * 2 * kPi * 1.25f;
        img.Disc(x, 16 + std::sin(a) * 7, 1.6f, Mix({0.1f, 0.5f, 0.7f}, {0.4f, 1.0f, 1.0f}, 0.5f + 0.5f * std::cos(a)));
        img.Disc(x, 16 - std::sin(a) * 7, 1.6f,
                 Mix({0.5f, 0.1f, 0.4f}, {1.0f, 0.4f, 0.85f}, 0.5f - 0.5f * std::cos(a)));
    }
    return img;
}

}  // namespace assetgen
