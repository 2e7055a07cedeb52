// The reset of the process-wide state: every piece the layers keep for the process is back at
// its start value, and the entities kept for the process are freed.

#include <gtest/gtest.h>

#include <memory>

#include "patterns/PatternFinalBossPart.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/xfile/DocumentCache.h"
#include "scene/EffectSprite.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "scene/GameContext.h"
#include "scene/Random.h"
#include "support/FreshProcess.h"

namespace {

// Tells the test when it is freed.
class WatchedEntity : public CEntity {
public:
    explicit WatchedEntity(bool* freed) : freed_(freed) {}
    ~WatchedEntity() override { *freed_ = true; }

private:
    bool* freed_;
};

using ProcessStateTest = testsupport::FreshProcessTest;

TEST_F(ProcessStateTest, ResetBringsEveryPieceBackToItsStartAndFreesTheKeptEntities) {
    gfx::RecordingDevice device;
    std::shared_ptr<gfx::Texture> texture;
    device.CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &texture);

    bool freed = false;
    CEntity* kept = KeepForProcess(std::make_unique<WatchedEntity>(&freed));
    CFormation* formation = KeepForProcess(std::make_unique<CFormation>());
    FormationList().push_back(formation);
    PrototypeList().push_back(kept);
    GameContext().aimPosition = gfx::Vector3{3, 0, -4};
    GameContext().score = 120;
    GameContext().bossStrength = 165000;
    BestScore() = 990;
    SharedEffectTextures() = {texture, texture, texture};
    SharedRandom().Seed(12345);
    SharedRandom().SetClockSeed(77u);
    SharedWanderVelocity() = {0.25f, -0.5f};
    xfile::Error error;
    ASSERT_NE(xfile::DocumentCache::Process().Load(HELIXMERE_SOURCE_DIR "/data/E001.x", &error), nullptr);

    testsupport::ResetProcess();  // ProcessState::Reset, counted

    EXPECT_TRUE(freed);
    EXPECT_TRUE(FormationList().empty());
    EXPECT_TRUE(PrototypeList().empty());
    EXPECT_EQ(GameContext().aimPosition.x, 0.0f);
    EXPECT_EQ(GameContext().aimPosition.z, 0.0f);
    EXPECT_EQ(GameContext().score, 0);
    EXPECT_EQ(GameContext().bossStrength, 0);
    EXPECT_EQ(GameContext().sound, nullptr);
    EXPECT_EQ(GameContext().scratchIndices, nullptr);
    EXPECT_EQ(BestScore(), 0);
    EXPECT_FALSE(SharedEffectTextures().miniBomb || SharedEffectTextures().flash || SharedEffectTextures().bomb);
    // The generator as at start: state 1, and the clock seeds it from the clock again.
    CRandomGenerator fresh;
    EXPECT_EQ(SharedRandom().State(), fresh.State());
    SharedRandom().SeedFromClock();
    EXPECT_NE(SharedRandom().State(), 77u);
    EXPECT_EQ(SharedWanderVelocity().x, 0.0f);
    EXPECT_EQ(SharedWanderVelocity().z, 0.0f);
    EXPECT_EQ(xfile::DocumentCache::Process().Size(), 0u);
}

}  // namespace
