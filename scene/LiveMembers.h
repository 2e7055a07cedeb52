#pragma once

// Which members of a group are alive, kept beside the member list so that the hit pass, the
// alive test of a formation and the drawing pass visit only what can matter, in list order.
//
// An entity's `alive` is a CAliveFlag: it reads and writes as the int it always was, and when
// the entity is indexed, its one setter keeps its group's index in step, so the index is never
// out of date. A group's index is built from its member list when first asked for (lists change
// only while the scene is built; a list that changed size or storage since is indexed again).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CEffectList;
class CEntity;
class CLiveMembers;

class CAliveFlag {
public:
    CAliveFlag() = default;
    CAliveFlag(int32_t value) : value_(value) {}  // NOLINT: an int as before
    // A copy takes the value only: a copied entity belongs to no index.
    CAliveFlag(const CAliveFlag& other) : value_(other.value_) {}
    CAliveFlag& operator=(const CAliveFlag& other) { return *this = other.value_; }
    CAliveFlag& operator=(int32_t value);
    ~CAliveFlag();
    operator int32_t() const { return value_; }  // NOLINT: an int as before

private:
    friend class CLiveMembers;
    int32_t value_ = 0;
    CLiveMembers* index_ = nullptr;
    uint32_t slot_ = 0;
};

// An entity's memberDepth: an int as before. Whether the walks look into an entity's own members
// depends on it, so a change of it in an indexed entity has its group's tree indexed again.
class CMemberDepth {
public:
    CMemberDepth() = default;
    CMemberDepth(int32_t value) : value_(value) {}  // NOLINT: an int as before
    CMemberDepth(const CMemberDepth& other) : value_(other.value_) {}
    CMemberDepth& operator=(const CMemberDepth& other) { return *this = other.value_; }
    CMemberDepth& operator=(int32_t value);
    ~CMemberDepth();
    operator int32_t() const { return value_; }  // NOLINT: an int as before

private:
    friend class CLiveMembers;
    int32_t value_ = 0;
    CLiveMembers* index_ = nullptr;
};

class CLiveMembers {
public:
    ~CLiveMembers();
    CLiveMembers(const CLiveMembers&) = delete;
    CLiveMembers& operator=(const CLiveMembers&) = delete;

    // The index of the group's members (a group whose memberDepth is 0 has none: nullptr), built
    // or rebuilt as needed, with the indexes of members that have members of their own (memberDepth
    // not 0). nullptr too when the members cannot be indexed exactly (a member already in another
    // group's index, or a negative memberDepth): callers then walk the whole list.
    static CLiveMembers* Of(CEntity* group);

    // True when an entity of the group's tree below it (members, theirs, ...) is alive (1).
    bool AnyAlive() const { return aliveBelow_ > 0; }
    // The first member index from `from` on that is alive; the list's size when none.
    size_t NextAlive(size_t from) const { return Next(alive_, from); }
    // ... that has members of its own with an alive one among them.
    size_t NextAliveBelow(size_t from) const { return Next(aliveBelowBits_, from); }
    // ... that is alive or whose destroy effects may be running (CEffectList::MayRun).
    size_t NextToDraw(size_t from) const;
    // ... whose own members' tree has an alive entity or one whose destroy effects may run.
    size_t NextTreeToDraw(size_t from) const;

private:
    friend class CAliveFlag;
    friend class CMemberDepth;
    friend class CEffectList;
    friend struct CLiveMembersSlot;
    CLiveMembers() = default;
    bool Build(CEntity* group);
    bool Current(CEntity* group) const;
    size_t Next(const std::vector<uint64_t>& bits, size_t from) const;
    size_t NextEither(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b, size_t from) const;
    void MemberChanged(uint32_t slot, bool alive);
    void EffectsMayRun(uint32_t slot, bool mayRun);
    // Adds to a count of the tree (alive entities, or entities whose effects may run) and keeps
    // the bits of the indexes above that say whether their member's tree has any.
    void AddBelow(int64_t CLiveMembers::*count, std::vector<uint64_t> CLiveMembers::*bits, int64_t delta);
    void Forget(uint32_t slot);
    void ForgetEffects(uint32_t slot);
    void Unbind();
    // The tree is to be indexed again at the next Of.
    void Invalidate();
    CLiveMembers* Top();

    CEntity* group_ = nullptr;
    const std::vector<CEntity*>* list_ = nullptr;
    CEntity* const* listData_ = nullptr;
    size_t size_ = 0;
    std::vector<CAliveFlag*> flags_;          // per member; null once the member is gone
    std::vector<CMemberDepth*> depths_;       // per member; null once the member is gone
    std::vector<CLiveMembers*> below_;        // per member: its own index, or null
    std::vector<CEffectList*> effectLists_;   // per member: its destroy effects, watched; or null
    std::vector<uint64_t> alive_;             // per member: alive == 1
    std::vector<uint64_t> aliveBelowBits_;    // per member: its tree has an alive entity
    std::vector<uint64_t> effects_;           // per member: its destroy effects may run
    std::vector<uint64_t> effectsBelowBits_;  // per member: its tree has an entity whose effects may run
    int64_t aliveBelow_ = 0;
    int64_t effectsBelow_ = 0;  // entities of the tree below whose destroy effects may run
    bool stale_ = false;
    CLiveMembers* parent_ = nullptr;
    uint32_t slotInParent_ = 0;
};

// Where an entity keeps the index of its members; a copied entity starts without one.
struct CLiveMembersSlot {
    CLiveMembersSlot() = default;
    CLiveMembersSlot(const CLiveMembersSlot&) {}
    CLiveMembersSlot& operator=(const CLiveMembersSlot&) = delete;
    std::unique_ptr<CLiveMembers> index;
    bool unusable = false;  // built once and found not indexable
};
