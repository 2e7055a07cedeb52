// The two power-up capsules: every 500 drawn frames each one appears at a random x far ahead,
// drifts toward the player and is picked up on contact.

#include "game/GameApp.h"
#include "platform/graphics/MathUtil.h"
#include "scene/Player.h"
#include "scene/Random.h"

namespace {

constexpr int32_t kCapsulePeriod = 500;
constexpr float kCapsuleSpeed = 0.25f;
constexpr float kCapsuleStartZ = 18;
constexpr float kCapsuleEndZ = -18;
constexpr int32_t kMaxHitPoints = 500;
constexpr float kMaxGauge = 500.0f;

// Capsule half sizes 0.5 by 0.2 against the ship's 1 by 1; all bounds strict.
bool Touches(CShotEntity& capsule, CPlayer& player) {
    const float ix = capsule.X(), iz = capsule.Z();
    const float px = player.X(), pz = player.Z();
    return ix - 0.5f < px + 1 && px - 1 < ix + 0.5f && iz - 0.2f < pz + 1 && pz - 1 < iz + 0.2f;
}

void GiveLife(CPlayer& player) {
    player.playerHitPoints += 25;
    if (player.playerHitPoints > kMaxHitPoints) player.playerHitPoints = kMaxHitPoints;
}

// Below the top shot level the gauge may pass 500: the main shot turns it into a level.
void GiveGauge(CPlayer& player) {
    player.bombGauge += 40.0f;
    if (player.shotLevel >= 2 && player.bombGauge > kMaxGauge) player.bombGauge = kMaxGauge;
}

}  // namespace

void CGameApp::Capsules() {
    CPlayer* player = Player();
    struct Item {
        CShotEntity* capsule;
        void (*effect)(CPlayer&);
    };
    const Item items[] = {{&lifeCapsule, GiveLife}, {&gaugeCapsule, GiveGauge}};
    for (const Item& item : items) {
        CShotEntity& capsule = *item.capsule;
        capsule.phase += 1;
        if (capsule.phase == kCapsulePeriod) {
            capsule.phase = 0;
            capsule.alive = 1;
            const auto x = static_cast<float>(SharedRandom().Rand() % 27 - 13);
            gfx::MatrixTranslation(&capsule.transform, x, 0, kCapsuleStartZ);
        }
        if (!capsule.alive) continue;
        capsule.Z() -= kCapsuleSpeed;
        capsule.CSceneFile::Render(device.get(), &identity);
        if (capsule.Z() < kCapsuleEndZ) capsule.alive = 0;
        // Picked up whether or not the ship is still alive.
        if (player && Touches(capsule, *player)) {
            item.effect(*player);
            capsule.alive = 0;
        }
    }
}
