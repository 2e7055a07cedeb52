// Notices, capsules, the bomb animation pieces and the ending's words. The notices are drawn
// between the camera and the play plane (y 9 to 10) at x = 3, so their words are laid out
// around local x = -3 to appear centred on the screen.
#include "Assets.h"
#include "Kit.h"
#include "PixelFont.h"

namespace assetgen {

namespace {

// m.x, at (10, 10, 3.7): top right, below the bars; the words end left of the screen edge.
Mesh BombReady() {
    Mesh m;
    m.name = "BombReadyMesh";
    int face = m.Use(Paint(0.55f, 0.32f, 0.02f, 0.25f));
    int side = m.Use(Paint(0.40f, 0.08f, 0.02f));
    const std::string text = "BOMB READY";
    float cell = 0.14f;
    float width = static_cast<float>(TextWidth(text)) * cell;
    AddText(m, text, cell, 0, 0.12f, face, side, 1.3f - width * 0.5f, -1.1f);
    return m;
}

void HazardStripes(Mesh& m, float x0, float x1, float z0, float z1, int yellow, int black) {
    float w = (z1 - z0);
    int n = static_cast<int>((x1 - x0) / w);
    for (int i = 0; i < n; ++i) {
        float a = x0 + static_cast<float>(i) * w;
        m.Prism({{a, z0}, {a + w * 0.5f, z1}, {a + w, z1}, {a + w * 0.5f, z0}}, 0.0f, 0.05f, i % 2 ? black : yellow,
                black);
    }
}

// warm.x: the warning before the boss, on a black panel with hazard stripes.
Mesh Warning() {
    Mesh m;
    m.name = "WarningMesh";
    int panel = m.Use(Paint(0.06f, 0.02f, 0.02f));
    int rim = m.Use(Paint(0.30f, 0.04f, 0.04f));
    int face = m.Use(Paint(0.55f, 0.05f, 0.03f, 0.5f));
    int side = m.Use(Paint(0.30f, 0.02f, 0.02f));
    int yellow = m.Use(Paint(0.55f, 0.45f, 0.02f, 0.2f));
    int black = m.Use(Paint(0.05f, 0.05f, 0.05f));
    float cx = -3.0f;
    m.BeveledBox(cx - 7.4f, -2.2f, cx + 7.4f, 2.2f, -0.35f, -0.05f, 0.15f, panel, rim);
    HazardStripes(m, cx - 7.0f, cx + 7.0f, 1.45f, 1.95f, yellow, black);
    HazardStripes(m, cx - 7.0f, cx + 7.0f, -1.95f, -1.45f, yellow, black);
    AddText(m, "WARNING", 0.29f, 0.0f, 0.18f, face, side, cx, 0);
    return m;
}

// clear.x: stage clear, in gold between two bars of light.
Mesh Clear() {
    Mesh m;
    m.name = "ClearMesh";
    int face = m.Use(Paint(0.55f, 0.42f, 0.05f, 0.3f));
    int side = m.Use(Paint(0.35f, 0.15f, 0.02f));
    int bar = m.Use(Paint(0.15f, 0.55f, 0.65f, 0.5f));
    float cx = -3.0f;
    AddText(m, "STAGE CLEAR", 0.21f, 0.0f, 0.16f, face, side, cx, 0);
    m.BeveledBox(cx - 7.2f, 1.1f, cx + 7.2f, 1.35f, 0.0f, 0.08f, 0.06f, bar, bar);
    m.BeveledBox(cx - 7.2f, -1.35f, cx + 7.2f, -1.1f, 0.0f, 0.08f, 0.06f, bar, bar);
    return m;
}

// A pill lying across the field, its symbol on top.
Mesh Capsule(const Material& shell, const Material& band, bool cross) {
    Mesh m;
    m.name = "CapsuleMesh";
    int s = m.Use(shell);
    int b = m.Use(band);
    int mark = m.Use(Paint(0.55f, 0.55f, 0.55f, 0.4f));
    Mesh pill = m.Part();
    pill.Lathe({{0.0f, -0.72f}, {0.20f, -0.66f}, {0.30f, -0.50f}, {0.32f, -0.30f}}, 10, false, s);
    pill.Lathe({{0.32f, -0.30f}, {0.32f, 0.30f}}, 10, false, b);
    pill.Lathe({{0.32f, 0.30f}, {0.30f, 0.50f}, {0.20f, 0.66f}, {0.0f, 0.72f}}, 10, false, s);
    m.Append(pill, M4::RotationY(kPi / 2));
    if (cross) {
        m.BeveledBox(-0.22f, -0.07f, 0.22f, 0.07f, 0.28f, 0.38f, 0.02f, mark, mark);
        m.BeveledBox(-0.07f, -0.22f, 0.07f, 0.22f, 0.28f, 0.38f, 0.02f, mark, mark);
    } else {
        m.BeveledSlab({{0.0f, -0.26f}, {-0.20f, 0.0f}, {0.0f, 0.26f}, {0.20f, 0.0f}}, 0.26f, 0.40f, 0.06f, mark, mark);
    }
    return m;
}

// The bomb animation: "HELIX BOMB" falls into place (mind.x), then its two words fly apart
// (mind1.x to the left, mind2.x to the right). All three share one layout.
Mesh BombWords(bool left, bool right) {
    Mesh m;
    m.name = "BombWordsMesh";
    int face = m.Use(Paint(0.25f, 0.50f, 0.60f, 0.5f));
    int side = m.Use(Paint(0.05f, 0.15f, 0.45f));
    int bar = m.Use(Paint(0.60f, 0.35f, 0.05f, 0.5f));
    const float cell = 0.24f;
    const float cx = -3.0f;
    const std::string whole = "HELIX BOMB";
    float width = static_cast<float>(TextWidth(whole)) * cell;
    float x0 = cx - width * 0.5f;
    float helixW = static_cast<float>(TextWidth("HELIX")) * cell;
    float bombW = static_cast<float>(TextWidth("BOMB")) * cell;
    if (left) {
        AddText(m, "HELIX", cell, 0.0f, 0.2f, face, side, x0 + helixW * 0.5f, 0);
        m.BeveledBox(x0, -1.35f, x0 + helixW, -1.1f, 0.0f, 0.1f, 0.06f, bar, bar);
    }
    if (right) {
        float bx = x0 + width - bombW;
        AddText(m, "BOMB", cell, 0.0f, 0.2f, face, side, bx + bombW * 0.5f, 0);
        m.BeveledBox(bx, -1.35f, bx + bombW, -1.1f, 0.0f, 0.1f, 0.06f, bar, bar);
    }
    return m;
}

// The ending's words, falling with the debris.
Mesh EndingWords(const std::vector<std::string>& lines, float cell, const Material& faceMat, const Material& sideMat) {
    Mesh m;
    m.name = "EndingMesh";
    int face = m.Use(faceMat);
    int side = m.Use(sideMat);
    float lineH = static_cast<float>(kGlyphH + 3) * cell;
    float top = (static_cast<float>(lines.size()) - 1) * lineH * 0.5f;
    for (size_t i = 0; i < lines.size(); ++i)
        AddText(m, lines[i], cell, 0.0f, 0.2f, face, side, 0, top - static_cast<float>(i) * lineH);
    return m;
}

}  // namespace

std::vector<NamedModel> BuildItemModels() {
    return SingleFrames({
        {"m.x", "BombReady", BombReady()},
        {"warm.x", "Warning", Warning()},
        {"clear.x", "StageClear", Clear()},
        {"cap001.x", "LifeCapsule", Capsule(Paint(0.08f, 0.42f, 0.14f, 0.1f), Paint(0.50f, 0.50f, 0.50f, 0.1f), true)},
        {"cap002.x", "GaugeCapsule",
         Capsule(Paint(0.08f, 0.20f, 0.55f, 0.1f), Paint(0.55f, 0.45f, 0.05f, 0.1f), false)},
        {"mind.x", "BombWords", BombWords(true, true)},
        {"mind1.x", "BombWordLeft", BombWords(true, false)},
        {"mind2.x", "BombWordRight", BombWords(false, true)},
        {"scatack.x", "MissionComplete",
         EndingWords({"MISSION", "COMPLETE!"}, 0.2f, Paint(0.55f, 0.42f, 0.05f, 0.3f), Paint(0.35f, 0.12f, 0.02f))},
        {"thanks.x", "ThankYou",
         EndingWords({"THANK YOU", "FOR PLAYING"}, 0.2f, Paint(0.25f, 0.5f, 0.6f, 0.4f), Paint(0.05f, 0.15f, 0.45f))},
    });
}

}  // namespace assetgen
