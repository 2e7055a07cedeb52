#pragma once

// Process-wide keeping of the entities the scene builds (scene/SceneState.h). No entity is
// deleted during play; the store keeps each one reachable until the process ends and does not
// free it at exit, so nothing of a model outlives the device's own teardown in a destructor.

#include <memory>
#include <vector>

class CEntity;

// Takes the entity and returns it; it stays allocated until the process ends (or until the
// process state is reset).
CEntity* KeepEntityForProcess(std::unique_ptr<CEntity> entity);

template <class T>
T* KeepForProcess(std::unique_ptr<T> entity) {
    T* raw = entity.get();
    KeepEntityForProcess(std::unique_ptr<CEntity>(std::move(entity)));
    return raw;
}

// Every prototype that Populate created, in creation order. The game destroys their frame
// trees when the device content is released.
std::vector<CEntity*>& PrototypeList();
