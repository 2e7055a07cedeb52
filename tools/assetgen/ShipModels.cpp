// The player's ship (nose toward +z), its main and curved shots and the five bomb missiles.
#include "Assets.h"
#include "Kit.h"

namespace assetgen {

namespace {

// Lathe points are {radius, z}, so the fuselage runs from z -0.95 to its nose at 1.20. Parts on
// the centre line go straight into m, while the side parts are collected in a second mesh that is
// mirrored at the end. Material indices from m.Use are reused in the meshes that m.Part returns,
// so the numbering has to agree between them.
Mesh PlayerShip() {
    Mesh m;
    m.name = "ShipMesh";
    int hull = m.Use(palette::Hull());
    int blue = m.Use(palette::PlayerBlue());
    int dark = m.Use(palette::HullDark());
    int trim = m.Use(palette::PlayerTrim());
    int canopy = m.Use(palette::Canopy());
    int glow = m.Use(palette::EngineGlow());

    // Fuselage: a faceted spindle, flatter than it is wide.
    m.Lathe({{0.0f, -0.95f}, {0.22f, -0.92f}, {0.30f, -0.55f}, {0.30f, 0.15f}, {0.20f, 0.70f}, {0.0f, 1.20f}}, 8, true,
            hull, 0.65f, kPi / 8);
    // Canopy.
    m.Ellipsoid({0, 0.17f, 0.28f}, {0.13f, 0.10f, 0.32f}, 10, 6, canopy);

    // Holds the parts on the +x side only; their outlines start at x 0.20, inside the hull's
    // radius of 0.30, so they meet it without a gap.
    Mesh right = m.Part();
    // Main wing, swept back, with a bevelled top.
    right.BeveledSlab({{0.22f, 0.40f}, {1.05f, -0.38f}, {1.05f, -0.62f}, {0.22f, -0.72f}}, -0.07f, 0.07f, 0.07f, blue,
                      hull, dark);
    // Wing-tip fence.
    right.BeveledBox(1.0f, -0.68f, 1.12f, -0.25f, -0.10f, 0.16f, 0.03f, trim, trim, dark);
    // Canard.
    right.BeveledSlab({{0.20f, 0.62f}, {0.48f, 0.42f}, {0.48f, 0.34f}, {0.20f, 0.38f}}, -0.03f, 0.05f, 0.03f, blue,
                      hull);
    // Engine nacelle with an exhaust plume behind it.
    Mesh nacelle = m.Part();
    nacelle.Lathe({{0.0f, -0.98f}, {0.12f, -0.98f}, {0.15f, -0.75f}, {0.13f, -0.40f}, {0.0f, -0.25f}}, 8, true, dark);
    // The plume closes at z -0.98, exactly on the nacelle's flat rear end, and trails back to
    // -1.45.
    nacelle.Lathe({{0.0f, -1.45f}, {0.09f, -1.0f}, {0.0f, -0.98f}}, 6, true, glow);
    right.Append(nacelle, M4::Translation(0.36f, 0.02f, 0));
    // Tail fin: a swept plate standing on the wing root, leaning outward.
    Mesh fin = m.Part();
    fin.BeveledSlab({{0.0f, -0.90f}, {0.0f, -0.40f}, {0.42f, -0.70f}, {0.42f, -0.92f}}, -0.03f, 0.03f, 0.025f, trim,
                    hull);
    // The fin is outlined lying flat with x as its height, then turned up about z by about 70
    // degrees and only then moved to the wing root at x 0.22. Moving it first would swing that
    // offset round as well.
    right.Append(fin, M4::RotationZ(kPi / 2 - 0.35f) * M4::Translation(0.22f, 0.05f, 0));
    m.Append(right, M4::Identity());
    // Mirrors only the side parts; mirroring m would double the fuselage and canopy.
    AddMirrorX(m, right);
    return m;
}

Mesh MainShot() {
    Mesh m;
    m.name = "ShotMesh";
    int core = m.Use(palette::ShotCyan());
    int white = m.Use(Paint(0.8f, 0.95f, 1.0f, 1.0f));
    m.Lathe({{0.0f, -0.75f}, {0.10f, -0.35f}, {0.15f, 0.20f}}, 6, true, core);
    // Starts on the ring where the core ends, radius 0.15 at z 0.20, so the two colours join
    // without a step.
    m.Lathe({{0.15f, 0.20f}, {0.0f, 0.75f}}, 6, true, white);
    m.Transform(M4::Translation(0, 0.08f, 0));
    return m;
}

Mesh CurvedShot() {
    Mesh m;
    m.name = "CurvedShotMesh";
    int lime = m.Use(palette::ShotLime());
    int core = m.Use(Paint(0.95f, 1.0f, 0.7f, 1.0f));
    // An arrowhead of light.
    m.BeveledSlab({{0.0f, 0.55f}, {0.38f, -0.25f}, {0.0f, -0.05f}, {-0.38f, -0.25f}}, -0.06f, 0.10f, 0.10f, core, lime);
    // The tail ends at z 0.0, ahead of the arrowhead's notch at -0.05, which keeps the two pieces
    // joined.
    m.Lathe({{0.0f, -0.55f}, {0.07f, -0.2f}, {0.0f, 0.0f}}, 6, true, lime);
    return m;
}

Mesh Missile(const Material& body, const Material& stripe) {
    Mesh m;
    m.name = "MissileMesh";
    int b = m.Use(body);
    int s = m.Use(stripe);
    int dark = m.Use(palette::HullDark());
    int glow = m.Use(palette::EngineGlow());
    m.Lathe({{0.0f, -0.42f}, {0.09f, -0.42f}, {0.10f, -0.10f}, {0.10f, 0.18f}}, 8, true, b);
    m.Lathe({{0.10f, 0.18f}, {0.10f, 0.26f}}, 8, true, s);
    m.Lathe({{0.10f, 0.26f}, {0.07f, 0.40f}, {0.0f, 0.52f}}, 8, true, s);
    m.Lathe({{0.0f, -0.75f}, {0.07f, -0.44f}, {0.0f, -0.42f}}, 6, true, glow);
    for (int k = 0; k < 4; ++k) {
        Mesh fin = m.Part();
        fin.BeveledSlab({{0.08f, -0.40f}, {0.08f, -0.16f}, {0.24f, -0.34f}, {0.24f, -0.44f}}, -0.015f, 0.015f, 0.012f,
                        dark, dark);
        // Turns the fin to 45, 135, 225 and 315 degrees. Its root at 0.08 lies inside the body
        // radius of 0.09 to 0.10.
        m.Append(fin, M4::RotationZ(kPi / 4 + static_cast<float>(k) * kPi / 2));
    }
    m.SortByMaterial();
    return m;
}

}  // namespace

std::vector<NamedModel> BuildShipModels() {
    std::vector<NamedModel> out = SingleFrames({
        {"mm.x", "Ship", PlayerShip()},
        {"AT010.x", "MainShot", MainShot()},
        {"AT011.x", "CurvedShot", CurvedShot()},
    });
    const Material bodies[5] = {Paint(0.55f, 0.12f, 0.10f, 0.2f), Paint(0.60f, 0.32f, 0.05f, 0.2f),
                                Paint(0.58f, 0.52f, 0.08f, 0.2f), Paint(0.15f, 0.50f, 0.15f, 0.2f),
                                Paint(0.35f, 0.20f, 0.60f, 0.2f)};
    // The five missiles share one shape and stripe and differ in body colour; i + 1 gives the
    // names hx001.x to hx005.x.
    for (int i = 0; i < 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "hx00%d.x", i + 1);
        out.push_back({name, SingleFrame("Missile", Missile(bodies[i], Paint(0.9f, 0.9f, 0.85f, 0.3f)))});
    }
    return out;
}

}  // namespace assetgen
