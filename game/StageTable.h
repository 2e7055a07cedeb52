#pragma once

// The stage in one table: for each formation, in entry order, the frame count at which it
// enters, its role and what the scene setup builds for it. Its index is its entry number, its
// place in the formation list and its pattern id (patterns/FormationPatterns.h serves one
// pattern per index). The timeline, the scene setup, the tests and the tools all read it.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "patterns/ShotId.h"

namespace stage {

// What a member m of a formation is given: Populate on m with `count` copies of `file` (flag 1:
// shootable copies, flag 0: plain bodies), the copies' hit points (when not 0) and box, m's
// memberDepth and mode, one explosion sprite per copy when asked, and a further layer on each
// copy.
struct ChildRecipe {
    const char* file = nullptr;
    int32_t count = 0;
    int32_t flag = 0;
    int32_t hitPoints = 0;
    float width = 0, depth = 0;
    int32_t memberDepth = 0;
    ShotId mode = ShotId::None;
    bool explosions = false;
    const ChildRecipe* inner = nullptr;
};

// Members first..last (last -1: to the end) receive the recipe.
struct ChildRange {
    int32_t first = 0, last = -1;
    const ChildRecipe* recipe = nullptr;  // nullptr: unused slot
};

struct MemberFile {
    const char* file = nullptr;  // nullptr: unused slot
    int32_t count = 0;
};

// What Populate adds to a formation (all with flag 1), then its members' hit points and box,
// its memberDepth, and one explosion sprite per member unless `explosions` is false.
struct FormationRow {
    MemberFile files[3] = {};
    int32_t hitPoints = 0;
    float width = 2, depth = 2;
    int32_t memberDepth = 0;
    bool explosions = true;
    ChildRange children[3] = {};
};

enum class Role {
    Formation,     // built from its row
    SpinningBoss,  // built from its row
    FinalBoss,     // four parts built by the scene setup itself; its row is the last part's
    Ending,        // enters with the ending's count, -5
};

struct Entry {
    int32_t entersAt;  // the frameCounter at which the formation enters
    Role role;
    FormationRow formation;
};

// Bullets: T001.x or T002.x bodies with the flight of their shooter's mode.
inline constexpr ChildRecipe kBullets24{
    .file = "T001.x", .count = 24, .width = 1, .depth = 1, .memberDepth = 24, .mode = ShotId::Drop};
inline constexpr ChildRecipe kBullets7{
    .file = "T001.x", .count = 7, .width = 1, .depth = 1, .memberDepth = 7, .mode = ShotId::Drop};
inline constexpr ChildRecipe kBullets10{
    .file = "T001.x", .count = 10, .width = 1, .depth = 1, .memberDepth = 10, .mode = ShotId::Aimed};
inline constexpr ChildRecipe kBullets2{
    .file = "T001.x", .count = 2, .width = 1, .depth = 1, .memberDepth = 2, .mode = ShotId::Homing};
inline constexpr ChildRecipe kLauncherBullets{
    .file = "T002.x", .count = 7, .width = 2, .depth = 2, .memberDepth = 7, .mode = ShotId::Drop};
inline constexpr ChildRecipe kEscortBullets{
    .file = "T002.x", .count = 10, .width = 2, .depth = 2, .memberDepth = 10, .mode = ShotId::Drop};
inline constexpr ChildRecipe kPodBullets{
    .file = "T001.x", .count = 7, .width = 1, .depth = 1, .memberDepth = 7, .mode = ShotId::AimedFast};
// Shootable pods and escorts, each with bullets of its own.
inline constexpr ChildRecipe kPods{.file = "ET001.x",
                                   .count = 4,
                                   .flag = 1,
                                   .hitPoints = 20,
                                   .width = 1.5f,
                                   .depth = 1.5f,
                                   .memberDepth = 4,
                                   .mode = ShotId::EscortSpiral,
                                   .explosions = true,
                                   .inner = &kPodBullets};
inline constexpr ChildRecipe kEscorts{.file = "E001.x",
                                      .count = 24,
                                      .flag = 1,
                                      .hitPoints = 160,
                                      .width = 2,
                                      .depth = 2,
                                      .memberDepth = 24,
                                      .explosions = true,
                                      .inner = &kEscortBullets};
// The relay formation's tails, ends and bullets; the members' mode stays 0 (the relay pattern
// uses it as its attack flag).
inline constexpr ChildRecipe kRelayTail{.file = "E0015_2.x", .count = 1, .width = 1.5f, .depth = 1, .memberDepth = 1};
inline constexpr ChildRecipe kRelayEnd{.file = "E0015_4.x", .count = 1, .width = 1.5f, .depth = 1, .memberDepth = 1};
inline constexpr ChildRecipe kRelayBullets{.file = "T001.x", .count = 7, .width = 4, .depth = 2, .memberDepth = 7};

using enum Role;

// Kept as a table: one entry a line or a few.
// clang-format off
inline constexpr Entry kTable[] = {
    /* 0 */ {0, Formation, {.files = {{"E003.x", 6}}, .hitPoints = 50, .memberDepth = 6}},
    /* 1 */ {70, Formation, {.files = {{"E003.x", 6}}, .hitPoints = 50, .memberDepth = 6}},
    /* 2 */ {140, Formation, {.files = {{"E003.x", 6}}, .hitPoints = 50, .memberDepth = 6}},
    /* 3 */ {300, Formation, {.files = {{"E001.x", 8}}, .hitPoints = 120, .memberDepth = 8,
                              .children = {{.recipe = &kLauncherBullets}}}},
    /* 4 */ {700, Formation, {.files = {{"E011.x", 2}}, .hitPoints = 100, .memberDepth = 2,
                              .children = {{.recipe = &kBullets24}}}},
    /* 5 */ {900, Formation, {.files = {{"E011.x", 2}}, .hitPoints = 100, .memberDepth = 2,
                              .children = {{.recipe = &kBullets24}}}},
    // Only the leader carries bullets.
    /* 6 */ {1100, Formation, {.files = {{"E003.x", 3}}, .hitPoints = 220, .memberDepth = 3,
                               .children = {{.first = 0, .last = 0, .recipe = &kBullets7}}}},
    /* 7 */ {1150, Formation, {.files = {{"E003.x", 3}}, .hitPoints = 220, .memberDepth = 3,
                               .children = {{.first = 0, .last = 0, .recipe = &kBullets7}}}},
    /* 8 */ {1200, Formation, {.files = {{"E003.x", 3}}, .hitPoints = 220, .memberDepth = 3,
                               .children = {{.first = 0, .last = 0, .recipe = &kBullets7}}}},
    /* 9 */ {1250, Formation, {.files = {{"tyubox.x", 100}}, .hitPoints = 30000, .memberDepth = 100, .explosions = false}},
    /* 10 */ {1300, Formation, {.files = {{"E002.x", 5}}, .hitPoints = 160, .memberDepth = 5,
                                .children = {{.recipe = &kBullets10}}}},
    /* 11 */ {1400, Formation, {.files = {{"E004.x", 12}}, .hitPoints = 30, .memberDepth = 12}},
    /* 12 */ {1500, Formation, {.files = {{"E004.x", 12}}, .hitPoints = 30, .memberDepth = 12}},
    /* 13 */ {1600, Formation, {.files = {{"E004.x", 12}}, .hitPoints = 30, .memberDepth = 12}},
    /* 14 */ {1700, Formation, {.files = {{"E004.x", 12}}, .hitPoints = 60, .memberDepth = 12}},
    /* 15 */ {1900, Formation, {.files = {{"E013.x", 4}}, .hitPoints = 180, .memberDepth = 4,
                                .children = {{.recipe = &kPods}}}},
    /* 16 */ {2300, Formation, {.files = {{"E004.x", 12}}, .hitPoints = 60, .memberDepth = 12}},
    // 18 members but a memberDepth of 16.
    /* 17 */ {2500, Formation, {.files = {{"E0016.x", 9}, {"E0015_1.x", 7}, {"E0015_3.x", 2}},
                                .hitPoints = 120, .memberDepth = 16,
                                .children = {{.first = 0, .last = 6, .recipe = &kRelayTail},
                                             {.first = 7, .last = 8, .recipe = &kRelayEnd},
                                             {.first = 9, .last = 17, .recipe = &kRelayBullets}}}},
    /* 18 */ {2900, Formation, {.files = {{"tyubox.x", 100}}, .hitPoints = 30000, .memberDepth = 100, .explosions = false}},
    /* 19 */ {3000, Formation, {.files = {{"E011.x", 2}}, .hitPoints = 90, .memberDepth = 2,
                                .children = {{.recipe = &kBullets24}}}},
    /* 20 */ {3100, Formation, {.files = {{"E005.x", 36}}, .hitPoints = 80, .width = 1.5f, .depth = 1.5f, .memberDepth = 36}},
    /* 21 */ {3300, Formation, {.files = {{"E004.x", 6}}, .hitPoints = 140, .memberDepth = 6}},
    /* 22 */ {3500, Formation, {.files = {{"E003.x", 12}}, .hitPoints = 60, .memberDepth = 12,
                                .children = {{.recipe = &kBullets2}}}},
    /* 23 */ {3700, Formation, {.files = {{"E004.x", 12}}, .hitPoints = 30, .memberDepth = 12}},
    /* 24 */ {3800, Formation, {.files = {{"E004.x", 12}}, .hitPoints = 30, .memberDepth = 12}},
    /* 25 */ {3850, Formation, {.files = {{"E003.x", 6}}, .hitPoints = 60, .memberDepth = 6}},
    /* 26 */ {3900, Formation, {.files = {{"E003.x", 6}}, .hitPoints = 60, .memberDepth = 6}},
    /* 27 */ {3950, Formation, {.files = {{"E003.x", 6}}, .hitPoints = 60, .memberDepth = 6}},
    /* 28 */ {4070, Formation, {.files = {{"E003.x", 14}}, .hitPoints = 80, .memberDepth = 14}},
    /* 29 */ {4150, SpinningBoss, {.files = {{"E001_2.x", 1}}, .hitPoints = 15000, .width = 7.5f, .depth = 7.5f,
                                   .memberDepth = 1, .children = {{.recipe = &kEscorts}}}},
    /* 30 */ {5400, FinalBoss, {.files = {{"E201.x", 1}}, .hitPoints = 50000, .width = 9, .depth = 7, .memberDepth = 4,
                                .explosions = false}},
    /* 31 */ {-5, Ending, {.files = {{"scatack.x", 1}, {"thanks.x", 1}, {"tyubox.x", 50}}, .hitPoints = 30000,
                           .memberDepth = 52, .explosions = false}},
};
// clang-format on

inline constexpr size_t kFormationCount = std::size(kTable);

// The index of the one entry with this role.
constexpr size_t IndexOf(Role role) {
    size_t found = kFormationCount;
    for (size_t i = 0; i < kFormationCount; ++i) {
        if (kTable[i].role == role) found = found == kFormationCount ? i : kFormationCount + 1;
    }
    return found;
}

// The number of members Populate adds to a formation from its row.
constexpr int32_t MemberCount(const FormationRow& row) {
    int32_t n = 0;
    for (const MemberFile& f : row.files) n += f.count;
    return n;
}

}  // namespace stage

// Stage entry order: the formation list's index of each role and the number of formations.
inline constexpr size_t kStageFormationCount = stage::kFormationCount;
inline constexpr size_t kSpinningBossIndex = stage::IndexOf(stage::Role::SpinningBoss);
inline constexpr size_t kFinalBossIndex = stage::IndexOf(stage::Role::FinalBoss);
inline constexpr size_t kEndingIndex = stage::IndexOf(stage::Role::Ending);
static_assert(kSpinningBossIndex < kStageFormationCount && kFinalBossIndex < kStageFormationCount &&
                  kEndingIndex < kStageFormationCount,
              "each boss and the ending appear exactly once in the stage table");
