#pragma once

// A list of effect sprites in creation order: the star field, an entity's hit sparks or its
// explosion. Lists are moved by effect commands. Sprites are held by shared pointers because
// entity copies share their prototype's sprites: a list never frees a sprite another list holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/EffectSprite.h"

class CEffectCommand;
class CLiveMembers;

// Result of Create when a sprite cannot be made ("Could not load required media.").
constexpr gfx::Result kCouldNotLoadMedia = static_cast<gfx::Result>(0x8200000B);

class CEffectList {
public:
    CEffectList() = default;
    // A copy holds the same sprites; they answer to the list that bound them first.
    CEffectList(const CEffectList& other) : sprites(other.sprites) {}
    CEffectList& operator=(const CEffectList&) = delete;
    ~CEffectList();

    // Appends `count` sprites made from the same four vertices. Returns kCouldNotLoadMedia as
    // soon as one cannot be created; the sprites made before stay.
    gfx::Result Create(gfx::Device* device, const EffectVertex vertices[4], int32_t count);
    void Apply(CEffectCommand* command);
    // Seeds the shared random generator from the clock and lays the sprites out as a star field.
    void SeedStarField();
    void ReleaseVolatile();
    void ReleaseContent();

    size_t size() const { return sprites.size(); }
    bool empty() const { return sprites.empty(); }
    CEffectSprite& operator[](size_t i) const { return *sprites[i]; }
    auto begin() const { return sprites.begin(); }
    auto end() const { return sprites.end(); }

    // Whether the list may be running: false only once a walk has found it at rest (NoteAtRest)
    // and no sprite's `active` was written since. A walk that passes over a list at rest skips
    // only work that changes nothing anyone sees. The list binds its sprites when first asked
    // (and again when its sprites changed); a sprite already bound to another list leaves this
    // one running for good.
    bool MayRun();
    // The caller found the list at rest (what at rest means is the caller's: nothing it would do
    // to the list changes anything seen).
    void NoteAtRest();
    // The index slot that follows whether the list may run (scene/LiveMembers.h); nullptr none.
    void Watch(CLiveMembers* index, uint32_t slot);

    std::vector<std::shared_ptr<CEffectSprite>> sprites;

private:
    friend class CEffectActive;
    friend class CLiveMembers;
    bool Bound() const { return boundData_ == sprites.data() && boundSize_ == sprites.size(); }
    void Bind();
    void Wake();

    const std::shared_ptr<CEffectSprite>* boundData_ = nullptr;
    size_t boundSize_ = 0;
    bool mayRun_ = true;
    bool shared_ = false;  // a sprite answers to another list: always running
    CLiveMembers* watcher_ = nullptr;
    uint32_t watchSlot_ = 0;
};
