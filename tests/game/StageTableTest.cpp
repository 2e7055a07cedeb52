// The rules the stage table must keep for the timeline, the scene setup and the factory to
// agree; the golden full-stage trace pins its numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/StageTable.h"
#include "patterns/PatternFactory.h"
#include "patterns/ShotLauncher.h"

namespace {

TEST(StageTableTest, FormationsEnterInTableOrderFromZeroAndTheEndingLast) {
    // The cursors move one formation per scheduled count, so entry k is formation k only if the
    // counts climb; the ending enters through the negative counter values.
    EXPECT_EQ(stage::kTable[0].entersAt, 0);
    EXPECT_EQ(kEndingIndex, kStageFormationCount - 1);
    EXPECT_EQ(stage::kTable[kEndingIndex].entersAt, -5);
    for (size_t i = 1; i < kEndingIndex; ++i)
        EXPECT_GT(stage::kTable[i].entersAt, stage::kTable[i - 1].entersAt) << "formation " << i;
    EXPECT_LT(kSpinningBossIndex, kFinalBossIndex);
}

TEST(StageTableTest, EachFormationHasItsPattern) {
    for (size_t i = 0; i < kStageFormationCount; ++i)
        EXPECT_NE(CreatePattern(static_cast<int32_t>(i)), nullptr) << "formation " << i;
}

// Every recipe reachable from the table, with where it is used.
void CollectRecipes(const stage::ChildRecipe* recipe, const std::string& where,
                    std::vector<std::pair<const stage::ChildRecipe*, std::string>>* out) {
    for (; recipe != nullptr; recipe = recipe->inner) out->emplace_back(recipe, where + "/" + recipe->file);
}

TEST(StageTableTest, RowsAndRecipesAreWellFormed) {
    std::vector<std::pair<const stage::ChildRecipe*, std::string>> recipes;
    for (size_t i = 0; i < kStageFormationCount; ++i) {
        const stage::FormationRow& row = stage::kTable[i].formation;
        const std::string where = "formation " + std::to_string(i);
        EXPECT_GT(stage::MemberCount(row), 0) << where;
        EXPECT_NE(row.files[0].file, nullptr) << where;
        int32_t next = 0;  // ranges in order, apart, within the members
        for (const stage::ChildRange& range : row.children) {
            if (range.recipe == nullptr) continue;
            const int32_t last = range.last < 0 ? stage::MemberCount(row) - 1 : range.last;
            EXPECT_GE(range.first, next) << where;
            EXPECT_LE(range.first, last) << where;
            EXPECT_LT(last, stage::MemberCount(row)) << where;
            next = last + 1;
            CollectRecipes(range.recipe, where, &recipes);
        }
    }
    for (const auto& [recipe, where] : recipes) {
        EXPECT_GT(recipe->count, 0) << where;
        // Populate with flag 0 makes plain bodies, which cannot take members of their own.
        if (recipe->flag == 0) {
            EXPECT_EQ(recipe->inner, nullptr) << where;
            EXPECT_EQ(recipe->hitPoints, 0) << where;
        }
        // A shooter's mode names a bullet behaviour the launcher knows.
        if (recipe->mode != ShotId::None) {
            EXPECT_NE(CreateBulletPattern(ModeOf(recipe->mode)), nullptr) << where;
        }
    }
}

}  // namespace
