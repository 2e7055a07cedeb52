// The formations of the stage table, built with the table's members, counts and modes (no
// files) and moved by the factory's pattern for their index, each enter the field and leave it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <typeinfo>

#include "game/StageTable.h"
#include "patterns/PatternCrossCircle.h"
#include "patterns/PatternCrossWeave.h"
#include "patterns/PatternDiagonalColumns.h"
#include "patterns/PatternFactory.h"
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
#include "scene/EntityGroup.h"
#include "scene/GameContext.h"
#include "scene/TargetEntity.h"
#include "support/FreshProcess.h"

namespace {

// Formations as the stage builds them: nested members with the stage's counts and modes.
class StageFormation {
public:
    // Appends a shootable member group to `parent`.
    CFormation* AddGroup(CEntityGroup& parent, ShotId shot, int32_t depth) {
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
        parent.memberDepth = count;
    }
    // Direct members alive, as the stage timeline shows a formation.
    void Show() {
        group.alive = 1;
        group.running = 1;
        for (CEntity* m : group.members) m->alive = 1;
    }
    int AliveMembers() {
        int n = 0;
        for (CEntity* m : group.members) n += m->alive;
        return n;
    }
    bool AllFinite() {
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

// What member i of a row is given, if anything.
const stage::ChildRecipe* RecipeOf(const stage::FormationRow& row, int32_t i) {
    const stage::ChildRecipe* found = nullptr;
    for (const stage::ChildRange& range : row.children) {
        if (range.recipe != nullptr && i >= range.first && (range.last < 0 || i <= range.last)) found = range.recipe;
    }
    return found;
}

// The member's own members as the recipe makes them: groups of their own where the recipe has
// a further layer, plain bullets otherwise.
void AddChildren(StageFormation& f, CFormation& member, const stage::ChildRecipe& recipe) {
    if (recipe.inner == nullptr) {
        f.AddLeaves(member, recipe.count);
        return;
    }
    for (int32_t k = 0; k < recipe.count; ++k)
        AddChildren(f, *f.AddGroup(member, recipe.inner->mode, recipe.inner->memberDepth), *recipe.inner);
}

// The formation as the stage table builds it (members, counts and modes; no files).
void Build(StageFormation& f, const stage::FormationRow& row) {
    for (int32_t i = 0; i < stage::MemberCount(row); ++i) {
        const stage::ChildRecipe* recipe = RecipeOf(row, i);
        if (recipe == nullptr) {
            f.AddGroup(f.group, ShotId::None, 0);
            continue;
        }
        AddChildren(f, *f.AddGroup(f.group, recipe->mode, recipe->memberDepth), *recipe);
    }
}

// The row of the first formation of the stage that the pattern P moves.
template <class P>
const stage::FormationRow* FirstRowMovedBy() {
    for (size_t i = 0; i < kStageFormationCount; ++i) {
        const std::unique_ptr<CPattern> pattern = CreatePattern(static_cast<int32_t>(i));
        if (!pattern) continue;
        const CPattern& made = *pattern;
        if (typeid(made) == typeid(P)) return &stage::kTable[i].formation;
    }
    return nullptr;
}

// One frame of the pattern, applied as the frame driver applies it.
template <class P>
void Step(StageFormation& f) {
    P pattern;
    f.group.Accept(&pattern, 0);
}

struct StageCase {
    const char* name;
    const stage::FormationRow* (*row)();
    void (*step)(StageFormation&);
    int goneBy;  // every member has left the field by this frame
};

template <class P>
constexpr StageCase Case(const char* name, int goneBy) {
    return {name, FirstRowMovedBy<P>, Step<P>, goneBy};
}

const StageCase kStage[] = {
    Case<CPatternPairWeave>("pair weave", 300),        Case<CPatternSwoopSpin>("swoop spin", 500),
    Case<CPatternLeaderWings>("leader wings", 300),    Case<CPatternHookDown>("hook down", 250),
    Case<CPatternUTurnCross>("u-turn", 250),           Case<CPatternSwoopDash>("swoop dash", 350),
    Case<CPatternSwoopAimFire>("swoop aim fire", 650), Case<CPatternCrossWeave>("cross weave", 450),
    Case<CPatternRelayFormation>("relay", 700),        Case<CPatternCrossCircle>("cross circle", 650),
    Case<CPatternSideEntry>("side entry", 400),        Case<CPatternDiagonalColumns>("diagonal columns", 250),
};

// Each formation, built with the stage table's members, counts and modes, stays on the field for a
// while, keeps every position finite, and has left it entirely before long, so that it stops
// running.
using StageLayoutTest = testsupport::FreshProcessTest;

TEST_F(StageLayoutTest, FormationsEnterAndLeaveTheField) {
    for (const StageCase& c : kStage) {
        SCOPED_TRACE(c.name);
        GameContext().aimPosition = {0.0f, 0.0f, -8.0f};
        const stage::FormationRow* row = c.row();
        ASSERT_NE(row, nullptr) << "no formation of the stage moves by this pattern";
        StageFormation f;
        Build(f, *row);
        for (int frame = 0; frame < c.goneBy; ++frame) {
            c.step(f);
            // The members appear in the drawing pass of the formation's first frame.
            if (frame == 0) f.Show();
            if (frame == 100) {
                EXPECT_GT(f.AliveMembers(), 0);
            }
            ASSERT_TRUE(f.AllFinite()) << "frame " << frame;
        }
        EXPECT_EQ(f.AliveMembers(), 0);
    }
}

}  // namespace
