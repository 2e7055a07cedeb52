/*
 * Keeps bit masks of the members that are alive or have destroy effects that may run, so the draw
 * walk can jump from one to the next. Build ties each member's flag, depth and effect list to a
 * slot; later writes then flip a bit or mark the tree stale. Counts carry a change up through
 * parent_. Of rebuilds a stale tree from its top, and returns nullptr when it cannot be indexed,
 * so the caller must then visit all members.
 */
#include "scene/LiveMembers.h"

#include <bit>

#include "scene/Entity.h"

namespace {

// Member 70 is bit 6 of word 1. The range is not checked, so i must be below the member count.
bool GetBit(const std::vector<uint64_t>& bits, size_t i) { return (bits[i / 64] >> (i % 64)) & 1; }

void SetBit(std::vector<uint64_t>& bits, size_t i, bool on) {
    const uint64_t mask = uint64_t{1} << (i % 64);
    if (on)
        bits[i / 64] |= mask;
    else
        bits[i / 64] &= ~mask;
}

}  // namespace

CAliveFlag& CAliveFlag::operator=(int32_t value) {
    // Alive means exactly 1: going from 0 to 2 is no change here, and writing 1 twice must not
    // count the member twice.
    if (index_ != nullptr && (value == 1) != (value_ == 1)) index_->MemberChanged(slot_, value == 1);
    value_ = value;
    return *this;
}

CAliveFlag::~CAliveFlag() {
    if (index_ != nullptr) index_->Forget(slot_);
}

CMemberDepth& CMemberDepth::operator=(int32_t value) {
    // The depth decides whether a member's tree is entered at all, so one flipped bit cannot
    // express the change.
    if (index_ != nullptr && value != value_) index_->Invalidate();
    value_ = value;
    return *this;
}

CMemberDepth::~CMemberDepth() {
    if (index_ != nullptr) index_->Invalidate();
}

CLiveMembers* CLiveMembers::Top() {
    CLiveMembers* top = this;
    while (top->parent_ != nullptr) top = top->parent_;
    return top;
}

// The mark goes on the top because Current reads it there.
void CLiveMembers::Invalidate() { Top()->stale_ = true; }

void CLiveMembers::Unbind() {
    for (CAliveFlag* flag : flags_)
        if (flag != nullptr && flag->index_ == this) flag->index_ = nullptr;
    for (CMemberDepth* depth : depths_)
        if (depth != nullptr && depth->index_ == this) depth->index_ = nullptr;
    for (CEffectList* effects : effectLists_)
        if (effects != nullptr && effects->watcher_ == this) effects->Watch(nullptr, 0);
}

// Cuts the links both ways, so neither the trees below nor the one above keep a pointer to freed
// memory.
CLiveMembers::~CLiveMembers() {
    Unbind();
    for (CLiveMembers* below : below_)
        if (below != nullptr && below->parent_ == this) below->parent_ = nullptr;
    if (parent_ != nullptr && parent_->below_.size() > slotInParent_ && parent_->below_[slotInParent_] == this)
        parent_->below_[slotInParent_] = nullptr;
}

void CLiveMembers::Forget(uint32_t slot) {
    if (slot < flags_.size()) flags_[slot] = nullptr;
    if (slot < depths_.size()) depths_[slot] = nullptr;
}

void CLiveMembers::ForgetEffects(uint32_t slot) {
    if (slot < effectLists_.size()) effectLists_[slot] = nullptr;
}

// A group's counts are summed into those above it, so a rebuild starts at the top. A failed build
// is remembered in `unusable`, and later calls return nullptr without trying again.
CLiveMembers* CLiveMembers::Of(CEntity* group) {
    CLiveMembersSlot& slot = group->liveMembers;
    if (slot.unusable) return nullptr;
    if (slot.index != nullptr && slot.index->Current(group)) return slot.index.get();
    // New, or a list or a depth changed since: index the whole tree again from its top.
    CEntity* top = slot.index != nullptr ? slot.index->Top()->group_ : group;
    CLiveMembersSlot& topSlot = top->liveMembers;
    if (topSlot.index == nullptr) topSlot.index.reset(new CLiveMembers);
    if (!topSlot.index->Build(top)) {
        topSlot.index.reset();
        topSlot.unusable = true;
    }
    // Checked again because the rebuild may have dropped this group's index, as it does when
    // memberDepth is now 0.
    return slot.unusable || slot.index == nullptr || !slot.index->Current(group) ? nullptr : slot.index.get();
}

bool CLiveMembers::Current(CEntity* group) const {
    const CLiveMembers* top = this;
    while (top->parent_ != nullptr) top = top->parent_;
    if (top->stale_) return false;
    const std::vector<CEntity*>& list = group->Members();
    // Growing a list changes its size and may move its data; either puts the index out of date.
    return list_ == &list && listData_ == list.data() && size_ == list.size();
}

