// Hits of the player's shots against the formations' members, and of the player against them:
// strict box tests on x and z, damage and score by shot class, sparks, explosions.

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "scene/GameContext.h"
#include "game/StageTimeline.h"
#include "scene/AnimatedEntity.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "scene/Player.h"
#include "scene/Random.h"

namespace {

// Score per hit for the four shot lists: main shots, twin shots, wide shots, bomb missiles.
constexpr std::array<int32_t, 4> kScorePerHit = {10, 5, 2, 10};

// Damage by the shot's class (its mode); a class outside 1..4 hits without damage.
int32_t DamageOf(const CEntity* shot) {
    switch (shot->mode) {
        case 1: return 10;
        case 2: return 5;
        case 3: return 2;
        case 4: return 10;
        default: return 0;
    }
}

// A target's box on x and z. A target's position is its own matrix; an animated part (kind 2)
// is placed by its world matrix.
struct HitBox {
    float x, z, halfWidth, halfDepth;
};

HitBox TargetBox(const CEntity* target) {
    const gfx::Matrix& placed = target->kind == EntityKind::Animated ? target->HitPlacement() : target->transform;
    return {placed.m[3][0], placed.m[3][2], target->hitWidth * 0.5f, target->hitDepth * 0.5f};
}

// The matrix whose fourth row is the shot's position. A shot that has not moved yet has no hit
// matrix; its own transform stands in.
const gfx::Matrix& ShotMatrix(const CEntity* shot) { return shot->hitMatrix ? *shot->hitMatrix : shot->transform; }

// Strictly inside the box.
bool Inside(const HitBox& box, float sx, float sz) {
    return box.x - box.halfWidth < sx && sx < box.x + box.halfWidth && box.z - box.halfDepth < sz &&
           sz < box.z + box.halfDepth;
}

void StartAll(CEffectList& effects, const gfx::Matrix& at, float dx, float dy, float dz) {
    for (auto& sprite : effects) sprite->Start(at, dx, dy, dz);
}

// A shot inside the target's box: damage, sparks or the target's destruction.
void ApplyShotHit(CEntity* shot, CEntity* target, const gfx::Matrix& at) {
    target->hitPoints -= DamageOf(shot);
    if (target->hitPoints < 0 && target->alive == 1) {
        // Animated parts lose hit points but are never removed by shots.
        if (target->kind == EntityKind::Animated) return;
        StartAll(target->destroyEffects, at, 1.5f, 1.5f, 1.5f);
        target->running = 0;
        target->alive = 0;
        return;
    }
    StartAll(shot->hitEffects, at, 0.25f, 1.5f, 0.25f);
}

// The player's shots alive when first asked for, in list order. Only those can hit: hits only
// ever take shots out of play. The lists' storage is the stage's, reused from call to call.
class LiveShots {
public:
    LiveShots(CPlayer& ship, CStageTimeline& stage)
        : ship_(ship), shots_(stage.liveShots), byX_(stage.liveShotsByX), inBox_(stage.shotsInBox) {}

