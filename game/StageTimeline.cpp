#include "game/StageTimeline.h"

#include <algorithm>
#include <array>
#include <memory>

#include "scene/GameContext.h"
#include "patterns/PatternFactory.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "scene/Player.h"

namespace {

// Entry k lets formation k enter. -5 is the ending, reached through the negative counter values.
constexpr std::array<int32_t, 32> kEntrySchedule = {
    0,    70,   140,  300,  700,  900,  1100, 1150, 1200, 1250, 1300, 1400, 1500, 1600, 1700, 1900,
    2300, 2500, 2900, 3000, 3100, 3300, 3500, 3700, 3800, 3850, 3900, 3950, 4070, 4150, 5400, -5,
};

}  // namespace

CStageTimeline::CStageTimeline() = default;

CStageTimeline::~CStageTimeline() = default;

bool CStageTimeline::IsScheduled(int32_t frameCounter) {
    return std::find(kEntrySchedule.begin(), kEntrySchedule.end(), frameCounter) != kEntrySchedule.end();
}

void CStageTimeline::StepCursor(size_t& cursor, int32_t frameCounter) {
    if (frameCounter == 0) {
        cursor = 0;
    } else if (cursor + 1 < FormationList().size()) {
        cursor += 1;
    } else {
        // A list shorter than the schedule: the cursor stops at the end and nothing enters.
        cursor = FormationList().size();
    }
}

void CStageTimeline::ActivateDue(int32_t frameCounter) {
    if (!IsScheduled(frameCounter)) return;
    StepCursor(runningCursor, frameCounter);
    const std::vector<CFormation*>& formations = FormationList();
    if (runningCursor < formations.size()) formations[runningCursor]->running = 1;
}

void CStageTimeline::ApplyFormationPatterns() {
    const std::vector<CFormation*>& formations = FormationList();
    for (size_t i = 0; i < formations.size(); ++i) {
        CFormation* formation = formations[i];
        if (formation->running != 1) continue;
        std::unique_ptr<CCommand> pattern(CreatePattern(static_cast<int32_t>(i)));
        if (pattern) formation->Accept(pattern.get(), 0);
    }
}

void CStageTimeline::ShowDue(int32_t frameCounter) {
    if (!IsScheduled(frameCounter)) return;
    StepCursor(aliveCursor, frameCounter);
    const std::vector<CFormation*>& formations = FormationList();
    if (aliveCursor >= formations.size()) return;
    CFormation* formation = formations[aliveCursor];
    formation->alive = 1;
    for (CEntity* member : formation->Members()) member->alive = 1;
}

void CStageTimeline::DrawFormations(gfx::Device* drawDevice, const gfx::Matrix* matrix) {
    for (CFormation* formation : FormationList()) {
        if (formation->alive == 1) RenderMembers(drawDevice, matrix, formation);
    }
}

void CStageTimeline::ResetCursors() {
    runningCursor = 0;
    aliveCursor = 0;
}

void CStageTimeline::ResetStage() {
    for (CFormation* formation : FormationList()) {
        formation->hitPoints = 500;
        formation->velocityX = 0;
        formation->velocityZ = 0;
        formation->alive = 0;
        formation->running = 0;
        formation->patternStarted = 0;
        formation->memberFrame = 0;
        formation->groupFrame = 0;
        formation->phase = 0;
        formation->orbitAngle = 0;
        formation->orbitSin = 0;
        formation->orbitCos = 0;
        formation->orbitRadius = 0;
        ResetMembers(formation);
    }
}

void CStageTimeline::ReleaseFormationsVolatile() {
    for (CFormation* formation : FormationList()) {
        formation->ReleaseVolatile();
        formation->hitEffects.ReleaseVolatile();
        formation->destroyEffects.ReleaseVolatile();
    }
}

void CStageTimeline::ReleaseFormationsContent() {
    for (CFormation* formation : FormationList()) {
        if (formation->kind != 2) formation->ReleaseContent();
    }
}

void CStageTimeline::ReleaseFormationFrames() {
    for (CEntity* prototype : PrototypeList()) {
        if (prototype->kind != 2) prototype->CSceneFrame::Destroy();
    }
}
