/*
 * Brings the stage's formations in on a timetable, drives and draws them, and resets or releases
 * them. At a scheduled frame count ActivateDue marks a formation running and ShowDue marks one
 * alive; ApplyFormationPatterns then moves the running ones and DrawFormations renders the alive
 * ones. Each of the two passes steps a cursor of its own, so both must see every scheduled count
 * exactly once: a repeated call at the same nonzero count would bring in the next formation early.
 */
#include "game/StageTimeline.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "game/StageTable.h"
#include "patterns/FormationPatterns.h"
#include "patterns/PatternFactory.h"
#include "scene/GameContext.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "scene/Player.h"

// The factory serves every formation of the stage, and the one spare id it always had.
static_assert(formation_patterns::kById.size() == kStageFormationCount + 1,
              "each formation of the stage table needs its pattern in patterns/FormationPatterns.h");

CStageTimeline::CStageTimeline() = default;

// Defined here, where CPlayer is a complete type, because the unique_ptr in the header only sees a
// forward declaration and could not delete it there.
CStageTimeline::~CStageTimeline() = default;

bool CStageTimeline::IsScheduled(int32_t frameCounter) {
    return std::any_of(std::begin(stage::kTable), std::end(stage::kTable),
                       [frameCounter](const stage::Entry& entry) { return entry.entersAt == frameCounter; });
}

// With three formations the cursor goes 0, 1, 2, then 3, which is the list's size and means none.
// Callers must therefore check it against the size before indexing; that check also covers an
// empty list at count 0.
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
        // The pattern object lives for this one call, so whatever must last between ticks is kept
        // in the entities. The index doubles as the pattern id, which ties the order of the
        // formation list to that of the pattern table.
        const std::unique_ptr<CPattern> pattern = CreatePattern(static_cast<int32_t>(i));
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
        // Cleared so that the pattern lays the formation out again when it next runs.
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
        // Animated formations keep their content here, just as animated prototypes keep their
        // frames below.
        if (formation->kind != EntityKind::Animated) formation->ReleaseContent();
    }
}

void CStageTimeline::ReleaseFormationFrames() {
    for (CEntity* prototype : PrototypeList()) {
        // The qualified name runs CSceneFrame's own Destroy, whatever a derived class declares.
        if (prototype->kind != EntityKind::Animated) prototype->CSceneFrame::Destroy();
    }
}
