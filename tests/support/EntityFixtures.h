#pragma once

// Helpers of the pattern tests: entities owned by the test, patterns applied to a target, and
// placement on the playfield plane.

#include <memory>
#include <utility>
#include <vector>

#include "scene/GameContext.h"
#include "scene/TargetEntity.h"

namespace testsupport {

// Owns the entities a test makes; they live as long as the owner.
class OwnedEntities {
public:
    template <class T>
    T* Make() {
        auto owned = std::make_unique<T>();
        T* entity = owned.get();
        owned_.push_back(std::move(owned));
        return entity;
    }

private:
    std::vector<std::unique_ptr<CEntity>> owned_;
};

template <class P>
void ApplyPattern(CEntity* target, int arg = 0) {
    P pattern;
    target->Accept(&pattern, arg);
}

inline void SetPosition(CEntity* e, float x, float z) {
    e->X() = x;
    e->Y() = 0.0f;
    e->Z() = z;
}

inline void SetAim(float x, float z) { GameContext().aimPosition = gfx::Vector3{x, 0.0f, z}; }

}  // namespace testsupport
