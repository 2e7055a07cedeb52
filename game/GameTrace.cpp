// The simulator's per-frame trace fields: clock, random state, scores, the player, the shot
// lists and every formation's state.

#include <set>
#include <string>

#include "game/GameApp.h"
#include "scene/GameContext.h"
#include "scene/AnimatedEntity.h"
#include "scene/EntityGroup.h"
#include "scene/Player.h"
#include "scene/Random.h"

namespace {

// Any nonzero alive counts as one, so the result is a head count and not a sum of the flags. An
// empty list gives 0. Each pointer is dereferenced, so the list must hold no null.
int64_t CountAlive(const std::vector<CEntity*>& entities) {
    int64_t n = 0;
    for (const CEntity* e : entities) n += e->alive != 0 ? 1 : 0;
    return n;
}

// Where the hits see a member: animated parts (kind 2) by their own world matrix.
gfx::Vector3 TracedPosition(CEntity* member) {
    // Both tests must pass: a member marked Animated that is not a CAnimatedEntity falls through
    // to its own X, Y and Z below.
    if (member->kind == EntityKind::Animated) {
        if (auto* animated = dynamic_cast<CAnimatedEntity*>(member)) {
            gfx::Matrix world;
            animated->GetWorldMatrix(&world);
            // Row 3 of the matrix holds the translation, as the matrices here transform row
            // vectors.
            return {world.m[3][0], world.m[3][1], world.m[3][2]};
        }
    }
    return {member->X(), member->Y(), member->Z()};
}

}  // namespace

// Clearing first lets one writer serve frame after frame. The object is opened here because
// WriteTrace writes bare keyed fields and relies on its caller to open and close it.
const std::string& CGameApp::TraceLine(CTraceWriter& writer, int64_t frame, const CTraceOptions& options) const {
    writer.Clear();
    writer.BeginObject();
    writer.Field("frame", frame);
    WriteTrace(writer, options);
    writer.EndObject();
    return writer.Text();
}

void CGameApp::WriteTrace(CTraceWriter& writer, const CTraceOptions& traceOptions) const {
    writer.Field("fc", frameCounter);
    writer.Field("rng", SharedRandom().State());
    writer.Field("score", GameContext().score);
    writer.Field("best", BestScore());
    writer.Field("boss", GameContext().bossStrength);

    // Without a player the keys "player" and "shots" are both left out, not written as zeros.
    if (CPlayer* player = Player()) {
        writer.Key("player");
        writer.BeginObject();
        writer.Field("x", player->X());
        writer.Field("z", player->Z());
        writer.Field("vx", player->velocityX);
        writer.Field("vz", player->velocityZ);
        writer.Field("hp", player->playerHitPoints);
        writer.Field("gauge", player->bombGauge);
        writer.Field("level", player->shotLevel);
        writer.Field("fire", player->fireHeld);
        writer.Field("bombing", player->bombing);
        writer.Field("phase", player->phase);
        writer.Field("alive", player->alive);
        writer.EndObject();

        writer.Key("shots");
        writer.BeginArray();
        // The array has no labels, so this order is the format: main, twin and wide shots, then
        // missiles.
        for (const auto* list : {&player->members, &player->twinShots, &player->wideShots, &player->bombMissiles})
            writer.Int(CountAlive(*list));
        writer.EndArray();
    }

    const std::vector<CFormation*>& formations = FormationList();
    writer.Key("formations");
    writer.BeginArray();
    // One triple per formation: running, alive and the number of living members. A triple's
    // position is the formation's index, the same number that traceOptions.members uses.
    for (const CFormation* formation : formations) {
        writer.BeginArray();
        writer.Int(formation->running);
        writer.Int(formation->alive);
        writer.Int(CountAlive(formation->members));
        writer.EndArray();
    }
    writer.EndArray();

    if (!traceOptions.members.empty()) {
        writer.Key("members");
        writer.BeginObject();
        std::set<int> written;
        for (int index : traceOptions.members) {
            // A repeated index would write the same key twice into one object. With 3, 5, 3 the
            // keys "3" and "5" come out once each, in order of first mention.
            if (!written.insert(index).second) continue;
            writer.Key(std::to_string(index));
            writer.BeginArray();
            // An index outside the list still gets its key, with an empty array, so the reader
            // finds every index that was asked for.
            if (index >= 0 && static_cast<size_t>(index) < formations.size()) {
                for (CEntity* member : formations[static_cast<size_t>(index)]->members) {
                    const gfx::Vector3 at = TracedPosition(member);
                    writer.BeginArray();
                    writer.Float(at.x);
                    writer.Float(at.z);
                    writer.Int(member->alive);
                    writer.Int(member->hitPoints);
                    writer.EndArray();
                }
            }
            writer.EndArray();
        }
        writer.EndObject();
    }
}
