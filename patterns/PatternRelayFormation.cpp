#include "patterns/PatternRelayFormation.h"

#include <cmath>

#include "patterns/FaceAlong.h"
#include "patterns/MemberMotion.h"
#include "patterns/ShotBursts.h"
#include "patterns/ShotSingle.h"
#include "scene/Entity.h"

namespace {

constexpr size_t kLastCarrier = 8;
constexpr size_t kFirstReserve = 16;
constexpr size_t kLastReserve = 17;
// A carrier's partner is this many places further on in the list.
constexpr size_t kPartnerOffset = 9;

bool IsCarrier(size_t i) { return i <= kLastCarrier; }
bool IsReserve(size_t i) { return i == kFirstReserve || i == kLastReserve; }

float Distance(float x0, float z0, float x1, float z1) {
    const float dx = x1 - x0, dz = z1 - z0;
    return std::sqrt(dx * dx + dz * dz);
}

// Launches the carrier's spark at counter 100, switches the spark and its partner to attack
// when the spark has reached its aim point, and flies the spark.
void HandleSpark(const std::vector<CEntity*>& members, size_t i, CEntity* carrier) {
    const std::vector<CEntity*>& sparks = carrier->Members();
    if (sparks.empty()) return;
    CEntity* s = sparks.front();
    CEntity* partner = i + kPartnerOffset < members.size() ? members[i + kPartnerOffset] : nullptr;
    if (carrier->memberFrame == 100) {
        s->alive = 1;
        s->mode = 0;
        s->X() = carrier->X();
        s->Y() = 0.0f;
        s->Z() = carrier->Z();
        if (partner != nullptr) {
            s->orbitCos = partner->X();
            s->orbitSin = partner->Z();
            const float dx = s->orbitCos - s->X(), dz = s->orbitSin - s->Z();
            const float d = std::sqrt(dx * dx + dz * dz) * 4.5f;
            // A spark launched on its aim point stays there (and has reached it).
            s->velocityX = d == 0.0f ? 0.0f : dx / d;
            s->velocityZ = d == 0.0f ? 0.0f : dz / d;
            s->patternStarted = 1;
        }
    }
    const double e = std::sqrt(std::pow(s->orbitCos - s->X(), 2.0) + std::pow(s->orbitSin - s->Z(), 2.0));
    if (e < 0.1f && s->mode != 1 && partner != nullptr && partner->alive == 1) {
        // A reserve partner is reached only where it stands now.
        const bool reached =
            !IsReserve(i + kPartnerOffset) || Distance(s->X(), s->Z(), partner->X(), partner->Z()) <= 0.1f;
        if (reached) {
            partner->mode = 1;
            partner->patternStarted = 0;
            s->mode = 1;
            s->patternStarted = 0;
        }
    }
    // In attack mode the fast shot aims the spark at the player; otherwise the spark keeps
    // its course toward the aim point.
    if (s->mode == 1) {
        ApplyPattern<CShotAimedFast>(s, 0);
    } else {
        ApplyPattern<CShotAimed>(s, 0);
    }
}

// The fans of a member holding a slot: re-armed every 100 frames.
void FireFans(CEntity* m) {
    if (m->memberFrame % 100 == 0) m->patternStarted = 0;
    ApplyPattern<CShotFan>(m, 0);
}

// A reserve without a target takes the first fallen line slot; reserve 17 skips reserve 16's.
void SearchSlot(const std::vector<CEntity*>& members, size_t i) {
    const float taken = i == kLastReserve ? members[kFirstReserve]->orbitCos : -1.0f;
    for (size_t j = kLastCarrier + 1; j < members.size(); ++j) {
        if (members[j]->alive == 1) continue;
        if (i == kLastReserve && static_cast<float>(j) == taken) continue;
        int32_t target = static_cast<int32_t>(j);
        if (i == kLastReserve && j == kFirstReserve) target = static_cast<int32_t>(taken);
        members[i]->orbitCos = static_cast<float>(target);
        members[i]->orbitAngle = 1.57f;
        return;
    }
}

// Flies a reserve to its target slot with a limited turn rate, and fires from the slot.
void HomeToSlot(CEntity* m) {
    const int32_t t = static_cast<int32_t>(m->orbitCos);
    const int32_t q = (t - 8) / 2;
    const float xs = static_cast<float>(t % 2 != 0 ? 2 * q : -2 * q);
    const float zs = 2.5f * static_cast<float>(q) + 1.5f;
    const float dx = xs - m->X(), dz = zs - m->Z();
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d <= 0.1f) {
        FireFans(m);
        return;
    }
    const float theta = FaceAlongHeading(dx, dz);
    const float a = TurnToward(m->orbitAngle, theta, 0.157f);
    m->orbitAngle = a;
    m->X() = m->X() + m->orbitRadius * static_cast<float>(std::cos(static_cast<double>(a)));
    m->Z() = m->Z() + m->orbitRadius * static_cast<float>(std::sin(static_cast<double>(a)));
    // Speeds up far from the slot and brakes near it (the speed may turn negative).
    m->orbitRadius = d > 1.0f ? m->orbitRadius + 0.004f : m->orbitRadius - 0.02f;
}

