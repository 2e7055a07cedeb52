/*
 * Flies whole formations from entry to exit and checks that they show up, keep finite positions
 * and are gone by a given frame. Each row of the table pairs a builder, which fills a
 * StageFormation with nested groups and bullets, with a step function that applies one pattern to
 * the top group. The test makes a new formation per row, takes the first step, marks the direct
 * members alive, and then goes on stepping until the row's limit.
 */
#include <cmath>
#include <functional>
#include <memory>

#include "TestFormation.h"
#include "patterns/PatternCrossCircle.h"
#include "patterns/PatternCrossWeave.h"
#include "patterns/PatternDiagonalColumns.h"
#include "patterns/PatternHookDown.h"
#include "patterns/PatternLeaderWings.h"
#include "patterns/PatternPairWeave.h"
#include "patterns/PatternRelayFormation.h"
#include "patterns/PatternSideEntry.h"
#include "patterns/PatternSwoopAimFire.h"
#include "patterns/PatternSwoopDash.h"
#include "patterns/PatternSwoopSpin.h"
#include "patterns/PatternUTurnCross.h"
#include "patterns/ShotId.h"

namespace {

// Formations as the stage builds them: nested members with the stage's counts and modes.
class StageFormation {
public:
    // Appends a shootable member group to `parent`.
    CFormation* AddGroup(CEntityGroup& parent, ShotId shot, int32_t depth) {
        // The object is owned by owned_, while the parent's list holds a plain pointer. That
        // pointer is taken before the move and stays valid after it, because moving a unique_ptr
        // does not move the object it points to.
        auto m = std::make_unique<CFormation>();
        m->kind = EntityKind::Shootable;
        m->mode = ModeOf(shot);
        m->memberDepth = depth;
        CFormation* raw = m.get();
        parent.members.push_back(raw);
        owned_.push_back(std::move(m));
        return raw;
    }
    void AddLeaves(CEntityGroup& parent, int count) {
        for (int i = 0; i < count; ++i) {
            auto b = std::make_unique<CDrivenEntity>();
            b->kind = EntityKind::Unshootable;
            parent.members.push_back(b.get());
            owned_.push_back(std::move(b));
        }
        // This replaces the depth passed to AddGroup with the number of leaves added by this call,
        // so a parent should get all its leaves in one call.
        parent.memberDepth = count;
    }
    // Direct members alive, as the stage timeline shows a formation.
    void Show() {
        // Leaves are not touched here: a bullet comes alive only if the pattern releases it.
        group.alive = 1;
        group.running = 1;
        for (CEntity* m : group.members) m->alive = 1;
    }
    int AliveMembers() {
        int n = 0;
        // Adding the flags up counts the members as long as alive is either 0 or 1.
        for (CEntity* m : group.members) n += m->alive;
        return n;
    }
    bool AllFinite() {
        // A lambda cannot call itself by name, so it goes through a std::function captured by
        // reference. The walk covers the top group and everything below it, dead members included.
        std::function<bool(CEntity*)> finite = [&](CEntity* e) {
            if (!std::isfinite(e->X()) || !std::isfinite(e->Z())) return false;
            for (CEntity* c : e->Members())
                if (!finite(c)) return false;
            return true;
        };
        return finite(&group);
    }

