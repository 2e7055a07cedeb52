/*
 * Holds the sprites of one effect and tracks whether the list may need running. Bind makes each
 * unowned sprite answer to the list, after which assigning to its active value calls Wake.
 * NoteAtRest clears the mark again, and a watcher, if set, hears of each change.
 */
#include "scene/EffectList.h"

#include "scene/EffectCommand.h"
#include "scene/LiveMembers.h"
#include "scene/Random.h"

gfx::Result CEffectList::Create(gfx::Device* device, const EffectVertex vertices[4], int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        auto sprite = std::make_shared<CEffectSprite>();
        // Sprites created before the failure stay in the list.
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
        // Stars start 3 apart in depth: 16, 19, 22 and so on.
        star.transform.m[3][2] = static_cast<float>(3.0 * static_cast<double>(i) + 16.0);
    }
}

void CEffectList::ReleaseVolatile() {
    for (auto& sprite : sprites) sprite->ReleaseVolatile();
}

void CEffectList::ReleaseContent() {
    for (auto& sprite : sprites) sprite->ReleaseContent();
}

CEffectActive& CEffectActive::operator=(int32_t value) {
    value_ = value;
    // Any assignment wakes the list, even one of zero or of the same value.
    if (list_ != nullptr) list_->Wake();
    return *this;
}

CEffectList::~CEffectList() {
    // Sprites taken out of the list while they still answered to it must not outlive it.
    for (auto& sprite : sprites)
        if (sprite->active.list_ == this) sprite->active.list_ = nullptr;
    if (watcher_ != nullptr) watcher_->ForgetEffects(watchSlot_);
}

void CEffectList::Bind() {
    boundData_ = sprites.data();
    boundSize_ = sprites.size();
    shared_ = false;
    for (auto& sprite : sprites) {
        CEffectList*& owner = sprite->active.list_;
        // A sprite that already answers to another list keeps that owner, and its changes wake
        // only that one. This list is then marked shared.
        if (owner == nullptr) owner = this;
        if (owner != this) shared_ = true;
    }
    Wake();
}

void CEffectList::Wake() {
    // The watcher is told only when the state changes, so repeated wakes cost little.
    if (mayRun_) return;
    mayRun_ = true;
    if (watcher_ != nullptr) watcher_->EffectsMayRun(watchSlot_, true);
}

bool CEffectList::MayRun() {
    if (!Bound()) Bind();
    return mayRun_;
}

void CEffectList::NoteAtRest() {
    if (!Bound()) Bind();
    // A shared list is never put to rest, because a sprite owned elsewhere could become active
    // without waking it.
    if (!mayRun_ || shared_) return;
    mayRun_ = false;
    if (watcher_ != nullptr) watcher_->EffectsMayRun(watchSlot_, false);
}

// Stores the watcher without reporting the current state. The pointer is not owned and is used
// again in the destructor, so the watcher must still exist then.
void CEffectList::Watch(CLiveMembers* index, uint32_t slot) {
    watcher_ = index;
    watchSlot_ = slot;
}
