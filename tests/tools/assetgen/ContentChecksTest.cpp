// The content judged as a player sees and hears it, measured from the committed files: bullets
// stand out from the field and the stars (also to colour-blind eyes), the head-up bars differ
// in lightness, the music played through the game's own mixer never clips and sits at a
// desktop's loudness, the song is long and varied, the title picture is centred on the screen,
// the models show form under the game's one light, and the hit clip has a body.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "platform/audio/Loader.h"
#include "platform/audio/Performance.h"
#include "platform/audio/Volume.h"
#include "platform/xfile/FrameTree.h"
#include "platform/xfile/MeshData.h"
#include "platform/xfile/XFile.h"
#include "support/SimRun.h"
#include "support/TempDir.h"
#include "tests/tools/assetgen/AssetFiles.h"
#include "tests/tools/assetgen/Colour.h"
#include "tests/tools/assetgen/Loudness.h"
#include "tests/tools/assetgen/MidiFile.h"

using namespace assetgen_test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const Vision kVisions[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};
const Colour kField{0, 0, 0};

// ---- models -------------------------------------------------------------------------------

std::vector<xfile::MeshData> Meshes(const std::string& file) {
    std::vector<xfile::MeshData> out;
    xfile::Error e;
    auto doc = xfile::Document::Load(SourceDir() + "/data/" + file, &e);
    xfile::FrameNode root;
    if (!doc || !xfile::BuildFrameTree(*doc, &root, &e)) {
        ADD_FAILURE() << file << ": " << e.ToString();
        return out;
    }
    std::function<void(const xfile::FrameNode&)> walk = [&](const xfile::FrameNode& n) {
        for (const auto* m : n.meshes) {
            xfile::MeshData d;
            if (xfile::ConvertMesh(*m, &d, &e)) out.push_back(std::move(d));
        }
        for (const auto& c : n.children) walk(c);
    };
    walk(root);
    return out;
}

Colour Clamped(double r, double g, double b) {
    return {std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0)};
}

// What the game's lighting makes of a material on a face whose normal has `up` as its y: white
// ambient light times the material's colour, the light from straight above times the diffuse
// colour (the vertex colour where the mesh has them) and the upward part of the normal, plus
// the glow; blended by the diffuse alpha over the black field.
Colour Seen(const xfile::MaterialData& m, xfile::ColorRgba diffuse, double up) {
    const double lit = std::max(0.0, up);
    Colour c = Clamped(m.emissive.r + m.diffuse.r + diffuse.r * lit, m.emissive.g + m.diffuse.g + diffuse.g * lit,
                       m.emissive.b + m.diffuse.b + diffuse.b * lit);
    return {c.r * diffuse.a, c.g * diffuse.a, c.b * diffuse.a};
}

struct Bullet {
    Colour halo;  // the translucent halo's rim, lit by the ambient light alone
    Colour core;  // the opaque core's top
};

Bullet BulletColours(const std::string& file) {
    Bullet b;
    for (const xfile::MeshData& mesh : Meshes(file)) {
        double haloAlpha = 2, coreLight = -1;
        for (const xfile::MaterialData& m : mesh.materials) {
            if (m.diffuse.a < 1 && m.diffuse.a < haloAlpha) {
                haloAlpha = m.diffuse.a;
                b.halo = Seen(m, m.diffuse, 0);
            }
            Colour top = Seen(m, m.diffuse, 1);
            if (m.diffuse.a >= 1 && Luminance(top) > coreLight) {
                coreLight = Luminance(top);
                b.core = top;
            }
        }
    }
    return b;
}

const char* const kBulletFiles[] = {"T001.x", "T002.x", "BS001.x"};
const char* const kPlayerShotFiles[] = {"AT010.x", "AT011.x"};

// ---- pictures -----------------------------------------------------------------------------

