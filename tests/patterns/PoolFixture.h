#pragma once

// What the pattern and boss fixtures share: entities owned by the test and appended to groups
// as the scene setup appends them, and a fresh process state with the shared generator seeded.

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "scene/EntityGroup.h"
#include "scene/Random.h"
#include "scene/TargetEntity.h"
#include "support/EntityFixtures.h"
#include "support/FreshProcess.h"

namespace testsupport {

class MemberPool : public OwnedEntities {
public:
    // Appends `count` new members of type T to the group, with the kind that Populate gives:
    // formation copies are shootable, driven entities are not.
    template <class T>
    std::vector<T*> Append(CEntityGroup* group, int count) {
        std::vector<T*> added;
        for (int i = 0; i < count; ++i) {
            T* m = Make<T>();
            m->kind = std::is_same_v<T, CFormation> ? EntityKind::Shootable : EntityKind::Unshootable;
            group->members.push_back(m);
            added.push_back(m);
        }
        return added;
    }
};

// A fresh process state with the shared generator seeded with `kSeed` and the aim at (0, -12);
// expected draws come from a copy taken before the pattern runs.
template <class Pool, uint32_t kSeed>
class SeededPoolTest : public FreshProcessTest {
protected:
    void SetUp() override {
        SharedRandom().Seed(kSeed);
        SetAim(0.0f, -12.0f);
    }
    Pool pool;
};

}  // namespace testsupport
