/*
 * Takes ownership of entities in a heap list made on first use; growing the list moves no entity.
 */
#include "scene/EntityStore.h"

#include "scene/Entity.h"

CEntity* KeepEntityForProcess(std::unique_ptr<CEntity> entity) {
    static auto* kept = new std::vector<std::unique_ptr<CEntity>>;
    kept->push_back(std::move(entity));
    return kept->back().get();
}

std::vector<CEntity*>& PrototypeList() {
    static auto* prototypes = new std::vector<CEntity*>;
    return *prototypes;
}