struct Bitmap {
    int width = 0, height = 0;
    std::vector<Colour> px;  // top-down
    Colour At(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
};

Bitmap ReadBmp(const std::string& file) {
    Bitmap b;
    std::vector<uint8_t> bytes = ReadAll(SourceDir() + "/data/" + file);
    if (bytes.size() < 54) {
        ADD_FAILURE() << file << " is missing";
        return b;
    }
    b.width = static_cast<int>(Le32(bytes, 18));
    b.height = static_cast<int>(Le32(bytes, 22));
    const size_t row = (static_cast<size_t>(b.width) * 3 + 3) & ~size_t{3}, offset = Le32(bytes, 10);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            size_t p = offset + static_cast<size_t>(b.height - 1 - y) * row + static_cast<size_t>(x) * 3;
            b.px.push_back({bytes.at(p + 2) / 255.0, bytes.at(p + 1) / 255.0, bytes.at(p) / 255.0});
        }
    return b;
}

Colour BrightestStarPixel() {
    Bitmap star = ReadBmp("BG001.bmp");
    Colour best;
    for (const Colour& c : star.px)
        if (Luminance(c) > Luminance(best)) best = c;
    return best;
}

// ---- the checks ---------------------------------------------------------------------------

double WorstBulletContrast(bool colourBlind) {
    double worst = 1e9;
    for (const char* f : kBulletFiles)
        for (Vision v : kVisions)
            if ((v != Vision::Normal) == colourBlind)
                worst = std::min(worst, Contrast(Simulate(BulletColours(f).halo, v), kField));
    return worst;
}

// The smallest colour difference between a bullet (halo or core) and the brightest star pixel,
// under every kind of vision.
double BulletStarSeparation() {
    const Colour star = BrightestStarPixel();
    double worst = 1e9;
    for (const char* f : kBulletFiles) {
        Bullet b = BulletColours(f);
        for (Vision v : kVisions)
            for (Colour c : {b.halo, b.core}) worst = std::min(worst, DeltaE(Simulate(c, v), Simulate(star, v)));
    }
    return worst;
}

// How much brighter the dimmest bullet halo is than the brightest star (contrast ratio).
double BulletOverStarLuminance() {
    const double star = Luminance(BrightestStarPixel());
    double worst = 1e9;
    for (const char* f : kBulletFiles)
        worst = std::min(worst, (Luminance(BulletColours(f).halo) + 0.05) / (star + 0.05));
    return worst;
}

// The star's blue share minus the bluest bullet's: positive when the stars are cooler.
double StarCoolerThanBullets() {
    const Colour star = BrightestStarPixel();
    auto blueShare = [](Colour c) { return c.b / std::max(1e-6, c.r + c.g + c.b); };
    double bluest = 0;
    for (const char* f : kBulletFiles) bluest = std::max(bluest, blueShare(BulletColours(f).halo));
    return blueShare(star) - bluest;
}

double BulletHueFromPlayerShots() {
    double nearest = 360;
    for (const char* f : kBulletFiles)
        for (const char* s : kPlayerShotFiles)
            for (const xfile::MeshData& mesh : Meshes(s))
                for (const xfile::MaterialData& m : mesh.materials) {
                    Colour shot = Seen(m, m.diffuse, 1);
                    if (std::max({shot.r, shot.g, shot.b}) - std::min({shot.r, shot.g, shot.b}) < 0.25)
                        continue;  // a white core has no hue
                    nearest = std::min(nearest, HueDistance(BulletColours(f).halo, shot));
                }
    return nearest;
}

// Mean L* of the five bands of hp.bmp (rim rows left out): life, gauge 0-2, boss.
std::array<double, 5> BandLightness(Vision v) {
    Bitmap bars = ReadBmp("hp.bmp");
    std::array<double, 5> mean{};
    if (bars.height < 80) return mean;
    for (int b = 0; b < 5; ++b) {
        double sum = 0;
        int n = 0;
        for (int y = b * 16 + 1; y < b * 16 + 15; ++y)
            for (int x = 0; x < bars.width; ++x, ++n) sum += ToLab(Simulate(bars.At(x, y), v)).l;
        mean[static_cast<size_t>(b)] = sum / n;
    }
    return mean;
}

