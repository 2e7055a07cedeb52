#pragma once

// Small formations built as the scene setup builds them: shootable members are formations
// (they may hold bullets of their own), bullets and plain members are driven entities.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "patterns/ShotId.h"
#include "scene/GameContext.h"
#include "scene/EntityGroup.h"
#include "scene/Random.h"
#include "scene/TargetEntity.h"
#include "support/EntityFixtures.h"
#include "support/FreshProcess.h"
#include "PoolFixture.h"

class FormationPool : public testsupport::MemberPool {
public:
    // Appends `count` members to the group and declares them in its memberDepth.
    template <class T>
    std::vector<T*> Fill(CEntity* group, int count) {
        std::vector<T*> added = Append<T>(dynamic_cast<CEntityGroup*>(group), count);
        group->memberDepth = count;
        return added;
    }

    // A shooter holding `bullets` driven bullets, whose mode gives them this flight.
    CFormation* Shooter(int bullets, ShotId shot) {
        CFormation* shooter = Make<CFormation>();
        shooter->kind = EntityKind::Shootable;
        Fill<CDrivenEntity>(shooter, bullets);
        shooter->mode = ModeOf(shot);
        return shooter;
    }
};

using testsupport::ApplyPattern;
using testsupport::SetAim;
using testsupport::SetPosition;

class PatternTest : public testsupport::SeededPoolTest<FormationPool, 20240611u> {};