    std::vector<CLiveShot>& Get() {
        if (gathered_) return shots_;
        shots_.clear();
        minX_ = minZ_ = std::numeric_limits<float>::infinity();
        maxX_ = maxZ_ = -std::numeric_limits<float>::infinity();
        const std::array<const std::vector<CEntity*>*, 4> lists = {&ship_.Members(), &ship_.TwinShots(),
                                                                   &ship_.WideShots(), &ship_.BombMissiles()};
        // Room for every shot at the first pass, so that later frames allocate nothing.
        size_t all = 0;
        for (const std::vector<CEntity*>* list : lists) all += list->size();
        shots_.reserve(all);
        byX_.reserve(all);
        for (size_t list = 0; list < lists.size(); ++list)
            for (CEntity* shot : *lists[list])
                if (shot->alive == 1) {
                    const gfx::Matrix& at = ShotMatrix(shot);
                    shots_.push_back({shot, &at, at.m[3][0], at.m[3][2], kScorePerHit[list], true});
                    minX_ = std::min(minX_, at.m[3][0]);
                    maxX_ = std::max(maxX_, at.m[3][0]);
                    minZ_ = std::min(minZ_, at.m[3][2]);
                    maxZ_ = std::max(maxZ_, at.m[3][2]);
                }
        // Into bands of x, each in list order, for InBox; a shot whose x is not a number is
        // inside no box.
        const float width = maxX_ - minX_;
        bandScale_ = width > 0 && width < std::numeric_limits<float>::infinity() ? kBands / width : 0.0f;
        std::array<uint32_t, kBands + 1> next{};
        for (const CLiveShot& live : shots_)
            if (live.x == live.x) ++next[Band(live.x) + 1];
        for (size_t b = 1; b <= kBands; ++b) next[b] += next[b - 1];
        bandStart_ = next;
        byX_.resize(next[kBands]);
        for (size_t i = 0; i < shots_.size(); ++i)
            if (shots_[i].x == shots_[i].x) byX_[next[Band(shots_[i].x)]++] = static_cast<uint32_t>(i);
        gathered_ = true;
        return shots_;
    }

    // The shots still in play strictly inside the box, as indexes into Get() in list order.
    const std::vector<uint32_t>& InBox(const HitBox& box) {
        Get();
        inBox_.clear();
        // Inside's own bounds on x: only the bands between theirs hold candidates (a band
        // grows with x).
        const size_t first = Band(box.x - box.halfWidth);
        const size_t last = Band(box.x + box.halfWidth);
        for (uint32_t k = bandStart_[first]; k < bandStart_[last + 1]; ++k) {
            const CLiveShot& live = shots_[byX_[k]];
            if (live.inPlay && Inside(box, live.x, live.z)) inBox_.push_back(byX_[k]);
        }
        if (first != last) std::sort(inBox_.begin(), inBox_.end());
        return inBox_;
    }

    // False when no shot can be strictly inside the box: all of them lie beyond one of its sides.
    bool MayHit(const HitBox& box) {
        Get();
        return !(box.x + box.halfWidth <= minX_ || box.x - box.halfWidth >= maxX_ || box.z + box.halfDepth <= minZ_ ||
                 box.z - box.halfDepth >= maxZ_);
    }

private:
    static constexpr size_t kBands = 32;

    // The band of x over the gathered shots' extent, clamped to the first and the last.
    size_t Band(float x) const {
        const float f = (x - minX_) * bandScale_;
        if (!(f >= 0.0f)) return 0;
        if (f >= static_cast<float>(kBands - 1)) return kBands - 1;
        return static_cast<size_t>(f);
    }

    CPlayer& ship_;
    std::vector<CLiveShot>& shots_;
    std::vector<uint32_t>& byX_;  // indexes into shots_, band after band
    std::vector<uint32_t>& inBox_;
    bool gathered_ = false;
    float minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0;  // the gathered shots' extent
    float bandScale_ = 0;
    std::array<uint32_t, kBands + 1> bandStart_{};
};

// One member's hits: the player's shots against it (enemies and animated parts), it against the
// player.
void ResolveOneMember(CStageTimeline& stage, CEntity* member, LiveShots& shots) {
    // Nothing a hit does moves the member: its box holds for every shot and the player.
    const HitBox box = TargetBox(member);
    if ((member->kind == EntityKind::Shootable || member->kind == EntityKind::Animated) && shots.MayHit(box)) {
        // Each hit takes only its own shot out of play, and the box holds: the shots inside it
        // are known before the first hit.
        std::vector<CLiveShot>& all = shots.Get();
        for (uint32_t index : shots.InBox(box)) {
            CLiveShot& live = all[index];
            ApplyShotHit(live.shot, member, *live.at);
            live.shot->alive = 0;
            live.inPlay = false;
            GameContext().score += live.score;
        }
    }
    // A bullet vanishes on contact; enemies stay.
    if (stage.PlayerHitsBox(member, box.x, box.z) && member->kind == EntityKind::Unshootable) member->alive = 0;
}

void ResolveMemberHits(CStageTimeline& stage, CEntity* formation, LiveShots& shots) {
    const std::vector<CEntity*>& members = formation->Members();
    // Only alive members are tested, and only trees with an alive member are walked: the index
    // visits exactly those, in list order, seeing every change made on the way.
    if (const CLiveMembers* live = CLiveMembers::Of(formation)) {
        if (!live->AnyAlive()) return;
        for (size_t i = live->NextAlive(0); i < members.size(); i = live->NextAlive(i + 1))
            ResolveOneMember(stage, members[i], shots);
        for (size_t i = live->NextAliveBelow(0); i < members.size(); i = live->NextAliveBelow(i + 1))
            ResolveMemberHits(stage, members[i], shots);
        return;
    }
    for (CEntity* member : members)
        if (member->alive == 1) ResolveOneMember(stage, member, shots);
    // Members that are gone still have their own members walked.
    for (CEntity* member : members) {
        if (member->memberDepth != 0) ResolveMemberHits(stage, member, shots);
    }
}

}  // namespace

