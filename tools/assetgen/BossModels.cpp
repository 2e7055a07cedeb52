// The spinning boss, the final boss's three animated parts with their key-mesh sets, its dasher
// and its arm segments.
//
// Each animated part is a frame tree whose FrameTransformMatrix values are the unfolded pose;
// its animation set folds the moving frames at time 0 and unfolds them by time 19 with one
// matrix key per whole time step, and holds the unfolded pose in a last key at time 60, so that
// time 50 (the pose while wandering, which wraps at the last key's time) shows it unfolded.
// The key meshes of a part are its unfolded pose baked into one mesh (key 2, the neutral
// shape) and two deformations of it (keys 1 and 3) with the same vertices and faces.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "Assets.h"
#include "Kit.h"

namespace assetgen {

namespace {

using Outline = std::vector<std::array<float, 2>>;

Outline Regular(int n, float r, float phase = 0, float sz = 1) {
    Outline o;
    for (int k = 0; k < n; ++k) {
        float a = phase + static_cast<float>(k) * 2 * kPi / static_cast<float>(n);
        o.push_back({r * std::cos(a), r * std::sin(a) * sz});
    }
    return o;
}

// E001_2: the spinning boss, a 7-unit disc with three twisted armour sectors that show the spin.
Mesh Spinner() {
    Mesh m;
    m.name = "SpinnerMesh";
    int disc = m.Use(Paint(0.24f, 0.24f, 0.32f));
    int dark = m.Use(palette::HullDark());
    int blade = m.Use(palette::EnemyRed());
    int edge = m.Use(palette::EnemyOrange());
    int core = m.Use(palette::EyeRed());
    int lamp = m.Use(palette::EyeYellow());
    int ring = m.Use(palette::EnemyGold());
    AddRevolveY(m, {{0.0f, -0.35f}, {2.9f, -0.30f}, {3.3f, -0.05f}}, 24, true, disc);
    AddRevolveY(m, {{3.3f, -0.05f}, {3.1f, 0.12f}}, 24, true, ring);
    // A steep bevel inside the rim ring, then the nearly flat deck up to the hub.
    AddRevolveY(m, {{3.1f, 0.12f}, {2.85f, 0.42f}, {1.3f, 0.30f}, {1.1f, 0.62f}}, 24, true, disc);
    AddRevolveY(m, {{1.1f, 0.62f}, {0.8f, 0.85f}, {0.4f, 1.0f}, {0.0f, 1.05f}}, 12, true, core);
    for (int k = 0; k < 3; ++k) {
        Mesh b = m.Part();
        // An armour sector from the hub to past the rim, twisted against the spin.
        Outline o;
        for (int i = 0; i <= 5; ++i) {
            float a = 0.95f * static_cast<float>(i) / 5;
            o.push_back({1.25f * std::cos(a), 1.25f * std::sin(a)});
        }
        for (int i = 5; i >= 0; --i) {
            float a = 0.45f + 1.05f * static_cast<float>(i) / 5;
            float r = i == 5 ? 3.75f : 3.55f;
            o.push_back({r * std::cos(a), r * std::sin(a)});
        }
        b.BeveledSlab(o, 0.0f, 0.5f, 0.35f, blade, edge, dark);
        m.Append(b, M4::RotationY(static_cast<float>(k) * 2 * kPi / 3));
    }
    for (int k = 0; k < 3; ++k) {
        float a = -0.55f + static_cast<float>(k) * 2 * kPi / 3;
        m.Ellipsoid({2.3f * std::cos(a), 0.25f, 2.3f * std::sin(a)}, {0.22f, 0.12f, 0.22f}, 8, 4, lamp);
    }
    return m;
}

// ude.x: one segment of the final boss's arms (drawn ten in a chain, 1.4 apart in z).
Mesh ArmSegment() {
    Mesh m;
    m.name = "ArmSegmentMesh";
    int plate = m.Use(Paint(0.30f, 0.24f, 0.40f));
    int dark = m.Use(palette::HullDark());
    int lamp = m.Use(palette::EyeRed());
    m.BeveledSlab(Regular(8, 0.85f, kPi / 8, 0.85f), -0.3f, 0.3f, 0.25f, plate, dark, dark);
    m.BeveledBox(-0.25f, -0.85f, 0.25f, 0.85f, -0.2f, 0.38f, 0.06f, dark, dark);
    m.Ellipsoid({0, 0.38f, 0}, {0.16f, 0.1f, 0.16f}, 8, 4, lamp);
    return m;
}

// E201: the dasher, a ram that hovers over the core and charges the player.
Mesh Dasher() {
    Mesh m;
    m.name = "DasherMesh";
    int hull = m.Use(Paint(0.45f, 0.10f, 0.12f));
    int dark = m.Use(palette::HullDark());
    int gold = m.Use(palette::EnemyGold());
    int eye = m.Use(palette::EyeYellow());
    int steel = m.Use(palette::EnemySteel());
    Outline o = {{0.0f, -3.3f}, {1.4f, -2.2f}, {4.3f, 1.4f},  {4.1f, 2.6f},  {1.6f, 1.6f},
                 {0.0f, 2.4f},  {-1.6f, 1.6f}, {-4.1f, 2.6f}, {-4.3f, 1.4f}, {-1.4f, -2.2f}};
    m.BeveledSlab(o, 0.8f, 1.5f, 0.55f, hull, gold, dark);
    // Spine and prow.
    m.BeveledSlab({{0.0f, -3.0f}, {0.6f, -1.8f}, {0.5f, 1.8f}, {-0.5f, 1.8f}, {-0.6f, -1.8f}}, 1.4f, 2.0f, 0.2f, steel,
                  dark);
    m.Pyramid({{-0.45f, 1.2f, -2.6f}, {0.45f, 1.2f, -2.6f}, {0.45f, 1.8f, -2.6f}, {-0.45f, 1.8f, -2.6f}},
              {0, 1.5f, -3.9f}, gold, gold);
    for (float x : {-1.0f, 1.0f}) {
        m.Ellipsoid({x * 1.3f, 1.55f, -1.1f}, {0.28f, 0.14f, 0.2f}, 8, 4, eye);
        Mesh spike = m.Part();
        spike.Pyramid({{3.3f, 1.0f, 1.6f}, {3.9f, 1.0f, 2.1f}, {3.9f, 1.4f, 2.1f}, {3.3f, 1.4f, 1.6f}},
                      {4.4f, 1.2f, -0.6f}, steel, steel);
        m.Append(spike, M4::Scaling(x, 1, 1));
    }
    return m;
}

// --- animated parts ---

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A moving frame: its unfolded matrix and how it is folded at time 0.
struct Joint {
    std::string frame;
    M4 unfolded;
    std::function<M4(float s)> pose;  // s from 0 (folded) to 1 (unfolded)
};

void AddUnfoldAnimation(Model& model, const std::vector<Joint>& joints) {
    model.animationSetName = "Unfold";
    for (const Joint& j : joints) {
        Animation a;
        a.frame = j.frame;
        for (uint32_t t = 0; t <= 19; ++t) a.keys.push_back({t, j.pose(Smooth(static_cast<float>(t) / 19.0f))});
        a.keys.push_back({60, j.unfolded});
        model.animations.push_back(a);
    }
}

Frame MakeFrame(const std::string& name, const M4& m, Mesh mesh) {
    Frame f;
    f.name = name;
    f.matrix = m;
    mesh.vertexColors = true;
    mesh.name = name + "Mesh";
    mesh.SortByMaterial();
    f.mesh = std::move(mesh);
    return f;
}

// Side part of the final boss: a pod with a folding blade on its outer side and a cannon
// that slides out. `side` is -1 for the left part (outer side toward -x), +1 for the right.
Model SidePart(float side, float depth, const std::string& prefix, const Material& accentMat) {
    Mesh body;
    int hull = body.Use(Paint(0.28f, 0.26f, 0.36f));
    int dark = body.Use(palette::HullDark());
    int accent = body.Use(accentMat);
    int lamp = body.Use(palette::EyeRed());
    float hd = depth * 0.5f;
    body.BeveledSlab({{-1.5f, -hd * 0.7f},
                      {-1.2f, -hd},
                      {1.2f, -hd},
                      {1.5f, -hd * 0.7f},
                      {1.5f, hd * 0.7f},
                      {1.1f, hd},
                      {-1.1f, hd},
                      {-1.5f, hd * 0.7f}},
                     -0.4f, 0.6f, 0.45f, hull, dark, dark);
    body.BeveledBox(-0.9f, -hd * 0.55f, 0.9f, hd * 0.55f, 0.55f, 0.85f, 0.15f, accent, dark);
    body.Ellipsoid({0, 0.85f, -hd * 0.2f}, {0.3f, 0.16f, 0.3f}, 10, 5, lamp);

    Mesh blade = body.Part();
    // Built for the right side (extending +x from the pivot); mirrored for the left.
    blade.BeveledSlab(
        {{0.0f, -hd * 0.8f}, {1.9f, -hd * 1.05f}, {2.1f, -hd * 0.6f}, {0.9f, hd * 0.9f}, {0.0f, hd * 0.8f}}, -0.15f,
        0.25f, 0.3f, accent, dark, dark);
    blade.Pyramid(
        {{1.5f, 0.0f, -hd * 1.0f}, {1.9f, 0.0f, -hd * 0.95f}, {1.9f, 0.25f, -hd * 0.95f}, {1.5f, 0.25f, -hd * 1.0f}},
        {2.2f, 0.1f, -hd * 1.6f}, hull, hull);

    Mesh cannon = body.Part();
    cannon.Lathe({{0.0f, -1.2f}, {0.14f, -1.2f}, {0.16f, -0.3f}, {0.3f, -0.1f}, {0.3f, 0.3f}, {0.0f, 0.4f}}, 8, true,
                 dark);
    cannon.Ellipsoid({0, 0, -1.22f}, {0.1f, 0.1f, 0.06f}, 6, 3, lamp);

    if (side < 0) {
        blade = MirrorX(blade);
    }
    Model model;
    Frame root = MakeFrame(prefix, M4::Identity(), body);
    M4 bladeAt = M4::Translation(1.5f * side, 0.1f, 0);
    M4 cannonAt = M4::Translation(-0.7f * side, 0.3f, -hd * 0.8f);
    root.children.push_back(MakeFrame(prefix + "_Blade", bladeAt, blade));
    root.children.push_back(MakeFrame(prefix + "_Cannon", cannonAt, cannon));
    model.frames.push_back(root);
    std::vector<Joint> joints;
    joints.push_back(
        {prefix + "_Blade", bladeAt, [=](float s) { return M4::RotationZ(side * 2.0f * (1 - s)) * bladeAt; }});
    joints.push_back({prefix + "_Cannon", cannonAt,
                      [=](float s) { return M4::Translation(0, -0.2f * (1 - s), 1.0f * (1 - s)) * cannonAt; }});
    AddUnfoldAnimation(model, joints);
    return model;
}

// Centre part: the core hull with a glowing eye, two great wings that unfold from above the
// hull and a visor that slides back from the eye.
Model CentrePart() {
    Mesh body;
    int hull = body.Use(Paint(0.26f, 0.25f, 0.33f));
    int dark = body.Use(palette::HullDark());
    int plate = body.Use(Paint(0.40f, 0.12f, 0.30f));
    int gold = body.Use(palette::EnemyGold());
    int eye = body.Use(Paint(1.0f, 0.2f, 0.1f, 0.9f, 40));
    body.BeveledSlab({{-2.2f, -4.0f},
                      {2.2f, -4.0f},
                      {3.2f, -2.0f},
                      {3.2f, 2.6f},
                      {2.0f, 4.2f},
                      {-2.0f, 4.2f},
                      {-3.2f, 2.6f},
                      {-3.2f, -2.0f}},
                     -0.8f, 0.5f, 0.7f, hull, dark, dark);
    body.BeveledBox(-1.6f, -0.6f, 1.6f, 3.4f, 0.45f, 0.85f, 0.25f, plate, dark);
    body.BeveledBox(-0.5f, 0.2f, 0.5f, 3.8f, 0.8f, 1.1f, 0.12f, gold, dark);
    AddRevolveY(body, {{1.2f, 0.4f}, {1.0f, 0.7f}}, 12, true, dark, 0);
    body.Transform(M4::Identity());
    Mesh eyeMesh = body.Part();
    AddRevolveY(eyeMesh, {{1.0f, 0.7f}, {0.7f, 1.05f}, {0.3f, 1.25f}, {0.0f, 1.3f}}, 12, true, eye);
    body.Append(eyeMesh, M4::Identity());
    body.Transform(M4::Identity());
    // The eye sits forward, at z = -2.
    Mesh placed = body.Part();
    for (size_t i = 0; i < body.faces.size(); ++i) (void)i;

    Mesh wing = body.Part();
    // Right wing, from its pivot at the hull's side out to x = +4.3 (the whole part is ~15 wide).
    wing.BeveledSlab(
        {{0.0f, -2.0f}, {2.6f, -3.4f}, {4.3f, -4.6f}, {4.4f, -2.2f}, {3.4f, 1.6f}, {1.2f, 3.2f}, {0.0f, 2.6f}}, -0.3f,
        0.25f, 0.5f, plate, dark, dark);
    wing.BeveledBox(0.6f, -1.2f, 3.2f, -0.6f, 0.2f, 0.4f, 0.08f, gold, dark);
    wing.BeveledBox(0.6f, 0.2f, 2.6f, 0.8f, 0.2f, 0.4f, 0.08f, gold, dark);
    wing.Pyramid({{3.9f, 0.0f, -3.6f}, {4.4f, 0.0f, -3.0f}, {4.4f, 0.25f, -3.0f}, {3.9f, 0.25f, -3.6f}},
                 {4.6f, 0.1f, -5.2f}, hull, hull);

    Mesh visor = body.Part();
    visor.BeveledSlab({{-1.3f, -0.5f}, {1.3f, -0.5f}, {1.0f, 0.4f}, {-1.0f, 0.4f}}, 0.0f, 0.35f, 0.2f, gold, dark,
                      dark);

    Model model;
    Frame root = MakeFrame("PartC", M4::Identity(), body);
    M4 rightAt = M4::Translation(3.1f, 0.1f, 0);
    M4 leftAt = M4::Translation(-3.1f, 0.1f, 0);
    M4 visorAt = M4::Translation(0, 0.7f, -1.6f);
    root.children.push_back(MakeFrame("PartC_WingR", rightAt, wing));
    root.children.push_back(MakeFrame("PartC_WingL", leftAt, MirrorX(wing)));
    root.children.push_back(MakeFrame("PartC_Visor", visorAt, visor));
    model.frames.push_back(root);
    AddUnfoldAnimation(model,
                       {{"PartC_WingR", rightAt, [=](float s) { return M4::RotationZ(2.3f * (1 - s)) * rightAt; }},
                        {"PartC_WingL", leftAt, [=](float s) { return M4::RotationZ(-2.3f * (1 - s)) * leftAt; }},
                        {"PartC_Visor", visorAt,
                         [=](float s) { return M4::Translation(0, 0.1f * (1 - s), -1.3f * (1 - s)) * visorAt; }}});
    return model;
}

// The unfolded model baked into one mesh in the part's own space.
Mesh Bake(const Model& model) {
    Mesh out;
    std::function<void(const Frame&, const M4&)> visit = [&](const Frame& f, const M4& parent) {
        M4 world = f.matrix * parent;
        if (f.mesh) out.Append(*f.mesh, world);
        for (const Frame& c : f.children) visit(c, world);
    };
    for (const Frame& f : model.frames) visit(f, M4::Identity());
    return out;
}

// Key meshes glow hot while the part attacks: their colours are the shader's flat colours.
Material Heated(const Material& m, Rgba heat) {
    Material h;
    h.diffuse = {std::min(1.0f, m.diffuse.r * 1.3f + heat.r * 0.6f), std::min(1.0f, m.diffuse.g * 1.3f + heat.g * 0.6f),
                 std::min(1.0f, m.diffuse.b * 1.3f + heat.b * 0.6f), 1};
    h.power = m.power;
    return h;
}

// Recomputes flat normals after a deformation (every face has its own three vertices).
void FlatNormals(Mesh& m) {
    for (const auto& f : m.faces) {
        V3 n =
            Normalize(Cross(m.vertices[f[1]].pos - m.vertices[f[0]].pos, m.vertices[f[2]].pos - m.vertices[f[0]].pos));
        for (uint32_t v : f) m.vertices[v].normal = n;
    }
}

std::vector<NamedModel> KeySet(const std::string& prefix, const Model& part, Rgba heat,
                               const std::function<V3(V3)>& key1, const std::function<V3(V3)>& key3) {
    Mesh base = Bake(part);
    for (Material& m : base.materials) m = Heated(m, heat);
    base.vertexColors = false;
    base.SortByMaterial();
    std::vector<NamedModel> out;
    for (int k = 1; k <= 3; ++k) {
        Mesh km = base;
        km.name = "KeyMesh";
        if (k != 2)
            for (Vertex& v : km.vertices) v.pos = (k == 1 ? key1 : key3)(v.pos);
        FlatNormals(km);
        char name[32];
        std::snprintf(name, sizeof name, "%s0%d.x", prefix.c_str(), k);
        out.push_back({name, SingleFrame("Key", km)});
    }
    return out;
}

}  // namespace

std::vector<NamedModel> BuildBossModels() {
    std::vector<NamedModel> out = SingleFrames({
        {"E001_2.x", "Spinner", Spinner()},
        {"ude.x", "ArmSegment", ArmSegment()},
        {"E201.x", "Dasher", Dasher()},
    });

    Model a = SidePart(-1, 2.4f, "PartA", palette::EnemyMagenta());
    Model b = SidePart(1, 3.6f, "PartB", palette::EnemyTeal());
    Model c = CentrePart();
    out.push_back({"ar118_01.x", a});
    out.push_back({"ar118_02.x", b});
    out.push_back({"ar118_03.x", c});

    // Side parts: key 1 flares the blade forward and wide (the attack stance), key 3 draws it
    // up and in.
    auto flare = [](float side) {
        return [side](V3 p) {
            float out = std::max(0.0f, p.x * side - 1.2f);
            return V3{p.x + side * out * 0.35f, p.y + out * 0.25f, p.z - out * 0.9f};
        };
    };
    auto clench = [](float side) {
        return [side](V3 p) {
            float out = std::max(0.0f, p.x * side - 1.2f);
            return V3{p.x - side * out * 0.3f, p.y + out * 0.8f, p.z + out * 0.4f};
        };
    };
    for (auto& k : KeySet("E118_", a, {1.0f, 0.2f, 0.6f, 1}, flare(-1), clench(-1))) out.push_back(std::move(k));
    for (auto& k : KeySet("E119_", b, {0.2f, 0.9f, 0.8f, 1}, flare(1), clench(1))) out.push_back(std::move(k));
    // Centre: key 1 sweeps the wings forward, key 3 lifts them and swells the core.
    auto sweep = [](V3 p) {
        float out = std::max(0.0f, std::fabs(p.x) - 3.0f);
        return V3{p.x * 1.05f, p.y + out * 0.1f, p.z - out * 0.55f};
    };
    auto lift = [](V3 p) {
        float out = std::max(0.0f, std::fabs(p.x) - 3.0f);
        float in = std::max(0.0f, 3.0f - std::fabs(p.x)) / 3.0f;
        return V3{p.x * 0.92f, p.y * (1 + in * 0.5f) + out * 0.45f, p.z + out * 0.35f};
    };
    for (auto& k : KeySet("E200_", c, {1.0f, 0.55f, 0.1f, 1}, sweep, lift)) out.push_back(std::move(k));
    return out;
}

}  // namespace assetgen