// The smallest L* difference between the life band, each gauge band and the boss band.
double BandLightnessSeparation() {
    double worst = 1e9;
    for (Vision v : kVisions) {
        std::array<double, 5> l = BandLightness(v);
        for (int g = 1; g <= 3; ++g) {
            worst = std::min(worst, std::fabs(l[0] - l[static_cast<size_t>(g)]));
            worst = std::min(worst, std::fabs(l[4] - l[static_cast<size_t>(g)]));
        }
        worst = std::min(worst, std::fabs(l[0] - l[4]));
    }
    return worst;
}

// Number of clearly different shades (8-wide L* bins holding at least 5 % of the area) among the
// faces of a model's main material that can be seen from above.
int Shades(const std::string& file) {
    std::map<int, double> areaByBin;
    double total = 0;
    for (const xfile::MeshData& mesh : Meshes(file)) {
        std::map<uint32_t, double> areaByMaterial;
        auto area = [&](size_t t) {
            auto p = [&](int k) { return mesh.positions[mesh.indices[t * 3 + static_cast<size_t>(k)]]; };
            xfile::Float3 a = p(0), b = p(1), c = p(2);
            double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            return 0.5 * std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
        };
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) areaByMaterial[mesh.attributes[t]] += area(t);
        uint32_t main = 0;
        for (const auto& [m, a] : areaByMaterial)
            if (a > areaByMaterial[main]) main = m;
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
            if (mesh.attributes[t] != main || mesh.normals.empty()) continue;
            double nx = 0, ny = 0, nz = 0;
            xfile::ColorRgba colour = mesh.materials[main].diffuse;
            if (!mesh.colors.empty()) colour = {0, 0, 0, colour.a};
            for (int k = 0; k < 3; ++k) {
                uint32_t i = mesh.indices[t * 3 + static_cast<size_t>(k)];
                nx += mesh.normals[i].x;
                ny += mesh.normals[i].y;
                nz += mesh.normals[i].z;
                if (!mesh.colors.empty()) {
                    colour.r += mesh.colors[i].r / 3;
                    colour.g += mesh.colors[i].g / 3;
                    colour.b += mesh.colors[i].b / 3;
                }
            }
            double len = std::hypot(nx, ny, nz);
            if (len <= 0 || ny / len < -0.3) continue;  // undersides are not seen from above
            double l = ToLab(Seen(mesh.materials[main], colour, ny / len)).l;
            areaByBin[static_cast<int>(l / 8)] += area(t);
            total += area(t);
        }
    }
    int shades = 0;
    for (const auto& [bin, a] : areaByBin) shades += a >= 0.05 * total;
    return shades;
}

const char* const kFormModels[] = {"mm.x",   "E001.x",  "E002.x", "E003.x",   "E004.x",     "E005.x",     "E011.x",
                                   "E013.x", "E0016.x", "E201.x", "E001_2.x", "ar118_01.x", "ar118_02.x", "ar118_03.x"};

double FewestShades() {
    int fewest = 1000;
    for (const char* f : kFormModels) {
        int n = Shades(f);
        if (n < 3) ADD_FAILURE() << f << " shows " << n << " shades";
        fewest = std::min(fewest, n);
    }
    return fewest;
}

// ---- the song -----------------------------------------------------------------------------

constexpr uint32_t kBarTicks = 4 * 480;

MidiSummary Song() { return ReadMidi(ReadAll(SourceDir() + "/resources/bgm01.mid")); }

double SongBars() { return Song().trackEnds.empty() ? kNaN : Song().trackEnds[0] / static_cast<double>(kBarTicks); }

// The bar (counted from 1) in which the lead (channel 1) plays its first note.
double MelodyEntryBar() {
    for (const MidiNote& n : Song().notes)
        if (n.channel == 0) return 1 + n.tick / kBarTicks;
    return kNaN;
}

