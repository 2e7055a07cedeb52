/*
 * Checks how CPlayer fills its shot lists and how the shots, their sparks and the ship's explosion
 * sprites are drawn. Populate loads a model and picks a list from the count and flag;
 * RenderMainShots then draws the members and RenderOtherShots the remaining lists, while
 * RenderEffects handles the ship's own sprites. The tests read results from the recorded draw
 * calls and tell sparks apart by the texture bound at each draw. Rendering also advances the
 * sprites, so every render call counts as one frame.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/PlayerTestSupport.h"
#include "scene/EntityGroup.h"
#include "scene/Random.h"
#include "support/FreshProcess.h"

namespace {

using playertest::Ship;
using playertest::TempDir;

size_t Draws(const gfx::RecordingDevice& device) { return device.CountCalls(gfx::CallKind::DrawIndexedPrimitive); }

// Gives the texture bound at each draw, in draw order, so its size is also the number of draws.
std::vector<gfx::Texture*> DrawnTextures(const gfx::RecordingDevice& device) {
    std::vector<gfx::Texture*> textures;
    for (const gfx::DeviceCall& c : device.Calls()) {
        if (const auto* d = std::get_if<gfx::call::DrawIndexedPrimitive>(&c)) textures.push_back(d->state.texture0);
    }
    return textures;
}

// Provides a one-triangle model file, a recording device and three small textures that stand in
// the shared effect texture list while a test runs.
class ShooterTest : public testsupport::FreshProcessTest {
protected:
    void SetUp() override {
        model = dir.Write("shot.x", playertest::OneTriangleModel("shotFrame", 0.5f));
        for (auto* texture : {&miniBomb, &flash, &bomb})
            device.CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture);
        // The positions matter: sparks of shots are expected to use the first texture and sparks
        // of the ship the third.
        SharedEffectTextures() = {miniBomb, flash, bomb};
    }

    TempDir dir;
    std::string model;
    gfx::RecordingDevice device;
    std::shared_ptr<gfx::Texture> miniBomb, flash, bomb;
};

// ---- Populate ----

TEST_F(ShooterTest, TheCountSelectsTheListAndTheClass) {
    struct Case {
        int32_t count;
        int32_t flag;
        size_t members, twin, wide;
    };
    // With flag 0 the count picks the list: 20 fills members, 18 the twin shots, 16 the wide
    // shots, and 17, 0 or -3 none. With flag 1 the count is simply a size, so 5 and even 18 go to
    // members.
    const Case cases[] = {
        {20, 0, 20, 0, 0}, {18, 0, 0, 18, 0}, {16, 0, 0, 0, 16}, {17, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},   {-3, 0, 0, 0, 0},  {5, 1, 5, 0, 0},   {18, 1, 18, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " flag " << c.flag);
        // A new player for each row, so that shots from an earlier row cannot be counted.
        CPlayer player;
        ASSERT_EQ(player.Populate(&device, model.c_str(), c.count, c.flag), gfx::kOk);
        EXPECT_EQ(player.members.size(), c.members);
        EXPECT_EQ(player.twinShots.size(), c.twin);
        EXPECT_EQ(player.wideShots.size(), c.wide);
        EXPECT_TRUE(player.bombMissiles.empty());
        // The flag also decides the class of the members: CFormation for 1, CDrivenEntity for 0.
        for (CEntity* shot : player.members) {
            if (c.flag == 1)
                EXPECT_NE(dynamic_cast<CFormation*>(shot), nullptr);
            else
                EXPECT_NE(dynamic_cast<CDrivenEntity*>(shot), nullptr);
        }
        for (CEntity* shot : player.TwinShots()) EXPECT_NE(dynamic_cast<CShotEntity*>(shot), nullptr);
        for (CEntity* shot : player.WideShots()) EXPECT_NE(dynamic_cast<CShotEntity*>(shot), nullptr);
    }
}

TEST_F(ShooterTest, ShotsOfAListShareOneModelAndKeepTheirOwnFields) {
    CPlayer player;
    ASSERT_EQ(player.Populate(&device, model.c_str(), 18, 0), gfx::kOk);
    CEntity* first = player.twinShots[0];
    CEntity* second = player.twinShots[1];
    ASSERT_NE(first->child, nullptr);
    EXPECT_STREQ(first->child->name, "shotFrame");
    // One loaded model serves the whole list, so all child pointers are equal. Position, alive
    // flag and hit effects must still belong to each shot, as the writes to the first one show.
    for (CEntity* shot : player.twinShots) EXPECT_EQ(shot->child, first->child);
    first->X() = 4.0f;
    first->alive = 1;
    EXPECT_EQ(second->X(), 0.0f);
    EXPECT_EQ(second->alive, 0);
    EXPECT_NE(&first->hitEffects, &second->hitEffects);
}

TEST_F(ShooterTest, TwoHundredMissilesUseFiveModelsInBandsOfForty) {
    // Writes data/hx001.x to data/hx005.x, each with a frame named after its file so that a
    // missile's model can be recognised.
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "hx00" + std::to_string(n);
        dir.Write("data/" + name + ".x", playertest::OneTriangleModel(name, 0.1f * n));
    }
    // For 200 missiles the models are looked up by relative path under data/, so the test has to
    // run inside the temporary directory.
    playertest::WorkingDirectory inside(dir.Path());
    CPlayer player;
    ASSERT_EQ(player.Populate(&device, "ignored.x", 200, 0), gfx::kOk);
    ASSERT_EQ(player.bombMissiles.size(), 200u);
    for (size_t i = 0; i < 200; ++i) {
        CEntity* missile = player.bombMissiles[i];
        ASSERT_NE(missile->child, nullptr) << i;
        // Integer division gives the band: missile 85 has 85 / 40 = 2 and so uses hx003.
        const std::string want = "hx00" + std::to_string(i / 40 + 1);
        EXPECT_STREQ(missile->child->name, want.c_str()) << i;
        // i / 40 * 40 is the first missile of the same band, for example 80 for missile 85.
        EXPECT_EQ(missile->child, player.bombMissiles[i / 40 * 40]->child) << i;
        EXPECT_EQ(missile->mode, 4) << i;
        EXPECT_NE(dynamic_cast<CShotEntity*>(missile), nullptr);
    }
}

TEST_F(ShooterTest, AFileThatCannotBeLoadedStopsPopulateKeepingWhatCameBefore) {
    CPlayer player;
    EXPECT_EQ(player.Populate(&device, (dir.Path() / "missing.x").c_str(), 16, 0), kCouldNotLoadMedia);
    EXPECT_TRUE(player.wideShots.empty());

    // Model 3 is left out, so loading stops after two full bands of 40, which leaves 80 missiles.
    for (int n : {1, 2, 4, 5}) dir.Write("data/hx00" + std::to_string(n) + ".x", playertest::OneTriangleModel("m", 1));
    playertest::WorkingDirectory inside(dir.Path());
    EXPECT_EQ(player.Populate(&device, "ignored.x", 200, 0), kCouldNotLoadMedia);
    EXPECT_EQ(player.bombMissiles.size(), 80u);
}

// ---- drawing ----

class ShotDrawingTest : public ShooterTest {
protected:
    // Fills members with 20 shots and the twin list with 18, each list with its own copy of the
    // model. The depth must be set as well, because RenderMainShots draws nothing while
    // memberDepth is 0.
    void SetUp() override {
        ShooterTest::SetUp();
        ASSERT_EQ(player.Populate(&device, model.c_str(), 20, 0), gfx::kOk);
        ASSERT_EQ(player.Populate(&device, model.c_str(), 18, 0), gfx::kOk);
        player.memberDepth = 20;
        device.ClearCalls();
    }
    // As a member of the derived fixture it is destroyed before the device and textures of the
    // base.
    CPlayer player;
};

TEST_F(ShotDrawingTest, AliveShotsAreDrawnAndSparksOutliveTheirShot) {
    player.members[0]->alive = 1;
    // This shot is never set alive, so its triangle must be missing while its spark is still
    // drawn.
    CEntity* gone = player.members[1];
    playertest::AddSprites(&device, gone->hitEffects, 1);
    gone->hitEffects[0].Start(playertest::At(0, 0), 0, 0, 0);
    device.ClearCalls();
    EXPECT_EQ(RenderMainShots(&device, nullptr, &player), 1);
    const std::vector<gfx::Texture*> textures = DrawnTextures(device);
    ASSERT_EQ(textures.size(), 2u);  // shot 0's triangle, then shot 1's spark
    EXPECT_EQ(textures[1], miniBomb.get());
    // Start leaves the sprite at frame 0 and rendering it once moves it to frame 1.
    EXPECT_EQ(gone->hitEffects[0].frame, 1);
}

// Sparks that finished are passed over (nothing of them is seen) until they are started again,
// whether by Start or by writing `active`; sparks at their first frame keep drawing drifts.
TEST_F(ShotDrawingTest, FinishedSparksComeBackWhenStartedAgain) {
    CEntity* shot = player.members[2];
    playertest::AddSprites(&device, shot->hitEffects, 2);
    // One call stands for one frame: it renders the main shots and returns the number of draws. No
    // shot is alive here, so the draws are all sparks.
    const auto drawsOfOneFrame = [&] {
        device.ClearCalls();
        RenderMainShots(&device, nullptr, &player);
        return Draws(device);
    };
    shot->hitEffects[0].Start(playertest::At(0, 0), 0, 0, 0);
    // A spark is visible for 11 frames, counted 0 to 10, and draws nothing after that.
    for (int frame = 0; frame <= 10; ++frame) EXPECT_EQ(drawsOfOneFrame(), 1u) << frame;
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(drawsOfOneFrame(), 0u) << frame;
    // Once every sprite has finished, the list reports that none may run, and it must turn true
    // again by either way of starting one.
    EXPECT_FALSE(shot->hitEffects.MayRun());

    shot->hitEffects[1].Start(playertest::At(0, 0), 0, 0, 0);
    EXPECT_EQ(drawsOfOneFrame(), 1u);
    EXPECT_EQ(shot->hitEffects[1].frame, 1);
    // With the frame above this makes 13, more than the 11 a spark lasts, so it has surely
    // finished.
    for (int frame = 0; frame < 12; ++frame) drawsOfOneFrame();
    EXPECT_FALSE(shot->hitEffects.MayRun());

    // Writing the field directly bypasses Start, so the list has to notice a plain assignment too.
    shot->hitEffects[0].active = 1;
    EXPECT_TRUE(shot->hitEffects.MayRun());
    EXPECT_EQ(drawsOfOneFrame(), 1u);

    // Inactive at frame 0 (as a new game leaves them): the drifts are drawn every frame.
    for (int frame = 0; frame < 12; ++frame) drawsOfOneFrame();
    shot->hitEffects[0].active = 0;
    shot->hitEffects[0].frame = 0;
    CRandomGenerator& random = SharedRandom();
    // The drifts are random numbers, not primitives: nothing is rendered, yet the shared generator
    // must move on. Skipping such sparks would shift the numbers that later users of the generator
    // receive.
    const uint32_t stateBefore = random.State();
    EXPECT_EQ(drawsOfOneFrame(), 0u);
    EXPECT_EQ(drawsOfOneFrame(), 0u);
    EXPECT_NE(random.State(), stateBefore);
    EXPECT_TRUE(shot->hitEffects.MayRun());
}

TEST_F(ShotDrawingTest, MainShotsNeedAMemberDepthTheOtherListsDoNot) {
    for (CEntity* shot : player.members) shot->alive = 1;
    player.twinShots[3]->alive = 1;
    // All 20 members are alive, so the missing draws can come from nothing but the depth of 0.
    player.memberDepth = 0;
    RenderMainShots(&device, nullptr, &player);
    EXPECT_EQ(Draws(device), 0u);
    EXPECT_EQ(RenderOtherShots(&device, nullptr, &player), 1);
    EXPECT_EQ(Draws(device), 1u);
}

TEST_F(ShotDrawingTest, ReleasedShotsDrawNothingUntilRestoredOncePerModel) {
    player.members[0]->alive = 1;
    player.twinShots[0]->alive = 1;
    player.ReleaseVolatile();
    RenderMainShots(&device, nullptr, &player);
    RenderOtherShots(&device, nullptr, &player);
    EXPECT_EQ(Draws(device), 0u);

    device.ClearCalls();
    player.RestoreVolatile(&device);
    // The 38 shots refer to two models, and each model must be restored once, not once per shot.
    EXPECT_EQ(device.CountCalls(gfx::CallKind::CreateVertexBuffer), 2u);  // one model per list
    RenderMainShots(&device, nullptr, &player);
    RenderOtherShots(&device, nullptr, &player);
    EXPECT_EQ(Draws(device), 2u);
}

TEST_F(ShotDrawingTest, ReleaseContentDestroysTheSharedModels) {
    for (CEntity* shot : player.members) shot->alive = 1;
    playertest::AddSprites(&device, player.hitEffects, 1);
    EXPECT_EQ(player.ReleaseContent(), gfx::kOk);
    // The shots remain in their list but no longer point at a model, so rendering a live shot has
    // to cope with a null child.
    EXPECT_EQ(player.members[5]->child, nullptr);
    EXPECT_EQ(player.hitEffects[0].mesh, nullptr);
    RenderMainShots(&device, nullptr, &player);
    EXPECT_EQ(Draws(device), 0u);
}

// ---- the ship's own effects ----

TEST_F(ShooterTest, GameOverMarkerIsSetWhenTheLastExplosionSpriteStops) {
    struct Case {
        const char* name;
        int sprites;
        std::vector<int32_t> frames;  // -2: idle (not active)
        bool wantMarker;
    };
    // Frame 20 is one at which rendering stops the sprite; frame 5 lets it run on. The marker
    // depends on the last sprite alone: in the third row sprite 0 stops, but the last one is idle
    // and stops nothing, so the hit points stay at -10.
    const Case cases[] = {
        {"last stops now", 2, {5, 20}, true},
        {"last still running", 2, {20, 5}, false},
        {"first stops, last idle", 2, {20, -2}, false},
        {"delayed last sprite", 1, {-5}, false},
        {"no sprites", 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayer player;
        player.playerHitPoints = -10;
        playertest::AddSprites(&device, player.destroyEffects, c.sprites);
        for (int i = 0; i < c.sprites; ++i) {
            if (c.frames[i] == -2) continue;
            // Start makes the sprite active; the frame is overwritten afterwards to place it at
            // the wanted point of its run.
            player.destroyEffects[i].Start(playertest::At(0, 0), 0, 0, 0);
            player.destroyEffects[i].frame = c.frames[i];
        }
        EXPECT_EQ(player.RenderEffects(&device, nullptr), 1);
        EXPECT_EQ(player.playerHitPoints, c.wantMarker ? kGameOverMarker : -10);
    }
}

TEST_F(ShooterTest, HitSparksOfTheShipUseTheBombTexture) {
    CPlayer player;
    playertest::AddSprites(&device, player.hitEffects, 2);
    player.hitEffects[1].Start(playertest::At(0, 0), 0, 0, 0);
    device.ClearCalls();
    player.RenderEffects(&device, nullptr);
    // Comparing with a one-element list also proves that the sprite that was not started draws
    // nothing.
    EXPECT_EQ(DrawnTextures(device), std::vector<gfx::Texture*>{bomb.get()});
}

}  // namespace
