// The sound_effects cues on SDL's dummy audio driver, with the game's own clips: which clip
// starts for which change of the player between two frames.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/SoundEffectCues.h"

namespace {

class SoundEffectCuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!sound.Initialize()) GTEST_SKIP() << "no audio device";
        sound.LoadSounds();
        if (!sound.startEffect || !sound.hitEffect || !sound.moveEffect) GTEST_SKIP() << "the clips did not load";
    }
    void TearDown() override {
        sound.UnloadSounds();
        sound.CloseEngine();
        sound.Uninitialize();
    }

    // Which clips play now ("s", "h", "m"); then silences them for the next step.
    std::string Heard() {
        std::string heard;
        if (sound.performance->IsPlaying(*sound.startEffect)) heard += "s";
        if (sound.performance->IsPlaying(*sound.hitEffect)) heard += "h";
        if (sound.performance->IsPlaying(*sound.moveEffect)) heard += "m";
        sound.performance->StopAll();
        return heard;
    }

    CSoundSystem sound;
};

TEST_F(SoundEffectCuesTest, StartAtAGameHitWhenHitPointsStartToDropMoveWhenABombIsLaunched) {
    CSoundEffectCues cues(&sound);
    CPlayer player;
    player.playerHitPoints = 500;
    cues.GameStarted(&player);
    EXPECT_EQ(Heard(), "s");

    struct Step {
        const char* what;
        int32_t hitPoints;
        int32_t bombing;
        const char* heard;
    };
    const Step steps[] = {
        {"nothing changes", 500, 0, ""},
        {"a hit", 490, 0, "h"},
        {"the same contact, a frame on", 480, 0, ""},
        {"a capsule", 600, 0, ""},
        {"a new hit", 590, 0, "h"},
        {"a bomb launched", 590, 1, "m"},
        {"the bomb goes on", 590, 1, ""},
        {"the bomb ends", 590, 0, ""},
        {"a hit and a bomb in one frame", 580, 1, "hm"},
        {"the ship's end marks the game over, no hit", -100000, 0, ""},
    };
    for (const Step& step : steps) {
        player.playerHitPoints = step.hitPoints;
        player.bombing = step.bombing;
        cues.FrameDone(&player);
        EXPECT_EQ(Heard(), step.heard) << step.what;
    }

    // A new game starts from its own hit points.
    player.playerHitPoints = 500;
    player.bombing = 0;
    cues.GameStarted(&player);
    EXPECT_EQ(Heard(), "s");
    player.playerHitPoints = 490;
    cues.FrameDone(&player);
    EXPECT_EQ(Heard(), "h");
}

TEST(SoundEffectCues, WithoutSoundNothingHappens) {
    CSoundEffectCues cues(nullptr);
    CPlayer player;
    cues.GameStarted(&player);
    player.playerHitPoints = -5;
    cues.FrameDone(&player);
    cues.FrameDone(nullptr);
}

}  // namespace