bool CStageTimeline::AnyMemberAlive(CEntity* formation) {
    if (const CLiveMembers* live = CLiveMembers::Of(formation)) return live->AnyAlive();
    for (CEntity* member : formation->Members()) {
        if (member->alive == 1) return true;
        if (member->memberDepth > 0 && AnyMemberAlive(member)) return true;
    }
    return false;
}

bool CStageTimeline::ShotHits(CEntity* shot, CEntity* target) {
    const gfx::Matrix& at = ShotMatrix(shot);
    if (!Inside(TargetBox(target), at.m[3][0], at.m[3][2])) return false;
    ApplyShotHit(shot, target, at);
    return true;
}

bool CStageTimeline::PlayerHits(CEntity* target) {
    const HitBox box = TargetBox(target);
    return PlayerHitsBox(target, box.x, box.z);
}

bool CStageTimeline::PlayerHitsBox(CEntity* target, float tx, float tz) {
    CPlayer* ship = player.get();
    if (ship == nullptr) return false;
    const float hw = target->hitWidth * 0.5f;
    const float hd = target->hitDepth * 0.5f;
    const float px = ship->X();
    const float pz = ship->Z();
    const float pw = ship->hitWidth * 0.5f;
    const float pd = ship->hitDepth * 0.5f;
    if (!(px + pw > tx - hw && tx + hw > px - pw && pz + pd > tz - hd && tz + hd > pz - pd)) return false;

    ship->playerHitPoints -= 10;
    if (ship->playerHitPoints < 0 && ship->alive == 1) {
        // The explosion's sprites go off one after another, 10 frames apart, scattered a little.
        int32_t k = 0;
        for (auto& sprite : ship->destroyEffects) {
            if (sprite->frame == -1) {
                const int32_t dx = SharedRandom().Rand() % 5 - 1;
                const int32_t dz = SharedRandom().Rand() % 5 - 1;
                sprite->Start(ship->transform, static_cast<float>(dx), 0.0f, static_cast<float>(dz));
                sprite->frame = -10 * k;
            }
            ++k;
        }
        ship->running = 0;
        ship->alive = 0;
        return true;
    }
    StartAll(ship->hitEffects, ship->transform, 1.5f, 1.5f, 1.5f);
    return true;
}

void CStageTimeline::ResolveHits(CEntity* formation) {
    CPlayer* ship = player.get();
    if (ship == nullptr) return;
    LiveShots shots(*ship, *this);
    ResolveMemberHits(*this, formation, shots);
}

void CStageTimeline::ResolveStageHits() {
    CPlayer* ship = player.get();
    std::optional<LiveShots> shots;
    if (ship != nullptr) shots.emplace(*ship, *this);
    for (CFormation* formation : FormationList()) {
        if (!AnyMemberAlive(formation)) formation->running = 0;
        if (shots) ResolveMemberHits(*this, formation, *shots);
    }
}
