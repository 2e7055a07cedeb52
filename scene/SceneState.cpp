#include "scene/SceneState.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/EffectSprite.h"
#include "scene/Entity.h"
#include "scene/EntityStore.h"
#include "scene/GameContext.h"
#include "scene/Random.h"

namespace {

struct State {
    CGameContext context;
    std::vector<CFormation*> formations;
    int32_t bestScore = 0;
    // Owns every entity the scene builds; no entity is deleted during play.
    std::vector<std::unique_ptr<CEntity>> kept;
    std::vector<CEntity*> prototypes;
    EffectTextures effectTextures;
    CRandomGenerator random;
};

// Kept until the process ends; nothing of it is torn down at exit, so no model outlives the
// device's own teardown in a destructor.
State& Process() {
    static auto* state = new State;
    return *state;
}

}  // namespace

CGameContext& GameContext() { return Process().context; }

std::vector<CFormation*>& FormationList() { return Process().formations; }

int32_t& BestScore() { return Process().bestScore; }

CEntity* KeepEntityForProcess(std::unique_ptr<CEntity> entity) {
    std::vector<std::unique_ptr<CEntity>>& kept = Process().kept;
    kept.push_back(std::move(entity));
    return kept.back().get();
}

std::vector<CEntity*>& PrototypeList() { return Process().prototypes; }

EffectTextures& SharedEffectTextures() { return Process().effectTextures; }

CRandomGenerator& SharedRandom() { return Process().random; }

void SceneState::Reset() {
    State& state = Process();
    // The lists only point at kept entities: emptied before those go.
    state.formations.clear();
    state.prototypes.clear();
    // Newest first, so that copies go before the prototypes whose frames they share.
    while (!state.kept.empty()) state.kept.pop_back();
    state = State{};
}