bool CLiveMembers::Build(CEntity* group) {
    Unbind();
    // The trees below are indexed afresh; one no longer looked into counts for nothing here.
    for (CLiveMembers* below : below_)
        if (below != nullptr && below->parent_ == this) below->parent_ = nullptr;
    stale_ = false;
    group_ = group;
    list_ = &group->Members();
    listData_ = list_->data();
    size_ = list_->size();
    // Rounds up: 64 members take one word, 65 take two, an empty list none.
    const size_t words = (size_ + 63) / 64;
    flags_.assign(size_, nullptr);
    depths_.assign(size_, nullptr);
    below_.assign(size_, nullptr);
    effectLists_.assign(size_, nullptr);
    for (std::vector<uint64_t>* bits : {&alive_, &aliveBelowBits_, &effects_, &effectsBelowBits_})
        bits->assign(words, 0);
    const int64_t before = aliveBelow_;
    const int64_t effectsBefore = effectsBelow_;
    aliveBelow_ = 0;
    effectsBelow_ = 0;
    bool exact = true;
    for (size_t i = 0; i < size_ && exact; ++i) {
        CEntity* member = (*list_)[i];
        // The walks disagree on negative depths (some look below, some not): not indexed.
        if (member->memberDepth < 0 || member->alive.index_ != nullptr || member->memberDepth.index_ != nullptr) {
            exact = false;
            break;
        }
        member->alive.index_ = this;
        member->alive.slot_ = static_cast<uint32_t>(i);
        flags_[i] = &member->alive;
        member->memberDepth.index_ = this;
        depths_[i] = &member->memberDepth;
        if (member->alive == 1) {
            SetBit(alive_, i, true);
            ++aliveBelow_;
        }
        if (!member->destroyEffects.empty()) {
            // Asked before it is watched: binding its sprites tells no one.
            const bool mayRun = member->destroyEffects.MayRun();
            member->destroyEffects.Watch(this, static_cast<uint32_t>(i));
            effectLists_[i] = &member->destroyEffects;
            if (mayRun) {
                SetBit(effects_, i, true);
                ++effectsBelow_;
            }
        }
        CLiveMembersSlot& memberSlot = member->liveMembers;
        if (member->memberDepth == 0) {
            memberSlot.index.reset();
            continue;
        }
        if (memberSlot.index == nullptr) memberSlot.index.reset(new CLiveMembers);
        CLiveMembers* below = memberSlot.index.get();
        below->parent_ = nullptr;  // counted into this one below, not by AddBelow
        if (!below->Build(member)) {
            // A tree that fails makes the ones above it fail too, since their sums would be
            // incomplete.
            memberSlot.index.reset();
            memberSlot.unusable = true;
            exact = false;
            break;
        }
        below->parent_ = this;
        below->slotInParent_ = static_cast<uint32_t>(i);
        below_[i] = below;
        // aliveBelow_ covers a tree's own members and deeper ones: an alive member with two alive
        // members of its own adds 3 in all.
        if (below->aliveBelow_ > 0) SetBit(aliveBelowBits_, i, true);
        aliveBelow_ += below->aliveBelow_;
        if (below->effectsBelow_ > 0) SetBit(effectsBelowBits_, i, true);
        effectsBelow_ += below->effectsBelow_;
    }
    // A tree indexed again inside a larger one: the ones above count its change.
    if (parent_ != nullptr && aliveBelow_ != before) {
        const int64_t now = aliveBelow_;
        aliveBelow_ = before;
        AddBelow(&CLiveMembers::aliveBelow_, &CLiveMembers::aliveBelowBits_, now - before);
    }
    if (parent_ != nullptr && effectsBelow_ != effectsBefore) {
        const int64_t now = effectsBelow_;
        effectsBelow_ = effectsBefore;
        AddBelow(&CLiveMembers::effectsBelow_, &CLiveMembers::effectsBelowBits_, now - effectsBefore);
    }
    return exact;
}

void CLiveMembers::MemberChanged(uint32_t slot, bool alive) {
    SetBit(alive_, slot, alive);
    AddBelow(&CLiveMembers::aliveBelow_, &CLiveMembers::aliveBelowBits_, alive ? 1 : -1);
}

void CLiveMembers::EffectsMayRun(uint32_t slot, bool mayRun) {
    // A repeated report must not change the count twice.
    if (slot >= size_ || GetBit(effects_, slot) == mayRun) return;
    SetBit(effects_, slot, mayRun);
    AddBelow(&CLiveMembers::effectsBelow_, &CLiveMembers::effectsBelowBits_, mayRun ? 1 : -1);
}

// The count of this tree and of each one above moves by delta, but a parent's bit flips only when
// a count crosses zero: 0 to 1 sets it, 1 to 2 leaves it. `count` and `bits` must be a matching
// pair.
void CLiveMembers::AddBelow(int64_t CLiveMembers::*count, std::vector<uint64_t> CLiveMembers::*bits, int64_t delta) {
    for (CLiveMembers* p = this; p != nullptr; p = p->parent_) {
        const bool before = p->*count > 0;
        p->*count += delta;
        const bool after = p->*count > 0;
        if (before != after && p->parent_ != nullptr) SetBit(p->parent_->*bits, p->slotInParent_, after);
    }
}

size_t CLiveMembers::Next(const std::vector<uint64_t>& bits, size_t from) const {
    size_t word = from / 64;
    if (word >= bits.size()) return size_;
    // From 70 the search starts in word 1 with bits 0 to 5 masked off, so earlier members are not
    // found again.
    uint64_t w = bits[word] & (~uint64_t{0} << (from % 64));
    while (w == 0) {
        if (++word >= bits.size()) return size_;
        w = bits[word];
    }
    return word * 64 + static_cast<size_t>(std::countr_zero(w));
}

// Both masks need the same number of words, as Build gives them. With bit 3 set in a and bit 9 in
// b, a search from 4 returns 9.
size_t CLiveMembers::NextEither(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b, size_t from) const {
    size_t word = from / 64;
    if (word >= a.size()) return size_;
    uint64_t w = (a[word] | b[word]) & (~uint64_t{0} << (from % 64));
    while (w == 0) {
        if (++word >= a.size()) return size_;
        w = a[word] | b[word];
    }
    return word * 64 + static_cast<size_t>(std::countr_zero(w));
}

size_t CLiveMembers::NextToDraw(size_t from) const { return NextEither(alive_, effects_, from); }

// A member that is not alive itself can be returned here, because these bits speak for the tree
// under it.
size_t CLiveMembers::NextTreeToDraw(size_t from) const { return NextEither(aliveBelowBits_, effectsBelowBits_, from); }
