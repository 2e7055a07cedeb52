// The factory's id table: every formation id's pattern class, and none outside 0 to 32.

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>

#include "patterns/PatternBossSpinner.h"
#include "patterns/PatternCrossCircle.h"
#include "patterns/PatternCrossWeave.h"
#include "patterns/PatternDebris.h"
#include "patterns/PatternDiagonalColumns.h"
#include "patterns/PatternFactory.h"
#include "patterns/PatternFinalBoss.h"
#include "patterns/PatternHookDown.h"
#include "patterns/PatternLeaderWings.h"
#include "patterns/PatternPairWeave.h"
#include "patterns/PatternRelayFormation.h"
#include "patterns/PatternRowScript.h"
#include "patterns/PatternSideEntry.h"
#include "patterns/PatternSwoopAimFire.h"
#include "patterns/PatternSwoopDash.h"
#include "patterns/PatternSwoopSpin.h"
#include "patterns/PatternUTurnCross.h"
#include "scene/EntityGroup.h"

namespace {

TEST(PatternFactoryTest, EveryIdOfTheTableMakesItsClass) {
    const std::type_index expected[33] = {
        typeid(CPatternPairWeave),      typeid(CPatternPairWeave),      typeid(CPatternPairWeave),
        typeid(CPatternRowScript),      typeid(CPatternSwoopSpin),      typeid(CPatternSwoopSpin),
        typeid(CPatternLeaderWings),    typeid(CPatternLeaderWings),    typeid(CPatternLeaderWings),
        typeid(CPatternDebrisDrift),    typeid(CPatternRowDriftDive),   typeid(CPatternHookDown),
        typeid(CPatternUTurnCross),     typeid(CPatternHookDown),       typeid(CPatternSwoopDash),
        typeid(CPatternSwoopAimFire),   typeid(CPatternCrossWeave),     typeid(CPatternRelayFormation),
        typeid(CPatternDebrisDrift),    typeid(CPatternSwoopSpin),      typeid(CPatternRain),
        typeid(CPatternCrossCircle),    typeid(CPatternSideEntry),      typeid(CPatternHookDown),
        typeid(CPatternUTurnCross),     typeid(CPatternPairWeave),      typeid(CPatternPairWeave),
        typeid(CPatternPairWeave),      typeid(CPatternDiagonalColumns), typeid(CPatternBossSpinner),
        typeid(CPatternFinalBoss),      typeid(CPatternDebrisRecycle),  typeid(CPatternSideEntry),
    };
    for (int32_t id = 0; id <= 32; ++id) {
        std::unique_ptr<CPattern> pattern(CreatePattern(id));
        ASSERT_NE(pattern, nullptr) << "id " << id;
        const CPattern& made = *pattern;
        EXPECT_EQ(std::type_index(typeid(made)), expected[id]) << "id " << id;
    }
}

TEST(PatternFactoryTest, IdsOutsideTheTableMakeNone) {
    for (int32_t id : {-1, -5, 33, 34, 100, INT32_MIN, INT32_MAX}) EXPECT_EQ(CreatePattern(id), nullptr) << id;
}

TEST(PatternFactoryTest, EachCallMakesANewObject) {
    std::unique_ptr<CPattern> a(CreatePattern(0)), b(CreatePattern(25));
    EXPECT_NE(a.get(), b.get());
    const CPattern &first = *a, &second = *b;
    EXPECT_EQ(std::type_index(typeid(first)), std::type_index(typeid(second)));
}

}  // namespace
