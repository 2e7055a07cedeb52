#pragma once

// Every object of the game world is an entity: a frame tree read from a .x file plus the game
// fields that patterns, the stage timeline, hits and drawing share. Entities hold all state
// that lasts from one frame to the next; patterns write these fields directly.

#include <cstdint>
#include <vector>

#include "scene/EffectList.h"
#include "scene/LiveMembers.h"
#include "scene/SceneFile.h"

// What an entity is to the hit rules; the values are the kind numbers of the stage data.
enum class EntityKind : int32_t {
    Unshootable = 0,  // enemy bullet or other body: removed when it touches the player
    Shootable = 1,    // enemy: hit points restored from maxHitPoints at a stage restart
    Animated = 2,     // animated entity: shot at but never removed by shots
};

class CCommand;
class CShotEntity;

class CEntity : public CSceneFile {
public:
    CEntity() = default;
    // Shares the prototype's frame tree, meshes and effect sprites; every value field is copied.
    CEntity(const CEntity&) = default;
    CEntity& operator=(const CEntity&) = delete;

    virtual ~CEntity() = default;
    // The member list (empty for a plain entity), visited in place: lists change only while the
    // scene is built.
    virtual const std::vector<CEntity*>& Members();
    // Assigns the member list to `out`; a plain entity leaves `out` unchanged.
    virtual void CopyMembers(std::vector<CEntity*>& out);
    // Double dispatch of a pattern: the entities that take patterns call command->Apply(this, arg).
    virtual void Accept(CCommand* command, int32_t arg);
    virtual gfx::Result RestoreVolatile(gfx::Device* device);
    virtual gfx::Result ReleaseVolatile();
    virtual gfx::Result ReleaseContent();

    // Overridden by the animated entity: draws its model (RenderMembers, kind 2) and returns the
    // number of triangles drawn; resets its animation state at a stage restart (ResetMembers).
    virtual int32_t RenderModel(gfx::Device* device, const gfx::Matrix* matrix);
    virtual void ResetAnimationState();
    // The matrix whose fourth row places the entity for hit tests when it is an animated part
    // (kind 2): its own transform, or the animated entity's world matrix.
    virtual const gfx::Matrix& HitPlacement() const { return transform; }
    // The entity as a shot entity (scene/TargetEntity.h), or nullptr: a dynamic_cast without
    // its cost, for the shot lists walked every frame.
    virtual CShotEntity* AsShot() { return nullptr; }

    // Sets hitWidth and hitDepth of every member.
    void SetMemberHitBox(float width, float depth);

    // Position helpers: the fourth row of `transform`.
    float& X() { return transform.m[3][0]; }
    float& Y() { return transform.m[3][1]; }
    float& Z() { return transform.m[3][2]; }

    int32_t mode = 0;
    float hitWidth = 0;
    float hitDepth = 0;
    int32_t hitPoints = 0;
    int32_t patternStarted = 0;
    int32_t memberFrame = 0;
    int32_t groupFrame = 0;
    int32_t phase = 0;
    float velocityX = 0;
    float velocityY = 0;
    float velocityZ = 0;
    int32_t running = 0;
    CAliveFlag alive = 0;
    EntityKind kind = EntityKind::Unshootable;
    CMemberDepth memberDepth = 0;
    float orbitAngle = 0;
    float orbitSin = 0;
    float orbitCos = 0;
    float orbitRadius = 0;
    CEffectList hitEffects;
    CEffectList destroyEffects;
    gfx::Matrix* hitMatrix = nullptr;  // not owned
    CLiveMembersSlot liveMembers;      // which members are alive (scene/LiveMembers.h)
};

// Draws what the entity holds (not the entity itself): its alive members, the running destroy
// effects of every member, then each member's own members.
void RenderMembers(gfx::Device* device, const gfx::Matrix* matrix, CEntity* entity);

// Brings the entity's members, and theirs, back to the start of the stage.
void ResetMembers(CEntity* entity);
