#pragma once

// Small bosses built as the scene setup builds them: the spinning boss is a formation with 24
// escort formations; the final boss parts are animated entities holding driven bullets and
// segments, each with a list of explosion sprites (without meshes: nothing is drawn here).

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

#include "scene/GameContext.h"
#include "platform/graphics/MathUtil.h"
#include "scene/AnimatedEntity.h"
#include "scene/EntityGroup.h"
#include "scene/Random.h"
#include "scene/TargetEntity.h"
#include "support/EntityFixtures.h"
#include "support/FreshProcess.h"
#include "PoolFixture.h"

namespace bosstest {

inline void AddSprites(CEntity* e, int count) {
    for (int i = 0; i < count; ++i) e->destroyEffects.sprites.push_back(std::make_shared<CEffectSprite>());
}

class BossPool : public testsupport::MemberPool {
public:
    // Appends `count` members of type T to the group and declares all its members in its
    // memberDepth.
    template <class T>
    std::vector<T*> Fill(CEntityGroup* group, int count) {
        std::vector<T*> added = Append<T>(group, count);
        group->memberDepth = static_cast<int32_t>(group->members.size());
        return added;
    }

    // An animated part with `members` driven members and `sprites` explosion sprites.
    CAnimatedEntity* Part(int members, int sprites) {
        auto* part = Make<CAnimatedEntity>();
        part->kind = EntityKind::Animated;
        part->hitPoints = 50000;
        Fill<CDrivenEntity>(part, members);
        AddSprites(part, sprites);
        return part;
    }
};

using testsupport::ApplyPattern;
using testsupport::SetAim;
using testsupport::SetPosition;

// Places an animated part: its world matrix becomes a translation.
inline void PlacePart(CAnimatedEntity* part, float x, float y, float z) {
    gfx::Matrix w;
    gfx::MatrixTranslation(&w, x, y, z);
    part->SetWorldMatrix(w);
}

// Puts `e` past its start step at timeline value `frame`, alive.
inline void MarkStarted(CEntity* e, int32_t frame) {
    e->patternStarted = 1;
    e->alive = 1;
    e->memberFrame = frame;
}

// A part past its start step at timeline value `frame`, placed at (x, y, z).
inline void ReadyPart(CAnimatedEntity* part, int32_t frame, float x, float y, float z) {
    MarkStarted(part, frame);
    PlacePart(part, x, y, z);
}

inline gfx::Vector3 PartPosition(const CAnimatedEntity* part) {
    gfx::Vector3 p;
    part->GetPosition(&p);
    return p;
}

// The first seed whose first draws have the given parities (rand() % 2 of each); tests that
// depend on coin tosses pick their seed with it.
inline uint32_t SeedWithDrawParities(std::initializer_list<int> parities) {
    for (uint32_t seed = 1;; ++seed) {
        CRandomGenerator g;
        g.Seed(seed);
        bool match = true;
        for (int p : parities) match = match && g.Rand() % 2 == p;
        if (match) return seed;
    }
}

class BossTest : public testsupport::SeededPoolTest<BossPool, 777u> {};

}  // namespace bosstest
