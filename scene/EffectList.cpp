#include "scene/EffectList.h"

#include "scene/EffectCommand.h"
#include "scene/Random.h"

gfx::Result CEffectList::Create(gfx::Device* device, const EffectVertex vertices[4], int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        auto sprite = std::make_shared<CEffectSprite>();
        if (gfx::Failed(sprite->Create(device, vertices))) return kCouldNotLoadMedia;
        sprites.push_back(std::move(sprite));
    }
    return gfx::kOk;
}

void CEffectList::Apply(CEffectCommand* command) { command->Apply(this); }

void CEffectList::SeedStarField() {
    CRandomGenerator& random = SharedRandom();
    random.SeedFromClock();
    for (size_t i = 0; i < sprites.size(); ++i) {
        CEffectSprite& star = *sprites[i];
        star.speedZ = 0;
        star.transform = gfx::Matrix::Identity();
        star.transform.m[3][0] = static_cast<float>(random.Rand() % 36 - 18.0f);
        star.transform.m[3][1] = -1.0f;
        star.transform.m[3][2] = static_cast<float>(3.0 * static_cast<double>(i) + 16.0);
    }
}

void CEffectList::ReleaseVolatile() {
    for (auto& sprite : sprites) sprite->ReleaseVolatile();
}

void CEffectList::ReleaseContent() {
    for (auto& sprite : sprites) sprite->ReleaseContent();
}
