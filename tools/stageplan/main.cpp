// helixmere-stageplan: plays the whole stage on the headless platform exactly as helixmere-sim
// runs it (--invincible, seed 1), choosing every frame's keys from the game state, and writes
// those keys as a recorded run (seed, key spans, frame count) that helixmere-sim replays frame
// for frame. It is how tests/replay/full_stage.keys is made: when a rule change makes the
// committed script miss a boss, run this again.
//
// The pilot: tap fire to charge the gauge to the highest shot level; sit on the spinning boss
// and then on the final boss's centre part, holding fire while the gauge lasts and launching a
// bomb whenever one is ready; elsewhere wait at the bottom of the field.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "game/GameApp.h"
#include "game/ScriptedRun.h"
#include "game/StageTable.h"
#include "scene/GameContext.h"
#include "platform/window/RecordedRun.h"
#include "scene/AnimatedEntity.h"
#include "scene/EntityGroup.h"
#include "scene/Player.h"
#include "tools/common/ProgramFlags.h"

namespace {

const char* const kUsage =
    "usage: helixmere-stageplan OUT.keys [--max-frames N] [--after-ending N]\n"
    "  Run from the repository root (data/ under the working directory).\n"
    "  --max-frames N    give up after N frames (default 12000)\n"
    "  --after-ending N  frames played once the ending has begun (default 60)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n";

enum KeyIndex { kLeft, kRight, kUp, kDown, kShift, kSpace, kKeyCount };
const int kVirtualKeys[kKeyCount] = {wnd::VK_LEFT, wnd::VK_RIGHT, wnd::VK_UP,
                                     wnd::VK_DOWN, wnd::VK_SHIFT, wnd::VK_SPACE};

constexpr size_t kCentrePart = 2;
constexpr int32_t kBossThreshold = 165000;

struct FrameKeys {
    bool held[kKeyCount] = {};
};

// A hit box to sit in and the point to steer to.
struct Target {
    float x = 0, z = 0;          // box centre
    float halfW = 0, halfD = 0;  // box half sizes
    float aimZ = 0;
};

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Arrow keys towards (tx, tz), looking a few frames ahead along the velocity.
void Steer(CPlayer& p, float tx, float tz, FrameKeys& k) {
    const float ex = Clamp(tx, -13.0f, 13.0f) - (p.X() + p.velocityX * 6.0f);
    const float ez = Clamp(tz, -12.0f, 10.0f) - (p.Z() + p.velocityZ * 6.0f);
    if (ex > 0.3f)
        k.held[kRight] = true;
    else if (ex < -0.3f)
        k.held[kLeft] = true;
    if (ez > 0.3f)
        k.held[kUp] = true;
    else if (ez < -0.3f)
        k.held[kDown] = true;
}

// The boss to attack this frame, if one is in reach.
bool FindTarget(Target* t) {
    const std::vector<CFormation*>& list = FormationList();
    if (list.size() <= kFinalBossIndex) return false;
    CFormation* spinner = list[kSpinningBossIndex];
    if (spinner->running && !spinner->members.empty()) {
        CEntity* boss = spinner->members[0];
        if (boss->alive && boss->Z() < 15.0f) {
            *t = {boss->X(), boss->Z(), boss->hitWidth * 0.5f, boss->hitDepth * 0.5f, boss->Z() - 1.0f};
            return true;
        }
    }
    CFormation* finalBoss = list[kFinalBossIndex];
    if (finalBoss->running && finalBoss->members.size() > kCentrePart && GameContext().bossStrength >= kBossThreshold) {
        auto* centre = dynamic_cast<CAnimatedEntity*>(finalBoss->members[kCentrePart]);
        if (centre != nullptr && centre->alive) {
            gfx::Matrix w;
            centre->GetWorldMatrix(&w);
            *t = {w.m[3][0], w.m[3][2], centre->hitWidth * 0.5f, centre->hitDepth * 0.5f, w.m[3][2] - 2.5f};
            return true;
        }
    }
    return false;
}

class Pilot {
public:
    FrameKeys Next(CPlayer& p) {
        FrameKeys k;
        Target t;
        const bool found = FindTarget(&t);
        if (found)
            Steer(p, t.x, t.aimZ, k);
        else
            Steer(p, 0, -8, k);
        // Shots start at the ship: inside the box they hit in the frame they are fired.
        const bool onTarget =
            found && std::fabs(p.X() - t.x) < t.halfW - 0.3f && std::fabs(p.Z() + 0.4f - t.z) < t.halfD - 0.4f;
        // Holding fires every frame but drains the gauge; each new press charges it.
        const bool hold = onTarget && p.shotLevel == 2 && p.bombGauge > 30.0f;
        k.held[kShift] = hold || !lastFire_;
        lastFire_ = k.held[kShift];
        if (onTarget && p.bombGauge > 450.0f && p.shotLevel > 1 && p.bombing == 0) k.held[kSpace] = true;
        return k;
    }

private:
    bool lastFire_ = false;
};

bool ParseCount(const char* text, int64_t* out) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < 0) return false;
    *out = v;
    return true;
}