void StepReserve(const std::vector<CEntity*>& members, size_t i) {
    CEntity* m = members[i];
    const int32_t c = m->memberFrame;
    if (m->mode == 1) {
        ApplyPattern<CShotAimedFast>(m, 0);
        ApplyPattern<CShotFan>(m, 0);
    } else if (c >= 520) {
        // An idle reserve climbs away.
        if (c == 520) m->velocityZ = 0.1f;
        m->velocityZ = m->velocityZ + 0.008f;
        m->Z() = m->Z() + m->velocityZ;
        if (m->Z() > 15.0f) m->alive = 0;
        ApplyPattern<CShotFan>(m, 0);
    } else if (m->orbitCos == 0.0f) {
        SearchSlot(members, i);
    } else {
        HomeToSlot(m);
    }
}

void StepLine(CEntity* m) {
    if (m->mode == 1) {
        ApplyPattern<CShotAimedFast>(m, 0);
        m->alive = m->Z() > -20.0f ? 1 : 0;
        ApplyPattern<CShotFan>(m, 0);
    } else {
        FireFans(m);
    }
}

struct Start {
    float x, z;
};

}  // namespace

void CPatternRelayFormation::Init(const std::vector<CEntity*>& members, CEntity* group) {
    group->patternStarted = 1;
    group->groupFrame = 0;
    group->mode = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        m->patternStarted = 1;
        m->mode = 0;
        if (IsCarrier(i)) {
            m->memberFrame = -150 - 20 * static_cast<int32_t>(i);
            m->X() = 20.0f;
            m->Z() = -5.1f;
            m->velocityX = -0.3f;
            m->velocityZ = 0.1f;
            AccelerationZ(m) = -0.001f;
            m->orbitAngle = 0.0f;
        } else if (IsReserve(i)) {
            m->memberFrame = 0;
            m->X() = 0.0f;
            m->Z() = i == kFirstReserve ? 20.5f : 23.5f;
            m->velocityZ = -0.75f;
            AccelerationZ(m) = 0.02f;
            m->orbitAngle = 0.0f;
            m->orbitRadius = 0.1f;
            m->orbitCos = 0.0f;
        } else if (i <= 15) {
            // The wedge: slot p on alternate sides, further back for each p.
            const int32_t p = (static_cast<int32_t>(i) - 8) / 2;
            m->memberFrame = 0;
            m->X() = static_cast<float>(i % 2 != 0 ? 2 * p : -2 * p);
            m->Z() = 2.5f * static_cast<float>(p) + 15.0f;
            m->velocityZ = -0.75f;
            AccelerationZ(m) = 0.02f;
        }
    }
}

void CPatternRelayFormation::Apply(CEntity* group, int32_t) {
    const std::vector<CEntity*>& members = group->Members();
    if (group->memberFrame == 0) Init(members, group);
    for (size_t i = 0; i < members.size(); ++i) {
        CEntity* m = members[i];
        const int32_t c = m->memberFrame;
        if (c >= 0) {
            if (IsCarrier(i) || c < 45) {
                m->velocityZ = m->velocityZ + AccelerationZ(m);
                if (IsCarrier(i) && c >= 100) HandleSpark(members, i, m);
                MoveByVelocity(m);
                // The counter skips 45 to 99.
                if (c == 44) m->memberFrame = 99;
            } else if (IsReserve(i)) {
                StepReserve(members, i);
            } else {
                StepLine(m);
            }
        }
        if (m->Z() < -15.0f || m->Z() > 40.0f) m->alive = 0;
        m->memberFrame += 1;
    }
    group->memberFrame += 1;
}
