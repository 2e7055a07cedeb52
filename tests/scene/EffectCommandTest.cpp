#include <gtest/gtest.h>

#include <array>

#include "platform/graphics/RecordingDevice.h"
#include "scene/EffectCommand.h"
#include "scene/EffectList.h"
#include "scene/Random.h"

namespace {

std::array<EffectVertex, 4> StarQuad() {
    return {{{1.0f, 0, 0, 0, 1, 0, 0xFFFFFFFF, 1, 1},
             {1.2f, 0, 1.2f, 0, 1, 0, 0xFFFFFFFF, 1, 0},
             {0, 0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 1},
             {0, 0, 1.2f, 0, 1, 0, 0xFFFFFFFF, 0, 0}}};
}

class EffectCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SharedRandom().State();
        const auto quad = StarQuad();
        ASSERT_EQ(list_.Create(&device_, quad.data(), 3), gfx::kOk);
    }
    void TearDown() override {
        SharedRandom().Seed(saved_);
        SharedRandom().SetClockSeed(std::nullopt);
    }
    float& Z(size_t i) { return list_[i].transform.m[3][2]; }

    uint32_t saved_ = 0;
    gfx::RecordingDevice device_;
    CEffectList list_;
};

TEST_F(EffectCommandTest, SeedStarFieldLaysOutTheStars) {
    SharedRandom().SetClockSeed(77u);
    list_[1].speedZ = 3;
    list_.SeedStarField();
    CRandomGenerator expected;
    expected.Seed(77);
    for (size_t i = 0; i < list_.size(); ++i) {
        const gfx::Matrix& m = list_[i].transform;
        EXPECT_FLOAT_EQ(m.m[3][0], static_cast<float>(expected.Rand() % 36 - 18.0));
        EXPECT_FLOAT_EQ(m.m[3][1], -1.0f);
        EXPECT_FLOAT_EQ(m.m[3][2], 3.0f * i + 16.0f);
        EXPECT_EQ(list_[i].speedZ, 0);
        EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    }
    EXPECT_EQ(SharedRandom().State(), expected.State());
}

TEST_F(EffectCommandTest, StarFieldRespawnsAtMinusSixteenAndMovesAbove) {
    Z(0) = -16.0f;
    Z(1) = -15.99f;
    Z(2) = 3.0f;
    list_[2].speedZ = 0.1f;
    list_[0].transform.m[3][1] = -1.0f;
    SharedRandom().Seed(5);
    CRandomGenerator expected;
    expected.Seed(5);
    CStarFieldScroll scroll;
    list_.Apply(&scroll);

    const float speed = static_cast<float>((expected.Rand() % 20) * 0.01);
    const float x = static_cast<float>(expected.Rand() % 36 - 18.0);
    EXPECT_EQ(list_[0].speedZ, speed);
    EXPECT_EQ(Z(0), 16.0f);
    EXPECT_EQ(list_[0].transform.m[3][1], -15.0f);
    EXPECT_EQ(list_[0].transform.m[3][0], x);
    EXPECT_EQ(Z(1), static_cast<float>(-15.99f - 0.4 - 0.0f));
    EXPECT_EQ(Z(2), static_cast<float>(3.0f - 0.4 - 0.1f));
    EXPECT_EQ(SharedRandom().State(), expected.State());  // exactly two draws
}

TEST_F(EffectCommandTest, SparkScatterOnlyMovesWhenNoSpriteStarts) {
    for (size_t i = 0; i < list_.size(); ++i) {
        list_[i].frame = static_cast<int32_t>(i) + 1;
        list_[i].speedX = 0.5f;
        list_[i].speedZ = 0.25f;
    }
    const uint32_t before = SharedRandom().State();
    CSparkScatter scatter;
    list_.Apply(&scatter);
    EXPECT_EQ(SharedRandom().State(), before);
    for (size_t i = 0; i < list_.size(); ++i) {
        EXPECT_FLOAT_EQ(list_[i].transform.m[3][0], 0.5f);
        EXPECT_FLOAT_EQ(Z(i), -0.25f);
    }
}

TEST_F(EffectCommandTest, SparkScatterRedrawsTheWholeListWhenOneSpriteStarts) {
    // Sprite 1 starts this frame: sprite 0 has already moved with its old drift, sprites 1 and 2
    // move with the new one.
    list_[0].frame = 5;
    list_[1].frame = 0;
    list_[2].frame = -10;
    for (size_t i = 0; i < list_.size(); ++i) list_[i].speedX = 1.0f;
    SharedRandom().Seed(9);
    CRandomGenerator expected;
    expected.Seed(9);
    float sx[3], sz[3];
    for (int i = 0; i < 3; ++i) {
        sx[i] = static_cast<float>((expected.Rand() % 8) * 0.1 - 0.4);
        sz[i] = static_cast<float>((expected.Rand() % 6) * 0.1);
    }
    CSparkScatter scatter;
    list_.Apply(&scatter);
    EXPECT_EQ(SharedRandom().State(), expected.State());
    EXPECT_FLOAT_EQ(list_[0].transform.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(Z(0), 0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list_[i].speedX, sx[i]);
        EXPECT_EQ(list_[i].speedZ, sz[i]);
    }
    for (int i = 1; i < 3; ++i) {
        EXPECT_FLOAT_EQ(list_[i].transform.m[3][0], sx[i]);
        EXPECT_FLOAT_EQ(Z(i), -sz[i]);
    }
}

TEST_F(EffectCommandTest, BaseCommandDoesNothing) {
    const uint32_t before = SharedRandom().State();
    CEffectCommand command;
    list_.Apply(&command);
    EXPECT_EQ(SharedRandom().State(), before);
    EXPECT_EQ(list_[0].transform, gfx::Matrix::Identity());
}

}  // namespace
