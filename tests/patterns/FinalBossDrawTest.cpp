// The attack blend that a boss part's pattern chooses reaches the morph shader: the generated
// part models with their key-mesh sets, posed by the part patterns and drawn on the recording
// device.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BossFixture.h"
#include "patterns/PatternBossCentrePart.h"
#include "patterns/PatternBossLeftPart.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/window/MessageBox.h"
#include "scene/TargetEntity.h"

namespace {

using namespace bosstest;

constexpr uint32_t kFormat = 0x52;

std::vector<gfx::call::SetVertexShaderConstant> Register(const gfx::RecordingDevice& device, uint32_t reg) {
    std::vector<gfx::call::SetVertexShaderConstant> out;
    for (const gfx::DeviceCall& c : device.Calls()) {
        if (const auto* constant = std::get_if<gfx::call::SetVertexShaderConstant>(&c)) {
            if (constant->reg == reg) out.push_back(*constant);
        }
    }
    return out;
}

class BossDrawTest : public BossTest {
protected:
    // A boss part as the scene setup builds it: the model, its key-mesh set and its members.
    std::unique_ptr<CAnimatedEntity> LoadPart(const char* model, const char* keyPrefix, int members) {
        wnd::RecordingMessageBoxes boxes;
        std::unique_ptr<CAnimatedEntity> part;
        EXPECT_TRUE(CreateAnimatedEntity(model, &part, kFormat, &device, boxes)) << model;
        if (!part) return part;
        const gfx::SurfaceDesc backBuffer{gfx::Format::X8R8G8B8, 480, 360};
        EXPECT_EQ(part->LoadMorphMesh(kFormat, &device, backBuffer, keyPrefix), gfx::kOk) << keyPrefix;
        pool.Fill<CDrivenEntity>(part.get(), members);
        part->kind = EntityKind::Animated;
        return part;
    }
    // The part unfolded and held in an attack at countdown `swing`, its gun cycle under way.
    static void HoldInAttack(CAnimatedEntity* part, int swing) {
        part->patternStarted = 1;
        part->alive = 1;
        part->memberFrame = 700;
        part->phase = 2;
        part->swingTimer = swing;
        part->groupFrame = 5;
        part->volleyTimer = 5;
    }
    // Draws the part and checks that every key-mesh draw got these weights in c2.
    void ExpectWeightsDrawn(CAnimatedEntity* part, const std::vector<float>& weights) {
        device.BeginScene();
        device.ClearCalls();
        part->RenderModel(&device, nullptr);
        const auto c2 = Register(device, 2);
        ASSERT_EQ(c2.size(), part->meshes.count * part->morphMaterials.count);
        ASSERT_GT(c2.size(), 0u);
        for (const auto& c : c2) {
            ASSERT_EQ(c.data.size(), 4u);
            for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(c.data[i], weights[i], 1e-5f) << i;
            EXPECT_NEAR(c.data[0] + c.data[1] + c.data[2], 1.0f, 1e-6f);
        }
    }
    gfx::RecordingDevice device;
};

TEST_F(BossDrawTest, ASidePartMidAttackBlendsItsSecondAndThirdKeys) {
    auto part = LoadPart(".\\data\\ar118_01.x", ".\\data\\E118_", 24);
    ASSERT_NE(part, nullptr);
    HoldInAttack(part.get(), 200);
    ApplyPattern<CPatternBossLeftPart>(part.get());
    ASSERT_EQ(part->morphEnabled, 1);
    // s = sin(240 * 0.018181818) = -0.9398: (0, 1 - |s|, |s|, 0).
    ExpectWeightsDrawn(part.get(), {0.0f, 0.0602003f, 0.9397997f, 0.0f});

    // Early in the countdown the first key dominates: (s, 1 - s, 0, 0).
    HoldInAttack(part.get(), 350);
    ApplyPattern<CPatternBossLeftPart>(part.get());
    ExpectWeightsDrawn(part.get(), {0.9978512f, 0.0021488f, 0.0f, 0.0f});
}

TEST_F(BossDrawTest, TheCentrePartIsHeldNearItsSecondKeyOutsideTheMiddleOfTheCountdown) {
    auto part = LoadPart(".\\data\\ar118_03.x", ".\\data\\E200_", 280);
    ASSERT_NE(part, nullptr);
    HoldInAttack(part.get(), 350);
    ApplyPattern<CPatternBossCentrePart>(part.get());
    ExpectWeightsDrawn(part.get(), {0.0143195f, 0.9856805f, 0.0f, 0.0f});

    // Out of the attack the pattern switches the key-mesh drawing off: the model draws itself.
    part->phase = 1;
    ApplyPattern<CPatternBossCentrePart>(part.get());
    EXPECT_EQ(part->morphEnabled, 0);
    device.BeginScene();
    device.ClearCalls();
    part->RenderModel(&device, nullptr);
    EXPECT_TRUE(Register(device, 2).empty());
}

}  // namespace
