#include "scene/GameContext.h"

// Kept until the process ends; nothing of them is torn down at exit.

CGameContext& GameContext() {
    static auto* context = new CGameContext;
    return *context;
}

std::vector<CFormation*>& FormationList() {
    static auto* formations = new std::vector<CFormation*>;
    return *formations;
}

int32_t& BestScore() {
    static int32_t best = 0;
    return best;
}
