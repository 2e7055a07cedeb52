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

class EntityPool : public testsupport::OwnedEntities {
public:
    // Appends `count` members to the group and declares them in its memberDepth, with the kind
    // that Populate gives: 1 for formation copies, 0 for driven entities.
    template <class T>
    std::vector<T*> Fill(CEntity* group, int count) {
        auto* asGroup = dynamic_cast<CEntityGroup*>(group);
        std::vector<T*> added;
        for (int i = 0; i < count; ++i) {
            T* m = Make<T>();
            m->kind = std::is_same_v<T, CFormation> ? EntityKind::Shootable : EntityKind::Unshootable;
            asGroup->members.push_back(m);
            added.push_back(m);
        }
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

// A fresh process state with the shared generator seeded; expected draws come from a copy taken
// before the pattern runs.
class PatternTest : public testsupport::FreshProcessTest {
protected:
    void SetUp() override {
        SharedRandom().Seed(20240611u);
        SetAim(0.0f, -12.0f);
    }
    EntityPool pool;
};