    CFormation group;

private:
    std::vector<std::unique_ptr<CEntity>> owned_;
};

using Builder = void (*)(StageFormation&);

void Plain(StageFormation& f, int n) {
    for (int i = 0; i < n; ++i) f.AddGroup(f.group, ShotId::None, 0);
}
void Six(StageFormation& f) { Plain(f, 6); }
void Twelve(StageFormation& f) { Plain(f, 12); }
void Fourteen(StageFormation& f) { Plain(f, 14); }
void Spinners(StageFormation& f) {
    for (int i = 0; i < 2; ++i) f.AddLeaves(*f.AddGroup(f.group, ShotId::Drop, 24), 24);
}
// The order of the members matters for the roles: the one with seven bullets comes first, the two
// plain ones after it.
void LeaderAndWings(StageFormation& f) {
    f.AddLeaves(*f.AddGroup(f.group, ShotId::Drop, 7), 7);
    Plain(f, 2);
}
void AimFirers(StageFormation& f) {
    for (int i = 0; i < 4; ++i) {
        // AddGroup does not update its parent's depth, so the 4 given here has to match the four
        // subgroups added by the inner loop.
        CFormation* m = f.AddGroup(f.group, ShotId::EscortSpiral, 4);
        for (int j = 0; j < 4; ++j) f.AddLeaves(*f.AddGroup(*m, ShotId::AimedFast, 7), 7);
    }
}
void Relay(StageFormation& f) {
    // The first nine members get one bullet and the other nine get seven. The depth of 1 given to
    // the latter is raised to 7 by AddLeaves.
    for (int i = 0; i < 18; ++i) f.AddLeaves(*f.AddGroup(f.group, ShotId::None, 1), i <= 8 ? 1 : 7);
}
void SideSweepers(StageFormation& f) {
    for (int i = 0; i < 12; ++i) f.AddLeaves(*f.AddGroup(f.group, ShotId::Homing, 2), 2);
}

// Turns a pattern type into a plain function, so that patterns of different types fit the same
// pointer in the table.
template <class P>
void Step(StageFormation& f) {
    ApplyTo<P>(f.group);
}

struct StageCase {
    const char* name;
    Builder build;
    void (*step)(StageFormation&);
    // Also the number of steps taken: with 250, frames 0 to 249 run and the count of living
    // members must then be 0.
    int goneBy;  // every member has left the field by this frame
};

const StageCase kStage[] = {
    {"0 pair weave", Six, Step<CPatternPairWeave>, 300},
    {"4 swoop spin", Spinners, Step<CPatternSwoopSpin>, 500},
    {"6 leader wings", LeaderAndWings, Step<CPatternLeaderWings>, 300},
    {"11 hook down", Twelve, Step<CPatternHookDown>, 250},
    {"12 u-turn", Twelve, Step<CPatternUTurnCross>, 250},
    {"14 swoop dash", Twelve, Step<CPatternSwoopDash>, 350},
    {"15 swoop aim fire", AimFirers, Step<CPatternSwoopAimFire>, 650},
    {"16 cross weave", Twelve, Step<CPatternCrossWeave>, 450},
    {"17 relay", Relay, Step<CPatternRelayFormation>, 700},
    {"21 cross circle", Six, Step<CPatternCrossCircle>, 650},
    {"22 side entry", SideSweepers, Step<CPatternSideEntry>, 400},
    {"28 diagonal columns", Fourteen, Step<CPatternDiagonalColumns>, 250},
};

// Each formation, built with the stage's members, counts and modes, stays on the field for a
// while, keeps every position finite, and has left it entirely before long, so that it stops
// running.
using StageLayoutTest = FormationTest;

TEST_F(StageLayoutTest, FormationsEnterAndLeaveTheField) {
    for (const StageCase& c : kStage) {
        SCOPED_TRACE(c.name);
        // The player position lives in the shared game context, so it is set again for every row
        // to keep the rows independent of one another.
        GameContext().aimPosition = {0.0f, 0.0f, -8.0f};
        StageFormation f;
        c.build(f);
        for (int frame = 0; frame < c.goneBy; ++frame) {
            c.step(f);
            // The members appear in the drawing pass of the formation's first frame.
            if (frame == 0) f.Show();
            // The smallest limit in the table is 250, so this check is reached in every row. It
            // keeps a formation that vanishes early from passing the final check.
            if (frame == 100) {
                EXPECT_GT(f.AliveMembers(), 0);
            }
            // A failed ASSERT leaves the test function, so the remaining rows are not run, whereas
            // a failed EXPECT lets them go on.
            ASSERT_TRUE(f.AllFinite()) << "frame " << frame;
        }
        EXPECT_EQ(f.AliveMembers(), 0);
    }
}

}  // namespace
