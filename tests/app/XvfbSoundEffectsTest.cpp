// The sound_effects setting heard through SDL's disk audio driver: the game played under Xvfb
// (the test gamepad starts it and nobody steers, so the ship is soon hit), the music turned
// down to nothing so that only the clips sound. With the setting the output holds the start
// clip when the game starts and the hit clip at the first frame the trace shows hit points
// dropping; with the default it stays silent. (The game seeds from the clock, so the two runs
// differ; the simulator's golden trace holds the rules, which the clips never touch.) The clips are told apart by their loudness over
// time, which resampling to the device's rate keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/SimRun.h"
#include "tests/tools/sim/ProgramRun.h"

namespace {

using testsupport::Quote;

const std::filesystem::path kGame = std::filesystem::path(HELIXMERE_BINARY_DIR) / "helixmere";
const std::filesystem::path kResources = std::filesystem::path(HELIXMERE_SOURCE_DIR) / "resources";

constexpr int kRate = 44100;          // the device: 16-bit stereo
constexpr int kWindow = kRate / 100;  // loudness is compared in 10 ms steps

// Mean absolute level per 10 ms of a mono signal at the device's rate.
using Envelope = std::vector<double>;

Envelope EnvelopeOf(const std::vector<double>& samples, size_t from, size_t windows) {
    Envelope e;
    for (size_t w = 0; w < windows; ++w) {
        double sum = 0;
        for (size_t i = from + w * kWindow; i < from + (w + 1) * kWindow && i < samples.size(); ++i)
            sum += std::fabs(samples[i]);
        e.push_back(sum / kWindow);
    }
    return e;
}

// The clip's samples (channels averaged, full scale 1.0), repeated to the device's rate.
std::vector<double> ReadClip(const std::string& name) {
    std::ifstream in(kResources / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); };
    int channels = 1, bits = 16;
    uint32_t rate = kRate;
    std::vector<double> out;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            channels = u16(at + 10);
            rate = u32(at + 12);
            bits = u16(at + 22);
        } else if (id == "data") {
            const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
            const int repeat = static_cast<int>(kRate / rate);
            for (size_t f = at + 8; f + frameBytes <= at + 8 + size && f + frameBytes <= bytes.size();
                 f += frameBytes) {
                double v = 0;
                for (int c = 0; c < channels; ++c) {
                    if (bits == 8)
                        v += (static_cast<uint8_t>(bytes[f + c]) - 128) / 128.0;
                    else
                        v += static_cast<int16_t>(u16(f + 2 * c)) / 32768.0;
                }
                for (int r = 0; r < repeat; ++r) out.push_back(v / channels);
            }
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// Pearson correlation of two envelopes of the same length.
double Likeness(const Envelope& a, const Envelope& b) {
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= n, mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i)
        ab += (a[i] - ma) * (b[i] - mb), aa += (a[i] - ma) * (a[i] - ma), bb += (b[i] - mb) * (b[i] - mb);
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

struct GameRun {
    int status = -1;
    std::string err;
    std::vector<double> heard;   // channels averaged
    std::vector<int> hitPoints;  // per frame of the trace
};

// The game for `seconds` with the settings given as variables.
GameRun Play(const std::filesystem::path& dir, const std::string& display, const std::string& settings, int seconds) {
    std::filesystem::create_directories(dir / "config");
    { std::ofstream(dir / "pad.txt") << "0-10:start\n"; }
    const std::string command =
        "env -u HELIXMERE_MEDIA_DIR DISPLAY=" + Quote(display) + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk" +
        " SDL_DISKAUDIOFILE=" + Quote((dir / "out.raw").string()) +
        " XDG_CONFIG_HOME=" + Quote((dir / "config").string()) +
        " HELIXMERE_MUSIC_VOLUME=0 HELIXMERE_TEST_GAMEPAD=" + Quote((dir / "pad.txt").string()) +
        " HELIXMERE_MESSAGE_LOG=" + Quote((dir / "boxes.log").string()) + " " + settings +
        " timeout --preserve-status -s TERM " + std::to_string(seconds) + " " + Quote(kGame.string()) + " --trace " +
        Quote((dir / "trace.json").string());
    const programrun::Outcome o = programrun::RunIn(dir, command);
    GameRun run;
    run.status = o.status;
    run.err = o.err;
    std::ifstream raw(dir / "out.raw", std::ios::binary);
    int16_t frame[2];
    while (raw.read(reinterpret_cast<char*>(frame), sizeof frame)) run.heard.push_back((frame[0] + frame[1]) / 65536.0);
    std::ifstream trace(dir / "trace.json");
    for (std::string line; std::getline(trace, line);) {
        const size_t at = line.find("\"hp\":");
        if (at != std::string::npos) run.hitPoints.push_back(std::atoi(line.c_str() + at + 5));
    }
    return run;
}

// The first frame at or after `from` louder than `level`, or -1.
long FirstSound(const std::vector<double>& heard, size_t from, double level = 0) {
    for (size_t i = from; i < heard.size(); ++i)
        if (std::fabs(heard[i]) > level) return static_cast<long>(i);
    return -1;
}

TEST(XvfbSoundEffects, WithTheSettingTheStartAndHitClipsSoundAtTheirFramesWithoutItNothing) {
    const std::string display = testsupport::SharedXvfbDisplay();
    if (display.empty()) GTEST_SKIP() << "HELIXMERE_XVFB_DISPLAY is not set (test.sh starts Xvfb and sets it)";
    const std::filesystem::path dir = testsupport::FreshTestDir("sound-effects");

    const GameRun quiet = Play(dir / "default", display, "", 8);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    ASSERT_GT(quiet.heard.size(), static_cast<size_t>(kRate)) << "the disk driver wrote nothing";
    // The music turned down to nothing may still round to the least step; a clip is far louder.
    constexpr double kLevel = 0.01;
    EXPECT_EQ(FirstSound(quiet.heard, 0, kLevel), -1) << "sound without the setting";

    const GameRun loud = Play(dir / "effects", display, "HELIXMERE_SOUND_EFFECTS=true", 8);
    EXPECT_EQ(loud.status, 0) << loud.err;
    // The first frame whose hit points are below the frame before.
    size_t hitFrame = 0;
    for (size_t k = 1; k < loud.hitPoints.size() && hitFrame == 0; ++k)
        if (loud.hitPoints[k] < loud.hitPoints[k - 1]) hitFrame = k;
    ASSERT_GT(hitFrame, 0u) << "the ship was not hit in " << loud.hitPoints.size() << " frames";

    const std::vector<double> start = ReadClip("start.wav"), hit = ReadClip("hit.wav");
    // (The resampler's tail after a clip is far below the level too.)
    const long started = FirstSound(loud.heard, 0, kLevel);
    ASSERT_GE(started, 0) << "nothing heard";
    const size_t startWindows = start.size() / kWindow;
    EXPECT_GT(Likeness(EnvelopeOf(loud.heard, static_cast<size_t>(started), startWindows),
                       EnvelopeOf(start, 0, startWindows)),
              0.9)
        << "the first sound is not the start clip";

    // Frames are 25 ms apart: the hit is heard about (hitFrame + 1) frames after the start, the
    // first sound after the start clip has ended.
    const long hitHeard = FirstSound(loud.heard, static_cast<size_t>(started) + start.size() + kWindow, kLevel);
    ASSERT_GE(hitHeard, 0) << "no hit heard";
    const double late = (hitHeard - started) / static_cast<double>(kRate) - (hitFrame + 1) * 0.025;
    EXPECT_LT(std::fabs(late), 0.5) << "the hit clip came " << late << " s away from the hit frame " << hitFrame;
    const size_t hitWindows = hit.size() / kWindow;
    EXPECT_GT(
        Likeness(EnvelopeOf(loud.heard, static_cast<size_t>(hitHeard), hitWindows), EnvelopeOf(hit, 0, hitWindows)),
        0.9)
        << "the sound at the hit is not the hit clip";
}

}  // namespace