// Distinct per-bar patterns of a channel's notes (position in sixteenths and key, or position
// only) that recur in at least four bars: grooves or bass rhythms.
int RecurringBarPatterns(int channel, const std::set<int>& keys, bool withKeys) {
    std::map<uint32_t, std::set<std::pair<uint32_t, int>>> bars;
    for (const MidiNote& n : Song().notes)
        if (n.channel == channel && (keys.empty() || keys.count(n.key)))
            bars[n.tick / kBarTicks].insert({n.tick % kBarTicks / 120, withKeys ? n.key : 0});
    std::map<std::set<std::pair<uint32_t, int>>, int> counts;
    for (const auto& [bar, pattern] : bars) ++counts[pattern];
    int recurring = 0;
    for (const auto& [pattern, count] : counts) recurring += count >= 4;
    return recurring;
}

double DrumGrooves() { return RecurringBarPatterns(9, {35, 36, 38, 39, 40}, true); }
double BassRhythms() { return RecurringBarPatterns(4, {}, false); }

// ---- the mix ------------------------------------------------------------------------------

// One loop of the song as the game plays it at full music volume, through the game's mixer
// set-up on SDL's disk driver (without its real-time pacing), from its first sound on.
class RenderedLoop {
public:
    static const RenderedLoop& Get() {
        static const RenderedLoop loop;
        return loop;
    }
    std::vector<int16_t> samples;  // interleaved stereo, 44.1 kHz
    std::string error;

private:
    RenderedLoop() {
        MidiSummary song = Song();
        if (!song.error.empty() || song.trackEnds.empty()) {
            error = "the song cannot be read";
            return;
        }
        const double seconds = song.trackEnds[0] / 480.0 * song.tempo / 1e6;
        const size_t frames = static_cast<size_t>(seconds * 44100);
        testsupport::TempDir dir("helixmere-mix");
        const std::string out = (dir.Path() / "out.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        // The game's own mixer set-up: the device, the soundfont the game chooses, its volumes.
        audio::StartAudio();
        std::unique_ptr<audio::Performance> performance = audio::Performance::Create();
        if (!performance->InitAudio(16, &error)) {
            audio::StopAudio();
            error = "no audio device: " + error;
            return;
        }
        std::unique_ptr<audio::Loader> loader = audio::Loader::Create(&error);
        std::unique_ptr<audio::Segment> music = loader->LoadSegment(ReadAll(SourceDir() + "/resources/bgm01.mid"));
        if (!music || !performance->Download(*music)) {
            error = "the mixer cannot build the song: " + error;
        } else {
            error.clear();
            audio::SetVolumes(100, 100);
            music->SetLoopPoints(0, 0);
            music->SetRepeats(audio::kRepeatInfinite);
            // Unpaced, the device has written a lot of silence already: wait for the whole loop
            // after what it had written when the song started.
            std::error_code ec;
            const std::uintmax_t from = std::filesystem::file_size(out, ec);
            performance->PlaySegment(*music, 0);
            const std::uintmax_t want = from + (frames + 44100) * 4;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while ((std::filesystem::file_size(out, ec) < want || ec) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            performance->Unload(*music);
        }
        music.reset();
        loader.reset();
        performance->CloseDown();
        audio::StopAudio();
        if (!error.empty()) return;
        std::vector<uint8_t> raw = ReadAll(out);
        size_t first = 0;
        while (first + 1 < raw.size() / 2 && raw[2 * first] == 0 && raw[2 * first + 1] == 0) ++first;
        first -= first % 2;  // a whole stereo frame
        if (raw.size() / 2 < first + frames * 2) {
            error = "the disk driver wrote less than one loop (" + std::to_string(raw.size()) +
                    " bytes, sound from sample " + std::to_string(first) + ")";
            return;
        }
        samples.resize(frames * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(raw[2 * (first + i)] | (raw[2 * (first + i) + 1] << 8));
    }
};

double MixTruePeak() {
    const RenderedLoop& loop = RenderedLoop::Get();
    if (!loop.error.empty()) return ADD_FAILURE() << loop.error, kNaN;
    return TruePeak(loop.samples);
}

double MixLoudness() {
    const RenderedLoop& loop = RenderedLoop::Get();
    if (!loop.error.empty()) return ADD_FAILURE() << loop.error, kNaN;
    return IntegratedLoudness(loop.samples, 44100);
}

// ---- the hit clip and the title -----------------------------------------------------------

// Share of the hit clip's energy below 150 Hz.
double HitClipLowShare() {
    std::vector<uint8_t> b = ReadAll(SourceDir() + "/resources/hit.wav");
    if (b.size() < 44) return kNaN;
    size_t data = 12 + 8 + Le32(b, 16);
    size_t n = Le32(b, data + 4) / 2;
    const double rate = Le32(b, 24);
    std::vector<double> x(n);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        x[i] = static_cast<int16_t>(Le16(b, data + 8 + 2 * i)) / 32768.0;
        total += x[i] * x[i];
    }
    // Parseval: the bins below 150 Hz (and their mirror images) against all of it.
    double low = 0;
    const double pi = 3.14159265358979323846;
    for (size_t k = 0; static_cast<double>(k) * rate / static_cast<double>(n) < 150; ++k) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            double a = 2 * pi * static_cast<double>(k * i) / static_cast<double>(n);
            re += x[i] * std::cos(a);
            im -= x[i] * std::sin(a);
        }
        low += (k == 0 ? 1 : 2) * (re * re + im * im) / static_cast<double>(n);
    }
    return total > 0 ? low / total : kNaN;
}

