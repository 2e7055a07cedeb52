#include "patterns/PatternFactory.h"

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

CPattern* CreatePattern(int32_t id) {
    switch (id) {
        case 0:
        case 1:
        case 2:
        case 25:
        case 26:
        case 27: return new CPatternPairWeave;
        case 3: return new CPatternRowScript;
        case 4:
        case 5:
        case 19: return new CPatternSwoopSpin;
        case 6:
        case 7:
        case 8: return new CPatternLeaderWings;
        case 9:
        case 18: return new CPatternDebrisDrift;
        case 10: return new CPatternRowDriftDive;
        case 11:
        case 13:
        case 23: return new CPatternHookDown;
        case 12:
        case 24: return new CPatternUTurnCross;
        case 14: return new CPatternSwoopDash;
        case 15: return new CPatternSwoopAimFire;
        case 16: return new CPatternCrossWeave;
        case 17: return new CPatternRelayFormation;
        case 20: return new CPatternRain;
        case 21: return new CPatternCrossCircle;
        case 22:
        case 32: return new CPatternSideEntry;
        case 28: return new CPatternDiagonalColumns;
        case 29: return new CPatternBossSpinner;
        case 30: return new CPatternFinalBoss;
        case 31: return new CPatternDebrisRecycle;
        default: return nullptr;
    }
}
