/*
 * Turns frame counts into formations that start and appear, and checks the rules for it. Build
 * fills the process-wide formation list, then the tests feed counts to ActivateDue, which sets
 * running and moves runningCursor, and to ShowDue, which sets alive and moves aliveCursor; neither
 * cursor follows the other. Count 0 puts a cursor back on the first formation, another scheduled
 * count moves it one on, and an unscheduled count does nothing. The last tests cover resetting the
 * stage and drawing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/support/PlayerTestSupport.h"
#include "scene/GameContext.h"
#include "game/StageTable.h"
#include "game/StageTimeline.h"
#include "scene/EntityGroup.h"
#include "support/FreshProcess.h"

namespace {

constexpr size_t kCount = kStageFormationCount;

// The stage table's entry counts, in entry order.
std::vector<int32_t> Schedule() {
    // Element k is the entry count of formation k; the last element is the negative count of the
    // ending.
    std::vector<int32_t> counts;
    for (const stage::Entry& entry : stage::kTable) counts.push_back(entry.entersAt);
    return counts;
}

// The process-wide formation list, fresh for every test, filled with formations of one member
// each (which has one of its own).
class TimelineTest : public testsupport::FreshProcessTest {
protected:
    // The formations vector owns the objects, while the list and the members hold raw pointers, so
    // both containers are emptied together before a rebuild. Each formation adds three owned
    // objects, so formations[i] is not formation i; use At(i) for that.
    void Build(size_t count) {
        formations.clear();
        FormationList().clear();
        for (size_t i = 0; i < count; ++i) {
            auto formation = std::make_unique<CFormation>();
            auto member = std::make_unique<CFormation>();
            auto inner = std::make_unique<CDrivenEntity>();
            // Members are linked by hand instead of through Populate, so no device or model file
            // is needed, but memberDepth must then be set to match.
            member->members.push_back(inner.get());
            member->memberDepth = 1;
            formation->members.push_back(member.get());
            formation->memberDepth = 1;
            FormationList().push_back(formation.get());
            formations.push_back(std::move(formation));
            formations.push_back(std::move(member));
            formations.push_back(std::move(inner));
        }
    }
    std::vector<int32_t> Running() const {
        std::vector<int32_t> flags;
        for (CFormation* f : FormationList()) flags.push_back(f->running);
        return flags;
    }
    CFormation* At(size_t i) const { return FormationList()[i]; }

    CStageTimeline stage;
    std::vector<std::unique_ptr<CEntity>> formations;
};

TEST_F(TimelineTest, FormationsEnterAtTheirScheduledCounts) {
    Build(kCount);
    // 1 << 30 means not entered yet. It lies above the counts used here, and step replaces it only
    // once, so the first count at which a formation runs is the one kept.
    std::vector<int32_t> entered(kCount, 1 << 30);
    auto step = [&](int32_t count) {
        stage.ActivateDue(count);
        for (size_t i = 0; i < kCount; ++i) {
            if (At(i)->running == 1 && entered[i] == (1 << 30)) entered[i] = count;
        }
    };
    const std::vector<int32_t> schedule = Schedule();
    const int32_t lastCount = *std::max_element(schedule.begin(), schedule.end());
    // Each count is stepped through, scheduled or not, and 50 beyond the largest, so a formation
    // that enters early, late or out of turn shows up in entered.
    for (int32_t count = 0; count <= lastCount + 50; ++count) step(count);
    // The ending: -6 lets nothing enter, -5 the last formation, -4 nothing.
    step(-6);
    EXPECT_EQ(At(kEndingIndex)->running, 0);
    step(-5);
    step(-4);
    EXPECT_EQ(entered, schedule);
    // Count 0 sets the cursor to 0 and each later scheduled count adds one, so after the ending it
    // stands on the last index.
    EXPECT_EQ(stage.runningCursor, kEndingIndex);
    // Alternating -5 / -4 for ever walks no further than the end.
    for (int i = 0; i < 5; ++i) {
        step(-5);
        step(-4);
    }
    // Five more advances from the last index may take the cursor at most one past the end.
    EXPECT_LE(stage.runningCursor, kCount);
}

TEST_F(TimelineTest, CountsOutsideTheScheduleChangeNothing) {
    Build(kCount);
    stage.ActivateDue(0);
    const std::vector<int32_t> s = Schedule();
    // Next to scheduled counts, and the counts of the modes around the ending.
    for (int32_t count : {s[1] + 1, s[kFinalBossIndex] + 1, 1, -1, -2, -4, -6, s[1] - 1, s[2] + 1}) {
        // Guards the test itself: if a change to the table schedules one of these counts, this
        // fails instead of the cursor checks below.
        ASSERT_FALSE(CStageTimeline::IsScheduled(count)) << count;
        stage.ActivateDue(count);
        stage.ShowDue(count);
    }
    EXPECT_EQ(stage.runningCursor, 0u);
    EXPECT_EQ(stage.aliveCursor, 0u);
    EXPECT_EQ(Running()[1], 0);
}

TEST_F(TimelineTest, MinusFiveMakesExactlyOneFormationEnter) {
    Build(kCount);
    // Placed directly on the formation before the ending, so one advance must land on the ending.
    // The formations passed over have never run, and want shows that the advance starts none of
    // them.
    stage.runningCursor = kEndingIndex - 1;
    stage.ActivateDue(-5);
    EXPECT_EQ(stage.runningCursor, kEndingIndex);
    std::vector<int32_t> want(kCount, 0);
    want[kEndingIndex] = 1;
    EXPECT_EQ(Running(), want);
}

TEST_F(TimelineTest, ZeroRestartsBothCursors) {
    Build(kCount);
    const std::vector<int32_t> s = Schedule();
    // The first count is 0 and sets the cursors to 0; the other three move them to 3.
    for (int32_t count : {s[0], s[1], s[2], s[3]}) {
        stage.ActivateDue(count);
        stage.ShowDue(count);
    }
    EXPECT_EQ(stage.runningCursor, 3u);
    EXPECT_EQ(stage.aliveCursor, 3u);
    // Cleared by hand, so the flags checked below can only come from the second count 0.
    At(0)->running = 0;
    At(0)->alive = 0;
    stage.ActivateDue(0);
    stage.ShowDue(0);
    EXPECT_EQ(stage.runningCursor, 0u);
    EXPECT_EQ(stage.aliveCursor, 0u);
    EXPECT_EQ(At(0)->running, 1);
    EXPECT_EQ(At(0)->alive, 1);
    // Any scheduled count moves one on, whatever its place in the table.
    stage.ActivateDue(s[kFinalBossIndex]);
    EXPECT_EQ(stage.runningCursor, 1u);
    EXPECT_EQ(At(1)->running, 1);
}

// Seven scheduled counts meet a list of three. The cursors may stop one past the end, at 3, but
// must not use that index.
TEST_F(TimelineTest, AShortListStopsTheCursorsAtItsEnd) {
    Build(3);
    const std::vector<int32_t> s = Schedule();
    for (int32_t count : {s[0], s[1], s[2], s[3], s[4], s[5], s[kEndingIndex]}) {
        stage.ActivateDue(count);
        stage.ShowDue(count);
    }
    EXPECT_EQ(Running(), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_LE(stage.runningCursor, 3u);
    EXPECT_LE(stage.aliveCursor, 3u);
    // With an empty list even count 0 has no formation to start. There is nothing to compare; the
    // calls only have to return.
    Build(0);
    stage.ActivateDue(0);
    stage.ShowDue(0);
    stage.ActivateDue(70);
}

TEST_F(TimelineTest, ShowDueMakesOnlyDirectMembersAlive) {
    Build(2);
    stage.ShowDue(0);
    stage.ShowDue(70);
    CFormation* second = At(1);
    EXPECT_EQ(second->alive, 1);
    // Showing a formation does not start it; running belongs to ActivateDue.
    EXPECT_EQ(second->running, 0);
    CEntity* member = second->members[0];
    EXPECT_EQ(member->alive, 1);
    EXPECT_EQ(member->Members()[0]->alive, 0);
}

TEST_F(TimelineTest, ResetStageIdlesEveryFormationAndResetsItsMembers) {
    Build(2);
    for (CFormation* f : FormationList()) {
        // Each field gets a value that differs from its reset value, so a field the reset misses
        // is noticed.
        f->hitPoints = 3;
        f->velocityX = f->velocityY = f->velocityZ = 1.5f;
        f->alive = f->running = f->patternStarted = 1;
        f->memberFrame = f->groupFrame = f->phase = 7;
        f->orbitAngle = f->orbitSin = f->orbitCos = f->orbitRadius = 2.5f;
        f->mode = 9;
        auto* member = static_cast<CFormation*>(f->members[0]);
        member->kind = EntityKind::Shootable;
        member->maxHitPoints = 120;
        // A formation goes back to a fixed 500, but a member to its own maximum, here from -4 to
        // 120.
        member->hitPoints = -4;
        member->alive = 1;
    }
    stage.ResetStage();
    for (CFormation* f : FormationList()) {
        EXPECT_EQ(f->hitPoints, 500);
        EXPECT_EQ(f->velocityY, 1.5f);  // kept
        EXPECT_EQ(f->mode, 9);
        EXPECT_EQ(f->alive, 0);
        // Pointers to members let one loop check many fields, and the name beside each tells which
        // one failed.
        const std::pair<const char*, int32_t CEntity::*> zeroCounts[] = {
            {"running", &CEntity::running},
            {"patternStarted", &CEntity::patternStarted},
            {"memberFrame", &CEntity::memberFrame},
            {"groupFrame", &CEntity::groupFrame},
            {"phase", &CEntity::phase},
        };
        for (const auto& [name, field] : zeroCounts) EXPECT_EQ(f->*field, 0) << name;
        const std::pair<const char*, float CEntity::*> zeroMotion[] = {
            {"velocityX", &CEntity::velocityX},   {"velocityZ", &CEntity::velocityZ},
            {"orbitAngle", &CEntity::orbitAngle}, {"orbitSin", &CEntity::orbitSin},
            {"orbitCos", &CEntity::orbitCos},     {"orbitRadius", &CEntity::orbitRadius},
        };
        for (const auto& [name, field] : zeroMotion) EXPECT_EQ(f->*field, 0.0f) << name;
        EXPECT_EQ(f->members[0]->hitPoints, 120);
        EXPECT_EQ(f->members[0]->alive, 0);
    }
}

TEST_F(TimelineTest, OnlyAliveFormationsAreDrawn) {
    playertest::TempDir dir;
    const std::string model = dir.Write("e.x", playertest::OneTriangleModel("enemy", 1.0f));
    gfx::RecordingDevice device;
    Build(0);
    CFormation a, b;
    for (CFormation* f : {&a, &b}) {
        f->Populate(&device, model.c_str(), 2, 1);
        f->memberDepth = 2;
        // Members of both formations are alive, so only the formation's own flag can keep b from
        // being drawn.
        for (CEntity* m : f->members) m->alive = 1;
        FormationList().push_back(f);
    }
    a.alive = 1;
    // Drops what loading the models recorded, so the count covers drawing alone. Formation a gives
    // two calls, one for each member; with b there would be four.
    device.ClearCalls();
    stage.DrawFormations(&device, nullptr);
    EXPECT_EQ(device.CountCalls(gfx::CallKind::DrawIndexedPrimitive), 2u);
}

}  // namespace
