/*
 * Moves the sprites of an effect list by one step per call, writing straight to the translation
 * row of their transforms. The drift is kept in the sprites, since the commands hold no data.
 */
#include "scene/EffectCommand.h"

#include "scene/EffectList.h"
#include "scene/Random.h"

void CEffectCommand::Apply(CEffectList*) {}

void CStarFieldScroll::Apply(CEffectList* list) {
    CRandomGenerator& random = SharedRandom();
    for (auto& sprite : *list) {
        float* position = sprite->transform.m[3];
        if (position[2] > -16.0f) {
            position[2] = position[2] - 0.4f - sprite->speedZ;
        } else {
            // A respawned star moves 0.4 to 0.59 per call and starts at x from -18 to 17.
            sprite->speedZ = static_cast<float>(random.Rand() % 20) * 0.01f;
            position[2] = 16.0f;
            position[1] = -15.0f;
            position[0] = static_cast<float>(random.Rand() % 36) - 18.0f;
        }
    }
}

void CSparkScatter::Apply(CEffectList* list) {
    CRandomGenerator& random = SharedRandom();
    for (auto& sprite : *list) {
        if (sprite->frame == 0) {
            // One sprite on frame 0 is enough to redraw the drift of the whole list: -0.4 to 0.3
            // in x and 0 to 0.5 in z.
            for (auto& other : *list) {
                other->speedX = static_cast<float>(random.Rand() % 8) * 0.1f - 0.4f;
                other->speedZ = static_cast<float>(random.Rand() % 6) * 0.1f;
            }
        }
        sprite->transform.m[3][0] += sprite->speedX;
        sprite->transform.m[3][2] -= sprite->speedZ;
    }
}
