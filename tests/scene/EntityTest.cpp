/*
 * Checks how entities are made from a model file, grouped, drawn, reset and released. Populate
 * loads a prototype, registers it in PrototypeList and fills the group with copies that share the
 * prototype's frames. RenderMembers and ResetMembers then walk a group's members within
 * memberDepth and treat them by kind and alive state. PrototypeList is shared, so the tests
 * compare its size with a count taken beforehand or look at its last entry. Drawing is judged from
 * the calls the recording device kept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "SceneTestSupport.h"
#include "scene/Command.h"
#include "platform/graphics/RecordingDevice.h"
#include "scene/EntityGroup.h"
#include "scene/EntityStore.h"
#include "scene/TargetEntity.h"
#include "support/FreshProcess.h"

using scenetest::Frame;
using scenetest::TriangleMesh;
using scenetest::XFile;
using ::testing::ElementsAre;

namespace {

std::array<EffectVertex, 4> UpQuad() {
    using scenetest::UpVertex;
    return {UpVertex(1, 0, 0.25f, 0.25f), UpVertex(1, 1, 0.25f, 0), UpVertex(0, 0, 0, 0.25f), UpVertex(0, 1, 0, 0)};
}

// Stands in for the animated entity: counts the calls RenderMembers and ResetMembers make.
class FakeAnimated : public CEntityGroup {
public:
    int32_t RenderModel(gfx::Device*, const gfx::Matrix*) override {
        ++rendered;
        return 0;
    }
    void ResetAnimationState() override { ++resets; }
    int rendered = 0;
    int resets = 0;
};

// Keeps each call in order, so a test sees both which entities passed the command on and which
// ignored it.
class CountingCommand : public CCommand {
public:
    void Apply(CEntity* target, int32_t arg) override {
        targets.push_back(target);
        args.push_back(arg);
    }
    std::vector<CEntity*> targets;
    std::vector<int32_t> args;
};

class EntityTest : public testsupport::FreshProcessTest {
protected:
    void SetUp() override {
        // The model has one frame with a one-triangle mesh, so each entity drawn from it adds a
        // single draw call.
        model_ = dir_.Write("enemy.x", XFile(Frame("Body", TriangleMesh("m", {{0.2f, 0, 0, 1}}))));
        device_.CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &flash_);
        // Destroy effects are drawn with this texture, which lets a test tell an explosion from a
        // model.
        SharedEffectTextures().flash = flash_;
    }

    // World x of every draw: the fixtures tell members apart by their x.
    std::vector<float> DrawnX() const {
        // The order of the draws is kept, so comparing the list also checks who was drawn first.
        std::vector<float> xs;
        for (const auto& d : scenetest::Draws(device_)) xs.push_back(d.state.world.m[3][0]);
        return xs;
    }

    scenetest::TempDir dir_;
    std::string model_;
    gfx::RecordingDevice device_;
    std::shared_ptr<gfx::Texture> flash_;
};

TEST_F(EntityTest, ConstructionDefaults) {
    CEntity entity;
    EXPECT_STREQ(entity.name, "CD3DFile_Root");
    EXPECT_EQ(entity.transform, gfx::Matrix::Identity());
    EXPECT_FALSE(entity.child || entity.next || entity.mesh);
    EXPECT_EQ(entity.kind, EntityKind::Unshootable);
    EXPECT_EQ(entity.alive, 0);
    EXPECT_EQ(entity.hitMatrix, nullptr);
    EXPECT_TRUE(entity.hitEffects.empty() && entity.destroyEffects.empty());
    // The constructor sets the kind, but it is not final: Populate can make driven entities that
    // are Unshootable.
    EXPECT_EQ(CTargetEntity().kind, EntityKind::Shootable);
    EXPECT_EQ(CDrivenEntity().kind, EntityKind::Shootable);
    EXPECT_EQ(CShotEntity().kind, EntityKind::Shootable);
    EXPECT_EQ(CShotEntity().curveT, 0.0f);
    EXPECT_EQ(CFormation().maxHitPoints, 0);
}

TEST_F(EntityTest, PopulateRegistersThePrototypeAndSharesItsFrames) {
    CFormation group;
    const size_t prototypesBefore = PrototypeList().size();
    // The last argument selects the member class: 1 makes formations, 0 makes driven entities.
    EXPECT_EQ(group.Populate(&device_, model_.c_str(), 3, 1), gfx::kOk);
    ASSERT_EQ(PrototypeList().size(), prototypesBefore + 1);
    auto* prototype = dynamic_cast<CFormation*>(PrototypeList().back());
    ASSERT_NE(prototype, nullptr);
    ASSERT_TRUE(prototype->child);
    ASSERT_EQ(group.members.size(), 3u);
    for (CEntity* member : group.members) {
        EXPECT_NE(member, prototype);
        ASSERT_NE(dynamic_cast<CFormation*>(member), nullptr);
        EXPECT_EQ(member->kind, EntityKind::Shootable);
        // Frames belong to all copies together, so a change inside them shows up in each member.
        // Only the entity's own transform places a member separately.
        EXPECT_EQ(member->child, prototype->child);  // shared, not copied
    }
    // Copies move independently but draw the same mesh.
    group.members[0]->transform.m[3][0] = 4;
    group.members[1]->transform.m[3][0] = 8;
    EXPECT_EQ(group.members[2]->transform.m[3][0], 0);
    device_.ClearCalls();
    // The qualified call runs CSceneFile's own Render, whatever the member's class may override.
    group.members[0]->CSceneFile::Render(&device_, nullptr);
    group.members[1]->CSceneFile::Render(&device_, nullptr);
    const auto draws = scenetest::Draws(device_);
    ASSERT_EQ(draws.size(), 2u);
    // The same vertex buffer in both draws shows that the copies did not load the model again.
    EXPECT_EQ(draws[0].state.stream0, draws[1].state.stream0);
    EXPECT_THAT(DrawnX(), ElementsAre(4.0f, 8.0f));
}

TEST_F(EntityTest, PopulateWithoutFormationsMakesKindZeroDrivenEntities) {
    CEntityGroup group;
    group.Populate(&device_, model_.c_str(), 2, 0);
    EXPECT_NE(dynamic_cast<CDrivenEntity*>(PrototypeList().back()), nullptr);
    ASSERT_EQ(group.members.size(), 2u);
    for (CEntity* member : group.members) {
        EXPECT_NE(dynamic_cast<CDrivenEntity*>(member), nullptr);
        // A driven entity built directly is Shootable, so Populate has changed the kind here.
        EXPECT_EQ(member->kind, EntityKind::Unshootable);
    }
}

TEST_F(EntityTest, PopulateWithCountZeroOrAMissingFile) {
    CEntityGroup group;
    const size_t before = PrototypeList().size();
    EXPECT_EQ(group.Populate(&device_, model_.c_str(), 0, 1), gfx::kOk);
    EXPECT_EQ(group.Populate(&device_, model_.c_str(), -2, 0), gfx::kOk);
    // A count of zero or less makes no members but still registers a prototype, so two calls add
    // two entries.
    EXPECT_EQ(PrototypeList().size(), before + 2);
    EXPECT_TRUE(group.members.empty());
    // A missing file is not reported: the call returns kOk and makes both members, only without
    // any frames. A caller has to look at child to find out.
    EXPECT_EQ(group.Populate(&device_, (dir_.Path() / "none.x").c_str(), 2, 1), gfx::kOk);
    ASSERT_EQ(group.members.size(), 2u);
    EXPECT_FALSE(group.members[0]->child);
    // Depth and alive are set so that the walk really reaches the member; it draws nothing because
    // it has no frames.
    group.memberDepth = 2;
    group.members[0]->alive = 1;
    device_.ClearCalls();
    RenderMembers(&device_, nullptr, &group);
    EXPECT_TRUE(scenetest::Draws(device_).empty());
}

TEST_F(EntityTest, CopyNeverFreesWhatThePrototypeOwns) {
    CFormation group;
    group.Populate(&device_, model_.c_str(), 1, 1);
    CEntity* prototype = PrototypeList().back();
    const auto sprite = std::make_shared<CEffectSprite>();
    // Effects are held by shared pointer, so the use count shows whether a copy gives back exactly
    // what it took.
    prototype->destroyEffects.sprites.push_back(sprite);
    {
        CFormation copy(*static_cast<CFormation*>(prototype));
        EXPECT_EQ(copy.destroyEffects.sprites[0], sprite);
    }  // the copy is gone
    // One reference is held here and one by the prototype. The copy had a third, which went away
    // with it.
    EXPECT_EQ(sprite.use_count(), 2);
    ASSERT_TRUE(prototype->child && prototype->child->mesh);
    EXPECT_TRUE(prototype->child->mesh->deviceMesh);
    device_.ClearCalls();
    prototype->CSceneFile::Render(&device_, nullptr);
    EXPECT_EQ(scenetest::Draws(device_).size(), 1u);

    // Destroying the prototype's tree leaves its copies safe: they draw nothing.
    prototype->Destroy();
    device_.ClearCalls();
    group.members[0]->CSceneFile::Render(&device_, nullptr);
    EXPECT_TRUE(scenetest::Draws(device_).empty());
}

TEST_F(EntityTest, SetMemberHitPointsGivesMaxHitPointsToFormationsOnly) {
    CEntityGroup group;
    CFormation formation;
    formation.kind = EntityKind::Shootable;
    CFormation kindZeroFormation;
    kindZeroFormation.maxHitPoints = 7;
    CTargetEntity target;  // kind 1 without the field
    group.members = {&formation, &kindZeroFormation, &target};
    // Each member gets the hit points, but the maximum goes only to a formation whose kind is
    // Shootable. The second formation was left at its default kind and keeps its 7.
    group.SetMemberHitPoints(120);
    EXPECT_EQ(formation.hitPoints, 120);
    EXPECT_EQ(formation.maxHitPoints, 120);
    EXPECT_EQ(kindZeroFormation.hitPoints, 120);
    EXPECT_EQ(kindZeroFormation.maxHitPoints, 7);
    EXPECT_EQ(target.hitPoints, 120);
}

TEST_F(EntityTest, SetMemberHitBoxAndCopyMembers) {
    CEntityGroup group;
    CEntity a, b;
    group.members = {&a, &b};
    group.SetMemberHitBox(2, 3);
    EXPECT_EQ(a.hitWidth, 2);
    EXPECT_EQ(b.hitDepth, 3);
    // The box goes to the members and not to the group that hands it out.
    EXPECT_EQ(group.hitWidth, 0);

    CEntity plain;
    plain.SetMemberHitBox(5, 5);  // nothing to set
    // CopyMembers replaces the list instead of adding to it: the group turns {a} into {a, b}, not
    // {a, a, b}. An entity without members leaves the list alone.
    std::vector<CEntity*> list = {&a};
    plain.CopyMembers(list);
    EXPECT_THAT(list, ElementsAre(&a));
    EXPECT_TRUE(plain.Members().empty());
    group.CopyMembers(list);
    EXPECT_THAT(list, ElementsAre(&a, &b));
    EXPECT_THAT(group.Members(), ElementsAre(&a, &b));
}

TEST_F(EntityTest, AcceptDispatchesOnlyOnEntitiesThatTakePatterns) {
    CEntity entity;
    CEntityGroup group;
    CTargetEntity target;
    CFormation formation;
    CDrivenEntity driven;
    CShotEntity shot;
    CountingCommand command;
    for (CEntity* e : std::initializer_list<CEntity*>{&entity, &group, &target, &formation, &driven, &shot})
        e->Accept(&command, 7);
    // The plain entity, the group and the target ignore a command. The other three pass themselves
    // on, in the order they were asked.
    EXPECT_THAT(command.targets, ElementsAre(&formation, &driven, &shot));
    EXPECT_THAT(command.args, ElementsAre(7, 7, 7));
}

TEST_F(EntityTest, RenderMembersDrawsAliveMembersDeadMembersEffectsThenInnerMembers) {
    CFormation group;
    group.Populate(&device_, model_.c_str(), 3, 1);
    // The walk goes only as far as memberDepth, so it has to cover all three members.
    group.memberDepth = 3;
    const auto quad = UpQuad();
    for (size_t i = 0; i < 3; ++i) {
        CEntity* m = group.members[i];
        // Models stand at 10, 20 and 30 and their effects at 100, 200 and 300, so each x in the
        // result names one object.
        m->transform.m[3][0] = 10.0f * (i + 1);
        ASSERT_EQ(m->destroyEffects.Create(&device_, quad.data(), 1), gfx::kOk);
        m->destroyEffects[0].transform = scenetest::TranslationMatrix(100.0f * (i + 1), 0, 0);
    }
    group.members[0]->alive = 1;
    group.members[1]->alive = 0;  // destroyed: its explosion still plays
    group.members[1]->destroyEffects[0].Start(scenetest::TranslationMatrix(200, 0, 0), 0, 0, 0);
    group.members[2]->alive = 1;

    // Member 2 holds members of its own, drawn after the first level.
    auto* inner = static_cast<CEntityGroup*>(group.members[2]);
    inner->Populate(&device_, model_.c_str(), 1, 0);
    inner->memberDepth = 1;
    inner->members[0]->alive = 1;
    inner->members[0]->transform.m[3][0] = 1000;

    // The game passes its identity matrix: with none, members would be placed under whatever
    // WORLD the last effect sprite left.
    const gfx::Matrix identity;
    device_.ClearCalls();
    RenderMembers(&device_, &identity, &group);
    // Member 1 is dead, so its model at 20 is missing and its explosion at 200 takes its place in
    // the order. The effects at 100 and 300 belong to living members and are not drawn. The inner
    // member comes after the whole first level.
    EXPECT_THAT(DrawnX(), ElementsAre(10.0f, 200.0f, 30.0f, 1000.0f));
    const auto draws = scenetest::Draws(device_);
    EXPECT_EQ(draws[1].state.texture0, flash_.get());
    // Drawing also ages the effect, so each RenderMembers call moves an explosion on by one frame.
    EXPECT_EQ(group.members[1]->destroyEffects[0].frame, 1);

    // The group itself is not drawn, and a group of depth 0 draws nothing.
    group.alive = 1;
    group.memberDepth = 0;
    device_.ClearCalls();
    RenderMembers(&device_, &identity, &group);
    EXPECT_TRUE(scenetest::Draws(device_).empty());
}

TEST_F(EntityTest, RenderMembersDrawsKindTwoWithTheModel) {
    CEntityGroup group;
    FakeAnimated animated;
    animated.kind = EntityKind::Animated;
    animated.alive = 1;
    group.members = {&animated};
    group.memberDepth = 1;
    RenderMembers(&device_, nullptr, &group);
    // An animated member is drawn through RenderModel, and only while it is alive.
    EXPECT_EQ(animated.rendered, 1);
    animated.alive = 0;
    RenderMembers(&device_, nullptr, &group);
    EXPECT_EQ(animated.rendered, 1);
}

TEST_F(EntityTest, ResetMembersByKind) {
    const auto quad = UpQuad();
    CEntityGroup stage;
    CFormation shootable;   // kind 1
    FakeAnimated animated;  // kind 2
    CDrivenEntity debris;   // kind 0
    shootable.kind = EntityKind::Shootable;
    shootable.maxHitPoints = 120;
    animated.kind = EntityKind::Animated;
    debris.kind = EntityKind::Unshootable;
    CDrivenEntity bullet;  // a member of the shootable one
    // The bullet sits one level deeper, which shows that the reset also reaches the members of
    // members.
    shootable.members = {&bullet};
    shootable.memberDepth = 1;
    stage.members = {&shootable, &animated, &debris};
    stage.memberDepth = 3;
    for (CEntity* e : std::initializer_list<CEntity*>{&shootable, &animated, &debris, &bullet}) {
        // No reset writes -5, so finding it afterwards means that the hit points were left alone.
        e->hitPoints = -5;
        e->alive = e->running = e->patternStarted = 1;
        e->phase = e->groupFrame = e->memberFrame = 9;
        e->mode = 3;
        e->velocityX = e->velocityY = e->velocityZ = 1;
        e->orbitAngle = e->orbitSin = e->orbitCos = e->orbitRadius = 1;
        ASSERT_EQ(e->destroyEffects.Create(&device_, quad.data(), 1), gfx::kOk);
        // Start sets the effect to frame 0 and an idle effect has -1, so the frame tells whether
        // the reset touched it.
        e->destroyEffects[0].Start(gfx::Matrix::Identity(), 0, 0, 0);
    }
    ResetMembers(&stage);

    // A shootable formation gets its own maximum back and an animated entity a fixed 50000. The
    // debris keeps its value, and so does the bullet, although its constructor made it Shootable.
    EXPECT_EQ(shootable.hitPoints, 120);
    EXPECT_EQ(animated.hitPoints, 50000);
    EXPECT_EQ(debris.hitPoints, -5);
    EXPECT_EQ(bullet.hitPoints, -5);
    EXPECT_EQ(animated.mode, 0);
    // Only the animated member has its mode cleared; the shootable one keeps its 3.
    EXPECT_EQ(shootable.mode, 3);
    EXPECT_EQ(animated.resets, 1);
    EXPECT_EQ(shootable.destroyEffects[0].frame, -1);
    EXPECT_EQ(animated.destroyEffects[0].frame, -1);
    EXPECT_EQ(debris.destroyEffects[0].frame, 0);
    for (CEntity* e : std::initializer_list<CEntity*>{&shootable, &animated, &debris, &bullet}) {
        // These fields were all set to positive values above, so one that was skipped would make
        // the sum nonzero.
        EXPECT_EQ(e->alive + e->running + e->patternStarted + e->phase + e->groupFrame + e->memberFrame, 0);
        EXPECT_EQ(e->velocityX + e->velocityY + e->velocityZ, 0);
        EXPECT_EQ(e->orbitAngle + e->orbitSin + e->orbitCos + e->orbitRadius, 0);
    }
    // The stage entity itself is untouched, and depth 0 stops the walk.
    stage.alive = 1;
    // Set again after the first reset, since another walk would clear it.
    shootable.alive = 1;
    stage.memberDepth = 0;
    ResetMembers(&stage);
    EXPECT_EQ(shootable.alive, 1);
}

TEST_F(EntityTest, DeviceObjectOperationsOfAGroup) {
    const auto quad = UpQuad();
    CFormation group;
    group.Populate(&device_, model_.c_str(), 2, 1);
    group.memberDepth = 2;
    // The members now differ in kind, which shows below where the kind matters and where it does
    // not.
    group.members[1]->kind = EntityKind::Unshootable;
    for (CEntity* m : group.members) {
        m->hitEffects.Create(&device_, quad.data(), 1);
        m->destroyEffects.Create(&device_, quad.data(), 1);
    }
    // Both members use this one mesh, so a single flag shows its state for the whole group.
    CSceneMesh& shared = *group.members[0]->child->mesh;

    group.ReleaseVolatile();
    EXPECT_FALSE(shared.deviceMesh);
    for (CEntity* m : group.members) {
        // Volatile objects are released for both kinds, along with the shared mesh.
        EXPECT_FALSE(m->hitEffects[0].mesh);
        EXPECT_FALSE(m->destroyEffects[0].mesh);
    }
    // Restoring is bounded by memberDepth as well: at 0 the shared mesh stays without its device
    // object, and at 2 it gets one again.
    group.memberDepth = 0;
    group.RestoreVolatile(&device_);
    EXPECT_FALSE(shared.deviceMesh);
    group.memberDepth = 2;
    group.RestoreVolatile(&device_);
    EXPECT_TRUE(shared.deviceMesh);

    CFormation other;
    other.Populate(&device_, model_.c_str(), 2, 1);
    other.members[1]->kind = EntityKind::Unshootable;
    for (CEntity* m : other.members) m->destroyEffects.Create(&device_, quad.data(), 1);
    // Unlike ReleaseVolatile above, this call looks at the kind before it releases a member's
    // destroy effects.
    other.ReleaseContent();
    EXPECT_FALSE(other.members[0]->destroyEffects[0].mesh);
    EXPECT_TRUE(other.members[1]->destroyEffects[0].mesh);  // kind 0 keeps its effects
}

}  // namespace
