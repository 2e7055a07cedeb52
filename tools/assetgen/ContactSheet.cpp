/*
 * Draws one large picture for checking the generated assets by eye: six staged scenes on top, then
 * one labelled cell per model and texture. The entry point indexes the assets by file name, and
 * the scenes fetch what they need through that index, while the cells get their asset directly.
 * Scenes and model cells are rendered by a Raster of their own and then pasted into the sheet, so
 * a camera set for one does not affect another. The index holds pointers into the caller's
 * vectors, which must stay unchanged while the sheet is drawn.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "PixelFont.h"
#include "Raster.h"

namespace assetgen {

namespace {

constexpr int kSS = 3;  // supersampling
// The eye looks almost straight down and the up vector leans toward +z, so +z in the field points
// up in the picture.
const V3 kPlayEye{0, 30, -6.5f}, kPlayAt{0, 0, -1.5f}, kPlayUp{0, 0.8f, 0.2f};

// Each lit font cell becomes a block of scale by scale pixels; pixels outside the image are
// dropped, so a label that is too long is cut off at the edge.
void Label(Image& img, int x, int y, const std::string& text, Rgb c, int scale = 2) {
    ForEachLitCell(text, x, y, scale, [&](int x0, int y0) {
        for (int j = 0; j < scale; ++j)
            for (int k = 0; k < scale; ++k)
                if (img.Inside(x0 + k, y0 + j)) img.At(x0 + k, y0 + j) = c;
    });
}

struct Library {
    std::map<std::string, const Model*> models;
    std::map<std::string, const Image*> images;
    // An unknown name gives one shared empty model, so a scene that asks for a missing file still
    // renders the rest. The model is static because a reference to it is returned.
    const Model& M(const std::string& n) const {
        static const Model empty;
        auto it = models.find(n);
        return it == models.end() ? empty : *it->second;
    }
    Texture T(const std::string& n, bool key) const {
        auto it = images.find(n);
        return {it == images.end() ? nullptr : it->second, key};
    }
};

void Stars(Raster& r, const Library& lib) {
    Texture star = lib.T("BG001.bmp", false);
    const float pos[][2] = {{-12, 9}, {-7, -3}, {-3, 12},   {2, 4},  {6, -9},
                            {9, 7},   {12, -2}, {-10, -11}, {4, 14}, {-1, -6}};
    // The stars lie at y = -15, below the models at y = 0. The factor 1.6 spreads them along z, so
    // the entry {4, 14} lands at z = 22.4.
    for (const auto& p : pos) r.DrawQuad(1.2f, 1.2f, M4::Translation(p[0], -15, p[1] * 1.6f), star);
}

void Hud(Raster& r, const Library& lib, float life, float gauge, int level, float boss) {
    Texture hp = lib.T("hp.bmp", false);
    // One bar is a strip 0.4 deep in z that starts at x = -11 and grows toward +x. Both its length
    // and its right-hand u follow the value, so a shorter bar shows less of the texture instead of
    // squeezing it: life 410 gives 18.04 units and u = 0.82. The four v values belong to the
    // corners in the order of p.
    auto bar = [&](float len, float ue, float z, std::array<float, 4> v) {
        V3 p[4] = {{len, 0, 0}, {len, 0, 0.4f}, {0, 0, 0}, {0, 0, 0.4f}};
        float u[4] = {ue, ue, 0, 0};
        RVertex vv[4];
        for (int i = 0; i < 4; ++i)
            vv[i] = {TransformPoint(p[i], M4::Translation(-11, 10, z)), Rgb{1, 1, 1}, 1, u[i],
                     v[static_cast<size_t>(i)]};
        r.DrawTriangle(vv[1], vv[0], vv[2], &hp);
        r.DrawTriangle(vv[1], vv[2], vv[3], &hp);
    };
    float L = static_cast<float>(level);
    bar(life * 0.044f, life * 0.002f, 5.2f, {0.2f, 0, 0.2f, 0});
    // The level picks a band of the texture one fifth high: level 1 uses v from 0.4 to 0.6, level
    // 2 from 0.6 to 0.8. The life bar above keeps to the band from 0 to 0.2.
    bar(gauge * 0.044f, gauge * 0.002f, 4.7f, {0.2f * L + 0.4f, 0.2f * (L + 1), 0.2f * L + 0.4f, 0.2f * (L + 1)});
    if (boss > 0) bar(boss * 0.00055f, boss * 0.000025f, 4.2f, {1.0f, 0.8f, 0.8f, 1.0f});
}

void Sprite(Raster& r, const Texture& t, float size, V3 at, std::array<float, 8> uv = {1, 1, 1, 0, 0, 1, 0, 0}) {
    r.DrawQuad(size, size, M4::Translation(at), t, uv);
}

// A picture of the play field through the game's camera over the star field; `draw` adds the
// models and sprites.
template <class Draw>
Image PlayField(const Library& lib, Draw draw) {
    // RenderContactSheet lays the scenes out with the same 480 and 360 written as numbers, so a
    // new size here needs the same change there.
    Raster r(480, 360, kSS);
    r.SetCamera(kPlayEye, kPlayAt, kPlayUp);
    r.Clear({});
    Stars(r, lib);
    draw(r);
    return r.Result();
}

Image PlayScene(const Library& lib) {
    return PlayField(lib, [&](Raster& r) {
        r.DrawModel(lib.M("mm.x"), M4::Translation(0, 0, -9));
        for (int i = 0; i < 6; ++i)
            r.DrawModel(lib.M("E003.x"), M4::Translation(-7.5f + 3 * static_cast<float>(i), 0, 8));
        for (int i = 0; i < 5; ++i)
            r.DrawModel(lib.M("E004.x"), M4::RotationY(0.4f) * M4::Translation(-11 + 2.2f * static_cast<float>(i), 0,
                                                                               2 + 0.8f * static_cast<float>(i)));
        r.DrawModel(lib.M("E011.x"), M4::Translation(8, 0, 3));
        r.DrawModel(lib.M("E002.x"), M4::Translation(-4, 0, 11));
        for (int i = 0; i < 8; ++i)
            r.DrawModel(lib.M("T001.x"),
                        M4::Translation(8 - 1.2f * static_cast<float>(i), 0, 1 - 1.4f * static_cast<float>(i)));
        for (int i = 0; i < 3; ++i)
            r.DrawModel(lib.M("T002.x"),
                        M4::Translation(-3 + 1.5f * static_cast<float>(i), 0, 5.5f - static_cast<float>(i)));
        for (int i = 0; i < 6; ++i)
            r.DrawModel(lib.M("AT010.x"), M4::Translation(0, 0, -7 + 2.4f * static_cast<float>(i)));
        r.DrawModel(lib.M("AT011.x"), M4::Translation(2.5f, 0, -5));
        r.DrawModel(lib.M("AT011.x"), M4::Translation(-2.5f, 0, -5));
        r.DrawModel(lib.M("hx003.x"), M4::Translation(4.5f, 0, -3));
        r.DrawModel(lib.M("hx001.x"), M4::Translation(-5, 0, -2));
        r.DrawModel(lib.M("cap001.x"), M4::Translation(-6, 0, -6));
        r.DrawModel(lib.M("cap002.x"), M4::Translation(6, 0, -7));
        r.DrawModel(lib.M("E005.x"), M4::Translation(11, 0, -4));
        r.DrawModel(lib.M("tyubox.x"), M4::RotationY(0.7f) * M4::Translation(-11, 0, -8));
        // These four u, v pairs cut out the square from 0.25 to 0.5 both ways, one sixteenth of
        // the image, where the default pairs take the whole of it.
        Sprite(r, lib.T("flash.bmp", true), 3.2f, {1.4f, 1.5f, 6.5f},
               {0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.5f, 0.25f, 0.25f});
        Sprite(r, lib.T("minibomb.bmp", true), 0.5f, {-0.25f, 1.5f, 8.9f});
        Sprite(r, lib.T("bomb.bmp", true), 3.2f, {-1.6f, 1.5f, -10.6f});
        Hud(r, lib, 410, 260, 1, 0);
        r.DrawModel(lib.M("m.x"), M4::Translation(10, 10, 3.7f));
    });
}

Image BossScene(const Library& lib) {
    return PlayField(lib, [&](Raster& r) {
        V3 a{-9.9f, -0.2f, 3.5f}, b{9.9f, 0, 5}, c{0, 0, 6};
        // The parts are posed at time 50, between their keys at 19 and 60, which both hold the
        // unfolded pose.
        r.DrawModel(lib.M("ar118_01.x"), M4::Translation(a), 50);
        r.DrawModel(lib.M("ar118_02.x"), M4::Translation(b), 50);
        r.DrawModel(lib.M("ar118_03.x"), M4::Translation(c), 50);
        r.DrawModel(lib.M("E201.x"), M4::Translation(0, 0, 1));
        for (int k = 0; k < 10; ++k) {
            float kf = static_cast<float>(k);
            // The arms bow outward and come back. On the left the offset runs from 0 to -2 for the
            // first five segments, then from -1.1 at k = 5 to +0.9 at k = 9; the right arm mirrors
            // these offsets.
            float xl = k < 5 ? a.x - 0.5f * kf : a.x - 3.6f + 0.5f * kf;
            float xr = k < 5 ? b.x + 0.5f * kf : b.x + 3.6f - 0.5f * kf;
            r.DrawModel(lib.M("ude.x"), M4::Translation(xl, -10, a.z - 1.4f * kf));
            r.DrawModel(lib.M("ude.x"), M4::Translation(xr, -10, b.z - 1.5f * kf));
        }
        for (int i = 0; i < 6; ++i)
            r.DrawModel(lib.M("BS001.x"),
                        M4::Translation(-5 + 2 * static_cast<float>(i), 0, -2 - static_cast<float>(i % 2)));
        r.DrawModel(lib.M("mm.x"), M4::Translation(2, 0, -10));
        Hud(r, lib, 320, 480, 2, 30000);
        r.DrawModel(lib.M("warm.x"), M4::Translation(3, 10, -1));
    });
}

Image SpinnerScene(const Library& lib) {
    return PlayField(lib, [&](Raster& r) {
        r.DrawModel(lib.M("E001_2.x"), M4::RotationY(0.5f) * M4::Translation(0, 0, 5));
        for (int i = 0; i < 12; ++i) {
            // Twelve steps of 30 degrees put a full ring of radius 6.5 around the spinner's own
            // place at z = 5.
            float ang = static_cast<float>(i) * kPi / 6;
            r.DrawModel(lib.M("E001.x"), M4::Translation(6.5f * std::cos(ang), 0, 5 + 6.5f * std::sin(ang)));
        }
        r.DrawModel(lib.M("E013.x"), M4::Translation(-10, 0, -4));
        for (int i = 0; i < 4; ++i)
            r.DrawModel(lib.M("ET001.x"), M4::Translation(-10 + 2.2f * std::cos(static_cast<float>(i) * kPi / 2), 0,
                                                          -4 + 2.2f * std::sin(static_cast<float>(i) * kPi / 2)));
        r.DrawModel(lib.M("E0016.x"), M4::Translation(9, 0, -5));
        r.DrawModel(lib.M("E0015_2.x"), M4::Translation(7, 0, -4));
        r.DrawModel(lib.M("E0015_1.x"), M4::Translation(10, 0, -9));
        r.DrawModel(lib.M("E0015_3.x"), M4::Translation(12, 0, -1));
        r.DrawModel(lib.M("E0015_4.x"), M4::Translation(5, 0, -9));
        r.DrawModel(lib.M("mm.x"), M4::Translation(0, 0, -10));
        r.DrawModel(lib.M("clear.x"), M4::Translation(3, 10, -1));
    });
}

Image BombScene(const Library& lib) {
    return PlayField(lib, [&](Raster& r) {
        r.DrawModel(lib.M("scatack.x"), M4::RotationY(0.2f) * M4::Translation(-3, 0, 7));
        r.DrawModel(lib.M("thanks.x"), M4::RotationY(-0.15f) * M4::Translation(2, 0, -4));
        r.DrawModel(lib.M("tyubox.x"), M4::RotationY(1.1f) * M4::Translation(9, 0, 1));
        r.DrawModel(lib.M("tyubox.x"), M4::RotationY(2.1f) * M4::Translation(-10, 0, -9));
        r.DrawModel(lib.M("mind.x"), M4::Translation(3, 9, 4));
        r.DrawModel(lib.M("mind1.x"), M4::Translation(-1, 9, -2));
        r.DrawModel(lib.M("mind2.x"), M4::Translation(7, 9, -2));
    });
}

// Both pictures are drawn under the title camera, which the device has before the first game.
Image PictureScene(const Library& lib, const std::string& name, float width, bool key) {
    Raster r(480, 360, kSS);
    // This camera looks straight down the y axis, so the up vector has to be z; one along y would
    // be parallel to the view and define no orientation.
    r.SetCamera({0, 30, 0}, {0, 0, 0}, {0, 0, 1});
    r.Clear({});
    // A width of 28 against the height of 21 has the 4:3 shape of the 480 by 360 picture, while 21
    // gives a square.
    r.DrawQuad(width, 21, M4::Translation(-14, 0, -10.5f), lib.T(name, key));
    return r.Result();
}

Image ModelCell(const NamedModel& nm, const Library& lib, int w, int h, float t, bool morph) {
    // Bounds of the posed model.
    Raster probe(1, 1, 1);
    // The bounds start inside out, so the first vertex replaces both ends, and a model without
    // vertices leaves lo above hi, which is tested further down.
    V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    std::function<void(const Frame&, const M4&)> visit = [&](const Frame& f, const M4& parent) {
        M4 local = f.matrix;
        // A sampled key replaces the frame's own matrix rather than adding to it, so the bounds
        // fit the pose at time t and not the stored one.
        for (const Animation& a : nm.model.animations)
            if (a.frame == f.name) local = SampleMatrixKeys(a, t);
        M4 world = local * parent;
        if (f.mesh)
            for (const Vertex& v : f.mesh->vertices) {
                V3 p = TransformPoint(v.pos, world);
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        for (const Frame& c : f.children) visit(c, world);
    };
    for (const Frame& f : nm.model.frames) visit(f, M4::Identity());
    (void)lib;
    Raster r(w, h, kSS);
    r.Clear({0.05f, 0.05f, 0.09f});
    // Without vertices there is nothing to frame, so the cell stays plain background and gets no
    // size label. Returning here also keeps the morph branch from reaching into a model that has
    // no frames.
    if (lo.x > hi.x) return r.Result();
    V3 centre = (lo + hi) * 0.5f;
    // Half the diagonal of the box is the radius of a sphere around it. The floor of 0.3 keeps a
    // tiny or flat model from pulling the camera right up to it.
    float radius = std::max(0.3f, Length(hi - lo) * 0.5f);
    V3 dir = Normalize(kPlayEye - kPlayAt);
    // A sphere just fits a 45 degree view when its distance is the radius over the sine of half
    // that angle; 1.05 adds a small margin. Radius 2 gives 2 / 0.383 * 1.05, about 5.5.
    float dist = radius / std::sin(kPi / 8) * 1.05f;
    r.SetCamera(centre + dir * dist, centre, kPlayUp, kPi / 4, 0.1f, 1000);
    if (morph) {
        // The first frame must hold a mesh when morph is set, since the optional is read without a
        // test. The same mesh fills all three slots, so the cell shows this key shape unblended.
        const Mesh* k = &*nm.model.frames[0].mesh;
        r.DrawMorph({k, k, k}, {1, 0, 0}, M4::Identity());
    } else {
        r.DrawModel(nm.model, M4::Identity(), t);
    }
    Image img = r.Result();
    char dims[64];
    // The sizes are printed as x, z, y: width and depth on the field first, then height.
    std::snprintf(dims, sizeof dims, "%.1fx%.1fx%.1f", static_cast<double>(hi.x - lo.x),
                  static_cast<double>(hi.z - lo.z), static_cast<double>(hi.y - lo.y));
    Label(img, 4, h - 14, dims, {0.6f, 0.6f, 0.7f}, 1);
    return img;
}

Image TextureCell(const NamedImage& ni, int w, int h) {
    Image cell(w, h, {0.05f, 0.05f, 0.09f});
    const Image& im = ni.image;
    bool key = ni.file == "minibomb.bmp" || ni.file == "bomb.bmp" || ni.file == "flash.bmp" || ni.file == "opening.bmp";
    // The smaller ratio fits the whole image with at least 4 pixels free on each side, and small
    // images are enlarged too. A 256 by 256 image in a 240 by 180 cell gets 172 / 256, so it is
    // drawn 172 pixels square at offset 34, 4.
    float s = std::min(static_cast<float>(w - 8) / static_cast<float>(im.Width()),
                       static_cast<float>(h - 8) / static_cast<float>(im.Height()));
    int dw = static_cast<int>(static_cast<float>(im.Width()) * s),
        dh = static_cast<int>(static_cast<float>(im.Height()) * s);
    int ox = (w - dw) / 2, oy = (h - dh) / 2;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // Each cell pixel takes the nearest source pixel toward the origin; the limit keeps a
            // rounded-up quotient from passing the last column or row.
            const Rgb& p = im.At(std::min(im.Width() - 1, static_cast<int>(static_cast<float>(x) / s)),
                                 std::min(im.Height() - 1, static_cast<int>(static_cast<float>(y) / s)));
            // Black is tested after conversion to bytes, so a value that becomes 0 there counts as
            // transparent even if the float is slightly above 0.
            bool transparent = key && ToByte(p.r) == 0 && ToByte(p.g) == 0 && ToByte(p.b) == 0;
            Rgb checker = ((x / 8 + y / 8) % 2) ? Rgb{0.25f, 0.25f, 0.3f} : Rgb{0.15f, 0.15f, 0.2f};
            cell.At(ox + x, oy + y) = transparent ? checker : p;
        }
    char dims[32];
    std::snprintf(dims, sizeof dims, "%dx%d", im.Width(), im.Height());
    Label(cell, 4, h - 14, dims, {0.6f, 0.6f, 0.7f}, 1);
    return cell;
}

}  // namespace

Image RenderContactSheet(const std::vector<NamedModel>& models, const std::vector<NamedImage>& textures) {
    Library lib;
    for (const NamedModel& m : models) lib.models[m.file] = &m.model;
    for (const NamedImage& t : textures) lib.images[t.file] = &t.image;

    struct Cell {
        std::string label;
        Image image;
    };
    std::vector<Cell> scenes;
    scenes.push_back({"PLAY", PlayScene(lib)});
    scenes.push_back({"FINAL BOSS", BossScene(lib)});
    scenes.push_back({"SPINNER, RELAY, CLEAR", SpinnerScene(lib)});
    scenes.push_back({"BOMB PIECES, ENDING", BombScene(lib)});
    scenes.push_back({"TITLE", PictureScene(lib, "opening.bmp", 21, true)});
    scenes.push_back({"LOADING", PictureScene(lib, "loading.bmp", 28, false)});

    std::vector<Cell> cells;
    const int cw = 240, ch = 180;
    for (const NamedModel& m : models) {
        // Searching backwards from position 0 can only match at the start of the name, so this is
        // a prefix test for the three key mesh sets.
        bool morph = m.file.rfind("E118_", 0) == 0 || m.file.rfind("E119_", 0) == 0 || m.file.rfind("E200_", 0) == 0;
        if (!m.model.animations.empty()) {
            // An animated model gets two cells, since its folded pose at time 0 and its unfolded
            // pose at time 50 have different bounds and are framed separately.
            cells.push_back({m.file + " T0", ModelCell(m, lib, cw, ch, 0, false)});
            cells.push_back({m.file + " T50", ModelCell(m, lib, cw, ch, 50, false)});
        } else {
            cells.push_back({m.file, ModelCell(m, lib, cw, ch, 0, morph)});
        }
    }
    for (const NamedImage& t : textures) cells.push_back({t.file, TextureCell(t, cw, ch)});

    const int cols = 6, labelH = 20;
    // Both row counts round up, so a partly filled last row still gets its space: 13 cells need
    // (13 + 5) / 6 = 3 rows.
    int sceneRows = (static_cast<int>(scenes.size()) + 2) / 3;
    int cellRows = (static_cast<int>(cells.size()) + cols - 1) / cols;
    // Six cells of 240 and three scenes of 480 are both 1440 wide, so one width serves both
    // blocks; changing either size or column count breaks that match.
    int width = cols * cw;
    int height = sceneRows * (360 + labelH) + cellRows * (ch + labelH);
    Image sheet(width, height, {0.12f, 0.12f, 0.15f});
    for (size_t i = 0; i < scenes.size(); ++i) {
        int x = static_cast<int>(i % 3) * 480, y = static_cast<int>(i / 3) * (360 + labelH);
        Label(sheet, x + 4, y + 3, scenes[i].label, {1, 1, 0.6f});
        sheet.Paste(scenes[i].image, x, y + labelH);
    }
    int top = sceneRows * (360 + labelH);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Cells start below the two scene rows, at 760. Cell 7 therefore sits in the second column
        // at x = 240 and one row further down at y = 960, with its label in the 20 pixels above
        // the image.
        int x = static_cast<int>(i % cols) * cw, y = top + static_cast<int>(i / cols) * (ch + labelH);
        Label(sheet, x + 4, y + 3, cells[i].label, {0.9f, 0.95f, 1});
        sheet.Paste(cells[i].image, x, y + labelH);
    }
    return sheet;
}

}  // namespace assetgen