// Horizontal distance of the title picture's bright area from the middle of the screen, as the
// game draws it.
double TitleCentreOffset() {
    const std::filesystem::path dir = testsupport::FreshTestDir("assetgen-content");
    const std::string shot = (dir / "title.png").string();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (testsupport::RunSim({"--data", SourceDir() + "/data", "--gl", "--shot", "title:" + shot}, dir) != 0)
        return ADD_FAILURE() << testsupport::Slurp(dir / "err"), kNaN;
    int w = 0, h = 0, channels = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &channels, 3);
    if (!px) return ADD_FAILURE() << "cannot read " << shot, kNaN;
    double sum = 0, weighted = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            double l = (p[0] + p[1] + p[2]) / 3.0;
            if (l > 60) {
                sum += l;
                weighted += l * x;
            }
        }
    stbi_image_free(px);
    return sum > 0 ? std::fabs(weighted / sum - w / 2.0) : kNaN;
}

struct ContentCheck {
    const char* what;
    double (*measure)();
    double min, max;
};

const ContentCheck kChecks[] = {
    {"bullet halo contrast against the field", [] { return WorstBulletContrast(false); }, 4.5, 1e9},
    {"bullet halo contrast, colour-blind", [] { return WorstBulletContrast(true); }, 3.0, 1e9},
    {"bullets apart from the stars (delta E, all visions)", BulletStarSeparation, 25, 1e9},
    {"bullet halos brighter than the stars", BulletOverStarLuminance, 1.5, 1e9},
    {"stars cooler than the bullets (blue share)", StarCoolerThanBullets, 0.1, 1},
    {"bullet hue from the player's shots (degrees)", BulletHueFromPlayerShots, 40, 180},
    {"bar bands' lightness apart (L*, all visions)", BandLightnessSeparation, 15, 100},
    {"models' fewest shades under the light", FewestShades, 3, 100},
    {"song length (bars)", SongBars, 96, 1000},
    {"melody's first bar", MelodyEntryBar, 1, 3},
    {"drum grooves", DrumGrooves, 3, 100},
    {"bass rhythms", BassRhythms, 3, 100},
    {"mix true peak (dBTP)", MixTruePeak, -100, -1},
    {"mix integrated loudness (LUFS)", MixLoudness, -18, -14},
    {"hit clip energy below 150 Hz", HitClipLowShare, 0.2, 1},
    {"title centre off the screen's middle (px)", TitleCentreOffset, 0, 8},
};

TEST(Content, MeetsWhatAPlayerNeeds) {
    for (const ContentCheck& c : kChecks) {
        const double v = c.measure();
        EXPECT_TRUE(v >= c.min && v <= c.max) << c.what << ": " << v << " (wanted " << c.min << " to " << c.max << ")";
        std::printf("%-55s %9.2f\n", c.what, v);
    }
}

}  // namespace
