#pragma once

// The formation patterns by id, in the stage's entry order: entry i of the table is the pattern
// of the formation at index i of the formation list. One id more than the stage has formations
// is served (the last entry), as the factory always had it; no formation of the stage uses it.

#include <array>
#include <memory>

#include "patterns/Pattern.h"
#include "patterns/PatternBossSpinner.h"
#include "patterns/PatternCrossCircle.h"
#include "patterns/PatternCrossWeave.h"
#include "patterns/PatternDebris.h"
#include "patterns/PatternDiagonalColumns.h"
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

namespace formation_patterns {

using Maker = std::unique_ptr<CPattern> (*)();

template <class Pattern>
std::unique_ptr<CPattern> Make() {
    return std::make_unique<Pattern>();
}

inline constexpr auto kById = std::to_array<Maker>({
    /* 0 */ Make<CPatternPairWeave>,
    /* 1 */ Make<CPatternPairWeave>,
    /* 2 */ Make<CPatternPairWeave>,
    /* 3 */ Make<CPatternRowScript>,
    /* 4 */ Make<CPatternSwoopSpin>,
    /* 5 */ Make<CPatternSwoopSpin>,
    /* 6 */ Make<CPatternLeaderWings>,
    /* 7 */ Make<CPatternLeaderWings>,
    /* 8 */ Make<CPatternLeaderWings>,
    /* 9 */ Make<CPatternDebrisDrift>,
    /* 10 */ Make<CPatternRowDriftDive>,
    /* 11 */ Make<CPatternHookDown>,
    /* 12 */ Make<CPatternUTurnCross>,
    /* 13 */ Make<CPatternHookDown>,
    /* 14 */ Make<CPatternSwoopDash>,
    /* 15 */ Make<CPatternSwoopAimFire>,
    /* 16 */ Make<CPatternCrossWeave>,
    /* 17 */ Make<CPatternRelayFormation>,
    /* 18 */ Make<CPatternDebrisDrift>,
    /* 19 */ Make<CPatternSwoopSpin>,
    /* 20 */ Make<CPatternRain>,
    /* 21 */ Make<CPatternCrossCircle>,
    /* 22 */ Make<CPatternSideEntry>,
    /* 23 */ Make<CPatternHookDown>,
    /* 24 */ Make<CPatternUTurnCross>,
    /* 25 */ Make<CPatternPairWeave>,
    /* 26 */ Make<CPatternPairWeave>,
    /* 27 */ Make<CPatternPairWeave>,
    /* 28 */ Make<CPatternDiagonalColumns>,
    /* 29 */ Make<CPatternBossSpinner>,
    /* 30 */ Make<CPatternFinalBoss>,
    /* 31 */ Make<CPatternDebrisRecycle>,
    /* 32, no formation */ Make<CPatternSideEntry>,
});

}  // namespace formation_patterns