// The played keys as a recorded run (the seed, spans of frames with the same keys, the frame
// count), which helixmere-sim replays as it stands.
void WriteScript(std::ostream& out, uint32_t seed, const std::vector<FrameKeys>& frames) {
    wnd::KeyScriptRecorder recorder(out, seed);
    for (size_t k = 0; k < frames.size(); ++k) {
        std::array<bool, kKeyCount> held{};
        std::copy(std::begin(frames[k].held), std::end(frames[k].held), held.begin());
        recorder.Frame(static_cast<int64_t>(k), held);
    }
    recorder.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kProgram = "helixmere-stageplan";
    std::string outFile;
    int64_t maxFrames = 12000;
    int64_t afterEnding = 60;
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        programflags::Argument arg = programflags::SplitArgument(argv[i]);
        if (arg.name == "--max-frames" || arg.name == "--after-ending") {
            if (!arg.hasValue) {
                if (i + 1 >= argc) return programflags::BadUsage(kProgram, arg.name + " needs a whole number");
                arg.value = argv[++i];
            }
            if (!ParseCount(arg.value.c_str(), arg.name == "--max-frames" ? &maxFrames : &afterEnding))
                return programflags::BadUsage(kProgram, arg.name + " needs a whole number, got \"" + arg.value + "\"");
        } else if ((arg.name == "--help" || arg.name == "-h" || arg.name == "--version") && !arg.hasValue) {
            (arg.name == "--version" ? version : help) = true;
        } else if (programflags::IsOption(arg.name)) {
            return programflags::BadUsage(kProgram, programflags::UnknownOption(argv[i]));
        } else if (outFile.empty()) {
            outFile = arg.name;
        } else {
            return programflags::BadUsage(kProgram, "unexpected argument \"" + arg.name + "\"");
        }
    }
    if (help) return programflags::PrintUsage(kUsage);
    if (version) return programflags::PrintVersion(kProgram);
    if (outFile.empty()) {
        std::fputs(kUsage, stderr);
        return programflags::kExitBadUsage;
    }

    // The platform and options of helixmere-sim --invincible.
    CGameOptions options;
    options.seed = 1;
    options.invincible = true;
    options.sound = false;
    CScriptedRun run(wnd::HeadlessGraphicsMaker(), options, &std::cerr);
    CGameApp& app = run.App();
    run.frames = maxFrames;

    std::vector<FrameKeys> played;
    FrameKeys current;
    bool gameOver = false;
    run.atTitle = [&] {
        gameOver = !played.empty();  // back at the title: the ship was lost
        return !gameOver;
    };
    run.beforeFrame = [&](int64_t) {
        for (int key = 0; key < kKeyCount; ++key) run.Windows().keys.SetHeld(kVirtualKeys[key], current.held[key]);
    };
    if (gfx::Failed(run.Create())) return 1;

    Pilot pilot;
    int64_t endingFrom = -1;
    run.afterFrame = [&](int64_t) {
        played.push_back(current);
        const auto frame = static_cast<int64_t>(played.size());
        if (app.FrameCounter() < 0 && endingFrom < 0) endingFrom = frame;
        if (endingFrom >= 0 && frame >= endingFrom + afterEnding) return run.Stop();
        current = pilot.Next(*app.Player());
    };
    run.Play();

    if (gameOver || endingFrom < 0) {
        std::fprintf(stderr, "helixmere-stageplan: the ending was not reached in %zu frames (%s; boss strength %d)\n",
                     played.size(), gameOver ? "game over" : "out of frames", GameContext().bossStrength);
        return 1;
    }
    std::ofstream out(outFile, std::ios::binary);
    WriteScript(out, *options.seed, played);
    out.close();
    if (!out) {
        std::fprintf(stderr, "helixmere-stageplan: cannot write %s\n", outFile.c_str());
        return 1;
    }
    std::printf(
        "%zu frames; the ending begins in frame %lld; score %d. Replay: helixmere-sim --invincible --frames %zu --keys %s\n",
        played.size(), static_cast<long long>(endingFrom - 1), GameContext().score, played.size(), outFile.c_str());
    return 0;
}
