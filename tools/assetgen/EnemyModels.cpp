// Enemies (noses toward -z, the player's side), enemy bullets and falling debris. Enemies are
// hard-edged and dark-bodied with hot accents; bullets are glowing balls with halos, so that
// what hurts reads at a glance against what can be shot.
#include <cstdio>

#include "Assets.h"
#include "Kit.h"

namespace assetgen {

namespace {

using Outline = std::vector<std::array<float, 2>>;

// Walks the right half backwards and appends each point with x negated, so the outline goes on
// round in one direction. Points with x exactly 0 are skipped, because their mirror would be the
// same corner twice: Beetle's five points, two of them on the axis, become eight. The input should
// therefore start and end on the axis.
Outline MirrorOutline(const Outline& right) {
    Outline o = right;
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if ((*it)[0] != 0) o.push_back({-(*it)[0], (*it)[1]});
    return o;
}

// E003: the common dart fighter of the rows.
Mesh Dart() {
    Mesh m;
    m.name = "DartMesh";
    int body = m.Use(palette::EnemyMagenta());
    int wing = m.Use(palette::EnemyViolet());
    int dark = m.Use(palette::HullDark());
    int eye = m.Use(palette::EyeRed());
    int trim = m.Use(palette::EnemyGold());
    m.Lathe({{0.0f, -0.95f}, {0.22f, -0.55f}, {0.30f, 0.10f}, {0.24f, 0.60f}, {0.0f, 0.70f}}, 6, true, body, 0.8f,
            kPi / 6);
    m.Ellipsoid({0, 0.16f, -0.40f}, {0.11f, 0.08f, 0.18f}, 8, 5, eye);
    // The wing is built once on the +x side, with material indices taken from m, then added as it
    // is and again mirrored. Changes to one wing belong here, before the two appends, so that both
    // sides stay alike.
    Mesh right = m.Part();
    right.BeveledSlab({{0.18f, -0.15f}, {0.95f, -0.70f}, {0.98f, -0.45f}, {0.28f, 0.62f}}, -0.06f, 0.08f, 0.08f, wing,
                      dark, dark);
    right.BeveledBox(0.86f, -0.78f, 1.0f, -0.30f, -0.08f, 0.14f, 0.03f, trim, dark);
    m.Append(right, M4::Identity());
    AddMirrorX(m, right);
    return m;
}

// E001: an orange saucer with a yellow eye and four fins.
Mesh Saucer() {
    Mesh m;
    m.name = "SaucerMesh";
    int body = m.Use(palette::EnemyOrange());
    int dark = m.Use(palette::EnemySteel());
    int eye = m.Use(palette::EyeYellow());
    int red = m.Use(palette::EnemyRed());
    // Profile points are {radius, y}. The eye below starts at {0.30, 0.22}, where this profile
    // ends, and uses the same 10 segments; change them together or a gap opens between body and
    // eye.
    AddRevolveY(m, {{0.0f, -0.18f}, {0.55f, -0.16f}, {0.90f, 0.0f}, {0.62f, 0.16f}, {0.30f, 0.22f}}, 10, true, dark);
    AddRevolveY(m, {{0.30f, 0.22f}, {0.22f, 0.36f}, {0.0f, 0.40f}}, 10, true, eye);
    for (int k = 0; k < 4; ++k) {
        Mesh fin = m.Part();
        // The fin is modelled along +x with its root at 0.45, well inside the 0.90 rim, so the
        // body hides the joint.
        fin.BeveledSlab({{0.45f, -0.12f}, {0.45f, 0.12f}, {1.0f, 0.05f}, {1.0f, -0.05f}}, -0.02f, 0.14f, 0.04f,
                        k % 2 ? red : body, dark);
        // Angles are 45, 135, 225 and 315 degrees, which puts the fins on the diagonals. Odd and
        // even k alternate colours, so opposite fins match.
        m.Append(fin, M4::RotationY(kPi / 4 + static_cast<float>(k) * kPi / 2));
    }
    // A warm ring around the rim.
    AddRevolveY(m, {{0.90f, 0.0f}, {0.78f, 0.08f}}, 10, true, body);
    return m;
}

// E002: an armoured beetle gunship with twin cannons.
Mesh Beetle() {
    Mesh m;
    m.name = "BeetleMesh";
    int shell = m.Use(palette::EnemyTeal());
    int dark = m.Use(palette::HullDark());
    int eye = m.Use(palette::EyeYellow());
    int steel = m.Use(palette::EnemySteel());
    Outline hull = MirrorOutline({{0.0f, -0.85f}, {0.55f, -0.60f}, {0.85f, 0.0f}, {0.70f, 0.70f}, {0.0f, 0.90f}});
    m.BeveledSlab(hull, -0.10f, 0.40f, 0.30f, shell, shell, dark);
    // Shell seam.
    m.BeveledBox(-0.04f, -0.30f, 0.04f, 0.75f, 0.38f, 0.44f, 0.01f, dark, dark);
    for (float x : {-0.45f, 0.45f}) {
        Mesh gun = m.Part();
        // Here the profile is {radius, z}, with the muzzle at z = -1.05. The hull edge at x = 0.45
        // lies near z = -0.65, so about 0.4 of the barrel shows and the rest is buried in the
        // shell.
        gun.Lathe({{0.0f, -1.05f}, {0.08f, -1.05f}, {0.09f, -0.40f}, {0.14f, -0.25f}, {0.0f, 0.0f}}, 6, true, steel);
        m.Append(gun, M4::Translation(x, 0.12f, 0));
        m.Ellipsoid({x * 0.5f, 0.30f, -0.55f}, {0.10f, 0.07f, 0.08f}, 6, 4, eye);
    }
    return m;
}

// E004: a small arrowhead drone of the swarms.
Mesh Drone() {
    Mesh m;
    m.name = "DroneMesh";
    int body = m.Use(palette::EnemyGold());
    int dark = m.Use(palette::HullDark());
    int core = m.Use(palette::EyeRed());
    // The outline is concave: the point at z = 0.25 is the notch between the tail tips at z =
    // 0.55.
    m.BeveledSlab({{0.0f, -0.75f}, {0.70f, 0.55f}, {0.0f, 0.25f}, {-0.70f, 0.55f}}, -0.06f, 0.16f, 0.18f, body, dark,
                  dark);
    // The base sits at y = 0.16, the top height of the slab, so the two heights have to move
    // together.
    m.Pyramid({{-0.16f, 0.16f, -0.05f}, {0.16f, 0.16f, -0.05f}, {0.16f, 0.16f, 0.25f}, {-0.16f, 0.16f, 0.25f}},
              {0, 0.40f, 0.08f}, core);
    return m;
}

// E005: a spiked mine.
Mesh Mine() {
    Mesh m;
    m.name = "MineMesh";
    int body = m.Use(palette::EnemyRed());
    int spike = m.Use(palette::EnemySteel());
    int light = m.Use(palette::EyeYellow());
    m.Ellipsoid({0, 0, 0}, {0.42f, 0.36f, 0.42f}, 10, 6, body);
    for (int k = 0; k < 8; ++k) {
        float a = static_cast<float>(k) * kPi / 4;
        // d points outwards in the horizontal plane and side is d turned by a right angle, so the
        // four base corners form a square facing along the spike. For k = 0, d is (1, 0, 0), the
        // corners are (0.34, ±0.1, ±0.1) and the tip is (0.72, 0, 0).
        V3 d{std::cos(a), 0, std::sin(a)};
        V3 side{-d.z, 0, d.x};
        // The base centre is at 0.34, less than the ball's radius of 0.42, which keeps the square
        // base hidden inside the body.
        V3 c = d * 0.34f;
        float s = 0.10f;
        m.Pyramid({c + side * s + V3{0, s, 0}, c - side * s + V3{0, s, 0}, c - side * s - V3{0, s, 0},
                   c + side * s - V3{0, s, 0}},
                  d * 0.72f, spike);
    }
    m.Pyramid({{-0.1f, 0.3f, -0.1f}, {0.1f, 0.3f, -0.1f}, {0.1f, 0.3f, 0.1f}, {-0.1f, 0.3f, 0.1f}}, {0, 0.55f, 0},
              light);
    return m;
}

// E011: a gun platform with a turret of three barrels.
Mesh Platform() {
    Mesh m;
    m.name = "PlatformMesh";
    int deck = m.Use(palette::EnemySteel());
    int dark = m.Use(palette::HullDark());
    int light = m.Use(Paint(0.2f, 0.7f, 1.0f, 0.8f));
    int turret = m.Use(Paint(0.22f, 0.30f, 0.50f));
    Outline oct;
    for (int k = 0; k < 8; ++k) {
        // The half step of 22.5 degrees puts flat sides, not corners, across the x and z axes. The
        // first corner is about (0.88, 0.36), so the deck reaches 0.88 towards the player.
        float a = kPi / 8 + static_cast<float>(k) * kPi / 4;
        oct.push_back({0.95f * std::cos(a), 0.95f * std::sin(a)});
    }
    m.BeveledSlab(oct, -0.12f, 0.20f, 0.18f, deck, dark, dark);
    // Stepping k by 2 with the same angle formula puts a light near every other corner, four in
    // all, pulled in from 0.95 to 0.72 so that they stay on the deck.
    for (int k = 0; k < 8; k += 2) {
        float a = kPi / 8 + static_cast<float>(k) * kPi / 4;
        m.Ellipsoid({0.72f * std::cos(a), 0.16f, 0.72f * std::sin(a)}, {0.07f, 0.05f, 0.07f}, 6, 3, light);
    }
    AddRevolveY(m, {{0.48f, 0.18f}, {0.45f, 0.40f}, {0.25f, 0.55f}, {0.0f, 0.58f}}, 8, true, turret);
    for (float x : {-0.18f, 0.0f, 0.18f}) {
        Mesh gun = m.Part();
        // The rear end at z = -0.20 lies inside the turret, while the muzzle at z = -1.05 reaches
        // past the deck's front edge at about z = -0.88.
        gun.Lathe({{0.0f, -1.05f}, {0.06f, -1.05f}, {0.06f, -0.30f}, {0.0f, -0.20f}}, 6, true, dark);
        m.Append(gun, M4::Translation(x, 0.38f, 0));
    }
    return m;
}

// E013: a cross-shaped carrier with four docking pads and a green core.
Mesh Carrier() {
    Mesh m;
    m.name = "CarrierMesh";
    int body = m.Use(palette::EnemyViolet());
    int dark = m.Use(palette::HullDark());
    int core = m.Use(Paint(0.3f, 1.0f, 0.4f, 0.8f));
    int pad = m.Use(palette::EnemyGold());
    for (int k = 0; k < 4; ++k) {
        Mesh arm = m.Part();
        // The arm starts at radius 0.25, inside the hub's 0.42 to 0.45, so its inner end never
        // shows.
        arm.BeveledSlab({{0.25f, -0.22f}, {0.25f, 0.22f}, {0.80f, 0.16f}, {0.80f, -0.16f}}, -0.08f, 0.16f, 0.08f, body,
                        dark, dark);
        Mesh padMesh = m.Part();
        AddRevolveY(padMesh, {{0.0f, -0.06f}, {0.24f, -0.06f}, {0.22f, 0.20f}, {0.12f, 0.22f}}, 8, true, pad);
        // The pad is centred just past the arm's end at 0.80 and overlaps it. It joins the arm
        // before the arm is turned, so one rotation places both.
        arm.Append(padMesh, M4::Translation(0.82f, 0, 0));
        m.Append(arm, M4::RotationY(static_cast<float>(k) * kPi / 2));
    }
    AddRevolveY(m, {{0.0f, -0.12f}, {0.42f, -0.10f}, {0.45f, 0.12f}, {0.30f, 0.26f}}, 8, true, dark);
    AddRevolveY(m, {{0.30f, 0.26f}, {0.18f, 0.36f}, {0.0f, 0.38f}}, 8, true, core);
    return m;
}

// ET001: the carrier's satellite pods, a double pyramid with a ring.
Mesh Satellite() {
    Mesh m;
    m.name = "SatelliteMesh";
    int body = m.Use(Paint(0.15f, 0.45f, 0.55f));
    int ring = m.Use(palette::EnemyMagenta());
    int core = m.Use(Paint(0.6f, 1.0f, 1.0f, 0.8f));
    // Both pyramids share this base square, one with its apex above and one below, which makes a
    // closed body. Its corners at 0.45 leave a gap of 0.10 to the ring's inner radius of 0.55.
    std::vector<V3> sq = {{0.45f, 0, 0}, {0, 0, 0.45f}, {-0.45f, 0, 0}, {0, 0, -0.45f}};
    m.Pyramid(sq, {0, 0.40f, 0}, body);
    m.Pyramid(sq, {0, -0.30f, 0}, body);
    AddRevolveY(m, {{0.55f, -0.04f}, {0.72f, 0.0f}, {0.55f, 0.06f}}, 12, true, ring);
    m.Ellipsoid({0, 0.34f, 0}, {0.09f, 0.09f, 0.09f}, 6, 4, core);
    return m;
}

// E0016: the relay carriers that cross the field sideways (nose toward -x).
Mesh Transport() {
    Mesh m;
    m.name = "TransportMesh";
    int body = m.Use(Paint(0.40f, 0.38f, 0.30f));
    int dark = m.Use(palette::HullDark());
    int bay = m.Use(Paint(0.2f, 0.9f, 1.0f, 0.7f));
    int stripe = m.Use(palette::EnemyRed());
    Mesh hull = m.Part();
    hull.Lathe({{0.0f, -0.95f}, {0.26f, -0.80f}, {0.40f, -0.30f}, {0.40f, 0.55f}, {0.28f, 0.90f}, {0.0f, 0.95f}}, 8,
               true, body, 0.6f, kPi / 8);
    // The stripe is 0.55 wide to each side, more than the hull's largest radius of 0.40, so it
    // stands out as a stub on both flanks.
    hull.BeveledBox(-0.55f, -0.15f, 0.55f, 0.35f, -0.05f, 0.08f, 0.05f, stripe, dark);
    hull.BeveledBox(-0.12f, -0.45f, 0.12f, 0.45f, 0.18f, 0.30f, 0.04f, bay, dark);
    // The hull is built along z; turn it so the nose points to -x.
    m.Append(hull, M4::RotationY(-kPi / 2) * M4::Scaling(1, 1, 1.35f));
    return m;
}

// E0015_1 and E0015_3: the relay's wedge fighters (line members and heavier reserves).
Mesh Wedge(const Material& top, const Material& accent, float scale) {
    Mesh m;
    m.name = "WedgeMesh";
    int t = m.Use(top);
    int a = m.Use(accent);
    int dark = m.Use(palette::HullDark());
    int eye = m.Use(palette::EyeRed());
    m.BeveledSlab({{0.0f, -0.95f}, {0.95f, 0.45f}, {0.55f, 0.70f}, {0.0f, 0.35f}, {-0.55f, 0.70f}, {-0.95f, 0.45f}},
                  -0.08f, 0.22f, 0.22f, t, dark, dark);
    // Multiplying by x mirrors the fin but also reverses the order of its corners, so the slab
    // call has to take outlines of either winding.
    for (float x : {-1.0f, 1.0f})
        m.BeveledSlab({{0.55f * x, 0.10f}, {0.90f * x, 0.45f}, {0.60f * x, 0.60f}, {0.40f * x, 0.35f}}, 0.0f, 0.34f,
                      0.06f, a, dark);
    m.Ellipsoid({0, 0.20f, -0.30f}, {0.12f, 0.08f, 0.22f}, 8, 5, eye);
    // Done last so that it covers every piece. Height keeps its size: at a scale of 1.05 the half
    // width grows from 0.95 to 0.9975 while the top stays where it was.
    m.Transform(M4::Scaling(scale, 1, scale));
    return m;
}

// A bright core in a wider, flatter halo. The halo's centre is lowered so that its top is at y =
// 0.11, below the core's 0.30, and the core stays uncovered when seen from above.
Mesh Spark(const Material& core, const Material& halo) {
    Mesh m;
    m.name = "SparkMesh";
    int c = m.Use(core);
    int h = m.Use(halo);
    m.Ellipsoid({0, 0, 0}, {0.40f, 0.30f, 0.26f}, 10, 6, c);
    m.Ellipsoid({0, -0.05f, 0}, {0.72f, 0.16f, 0.48f}, 12, 6, h);
    return m;
}

// T001: the common enemy bullet.
Mesh Bullet() {
    Mesh m;
    m.name = "BulletMesh";
    AddGlowBall(m, {0, 0.1f, 0}, 0.20f, 0.40f, palette::BulletCore(), WithAlpha(palette::BulletHalo(), 0.9f));
    return m;
}

// T002: an orange lance, the saucers' shot.
Mesh Lance() {
    Mesh m;
    m.name = "LanceMesh";
    int core = m.Use(palette::LanceCore());
    int halo = m.Use(WithAlpha(palette::LanceHalo(), 0.85f));
    m.Lathe({{0.0f, -0.60f}, {0.16f, -0.10f}, {0.14f, 0.20f}, {0.0f, 0.60f}}, 6, true, core, 1.2f);
    // The halo is 0.12 longer than the core at both ends, but its top is only at y = 0.06, so the
    // core rises through it.
    m.Ellipsoid({0, -0.04f, 0}, {0.40f, 0.10f, 0.72f}, 10, 6, halo);
    return m;
}

// BS001: the final boss's heavy plasma shot.
Mesh Plasma() {
    Mesh m;
    m.name = "PlasmaMesh";
    AddGlowBall(m, {0, 0.1f, 0}, 0.36f, 0.70f, palette::BulletCore(), WithAlpha(palette::PlasmaHalo(), 0.9f));
    int spike = m.Use(palette::PlasmaSpike());
    for (int k = 0; k < 6; ++k) {
        float a = static_cast<float>(k) * kPi / 3;
        V3 d{std::cos(a), 0, std::sin(a)};
        V3 side{-d.z, 0, d.x};
        // Each spike has a triangular base 0.3 from the centre and its tip at 0.85, past both
        // radii given to the glow ball (0.36 and 0.70), so the points show outside the glow.
        m.Pyramid({d * 0.3f + side * 0.1f, d * 0.3f + V3{0, 0.12f, 0}, d * 0.3f - side * 0.1f},
                  d * 0.85f + V3{0, 0.1f, 0}, spike, spike);
    }
    return m;
}

// tyubox: a wrecked cargo crate, tilted but not tumbling as it falls.
Mesh Crate() {
    Mesh m;
    m.name = "CrateMesh";
    int metal = m.Use(Paint(0.32f, 0.28f, 0.24f));
    int dark = m.Use(palette::HullDark());
    int stripe = m.Use(Paint(0.55f, 0.45f, 0.05f));
    int panel = m.Use(Paint(0.22f, 0.24f, 0.28f));
    // One corner is cut off between (-0.75, 0.55) and (-0.45, 0.75), which breaks the square. The
    // boxes added below start at y = 0.33, sunk 0.02 under the slab's top at 0.35, so no gap shows
    // beneath them.
    m.BeveledSlab({{-0.75f, -0.75f}, {-0.75f, 0.55f}, {-0.45f, 0.75f}, {0.75f, 0.75f}, {0.75f, -0.75f}}, -0.4f, 0.35f,
                  0.16f, panel, metal, dark);
    m.BeveledBox(-0.55f, -0.62f, 0.55f, -0.38f, 0.33f, 0.42f, 0.04f, stripe, dark);
    m.BeveledBox(-0.55f, 0.05f, -0.15f, 0.45f, 0.33f, 0.40f, 0.04f, metal, dark);
    m.BeveledBox(0.10f, 0.05f, 0.50f, 0.45f, 0.33f, 0.40f, 0.04f, metal, dark);
    return m;
}

}  // namespace

// The builders above are local to this source, so a new model is reachable only once it has an
// entry here. Wedge and Spark serve two entries each, told apart by their materials and, for
// Wedge, the scale.
std::vector<NamedModel> BuildEnemyModels() {
    return SingleFrames({
        {"E001.x", "Saucer", Saucer()},
        {"E002.x", "Beetle", Beetle()},
        {"E003.x", "Dart", Dart()},
        {"E004.x", "Drone", Drone()},
        {"E005.x", "Mine", Mine()},
        {"E011.x", "Platform", Platform()},
        {"E013.x", "Carrier", Carrier()},
        {"ET001.x", "Satellite", Satellite()},
        {"E0016.x", "Transport", Transport()},
        {"E0015_1.x", "WedgeLine", Wedge(Paint(0.45f, 0.47f, 0.50f), palette::EnemyTeal(), 1.0f)},
        {"E0015_2.x", "SparkCyan",
         Spark(Paint(0.7f, 1.0f, 1.0f, 0.9f), WithAlpha(Paint(0.2f, 0.8f, 1.0f, 0.6f), 0.5f))},
        {"E0015_3.x", "WedgeReserve", Wedge(palette::EnemyRed(), palette::EnemyGold(), 1.05f)},
        {"E0015_4.x", "SparkAmber", Spark(Paint(1.0f, 0.9f, 0.6f, 0.9f), WithAlpha(palette::BulletOrange(), 0.5f))},
        {"T001.x", "Bullet", Bullet()},
        {"T002.x", "Lance", Lance()},
        {"BS001.x", "Plasma", Plasma()},
        {"tyubox.x", "Crate", Crate()},
    });
}

}  // namespace assetgen
