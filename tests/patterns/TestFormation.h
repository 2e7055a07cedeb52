#pragma once

// A formation built as the scene setup builds one: shootable members that are groups of their
// own, each holding its bullets (plain driven entities) when it has any; every member alive,
// as the stage timeline leaves them when the formation appears.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/GameContext.h"
#include "scene/EntityGroup.h"
#include "scene/Random.h"
#include "scene/TargetEntity.h"
#include "support/FreshProcess.h"

// Applies a fresh pattern to `e` once per frame, as the frame driver does.
template <class Pattern>
void ApplyTo(CEntity& e, int frames = 1) {
    for (int f = 0; f < frames; ++f) {
        Pattern pattern;
        e.Accept(&pattern, 0);
    }
}

class TestFormation {
public:
    // `children[i]` bullets for member i.
    explicit TestFormation(const std::vector<int>& children) {
        for (int count : children) {
            auto member = std::make_unique<CFormation>();
            member->kind = EntityKind::Shootable;
            member->alive = 1;
            member->memberDepth = count;
            for (int j = 0; j < count; ++j) {
                auto bullet = std::make_unique<CDrivenEntity>();
                bullet->kind = EntityKind::Unshootable;
                member->members.push_back(bullet.get());
                owned_.push_back(std::move(bullet));
            }
            group.members.push_back(member.get());
            owned_.push_back(std::move(member));
        }
        group.memberDepth = static_cast<int32_t>(children.size());
        group.running = 1;
        group.alive = 1;
    }
    TestFormation(int members, int children) : TestFormation(std::vector<int>(members, children)) {}

    CEntity& operator[](size_t i) { return *group.members[i]; }
    CEntity& Bullet(size_t i, size_t j) { return *static_cast<CFormation*>(group.members[i])->members[j]; }

    // Applies a fresh pattern to the formation once per frame.
    template <class Pattern>
    void Run(int frames = 1) {
        ApplyTo<Pattern>(group, frames);
    }

    CFormation group;

private:
    std::vector<std::unique_ptr<CEntity>> owned_;
};

// Every test starts on a fresh process state: the aim position at (0, 0, 0), the shared
// generator at its first state (as seeded with 1).
class FormationTest : public testsupport::FreshProcessTest {
protected:
    static void SetAim(float x, float z) {
        GameContext().aimPosition.x = x;
        GameContext().aimPosition.y = 0.0f;
        GameContext().aimPosition.z = z;
    }
};
