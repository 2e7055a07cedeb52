// The animated entity's world-matrix operations, its group behaviour and the intrusive list
// its parts live in.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/Command.h"
#include "platform/graphics/MathUtil.h"
#include "scene/AnimatedEntity.h"
#include "scene/EntityGroup.h"

namespace {

TEST(AnimatedEntityWorld, ApproachMovesThePositionAndKeepsTheRotationRows) {
    CAnimatedEntity entity;
    for (int i = 0; i < 280; ++i) entity.MoveBy(0.054f, 0, -0.05f);
    gfx::Matrix w;
    entity.GetWorldMatrix(&w);
    // 280 steps of 0.054 and -0.05 add up to 15.12 and -14. The tolerance covers the rounding
    // gathered over that many float additions.
    EXPECT_NEAR(w.m[3][0], 15.12f, 1e-3f);
    EXPECT_EQ(w.m[3][1], 0.0f);
    EXPECT_NEAR(w.m[3][2], -14.0f, 1e-3f);
    // Moving may touch only the translation row, so the other three rows must equal the identity
    // exactly.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(w.m[r][c], r == c ? 1.0f : 0.0f);
    gfx::Vector3 p;
    entity.GetPosition(&p);
    EXPECT_EQ(p.x, w.m[3][0]);
    EXPECT_EQ(p.z, w.m[3][2]);
}

TEST(AnimatedEntityWorld, OperationsMultiplyAfterTheWorldMatrix) {
    CAnimatedEntity entity;
    entity.MoveBy(1, 0, 0);
    entity.RotateYBy(1.57f);
    entity.ScaleBy(2, 2, 2);
    // Each operation is multiplied on the right, so it works about the world origin and changes
    // the position too: an entity moved by 1 and then scaled by 2 ends up 2 away from the origin.
    gfx::Matrix t, r, s, expected;
    gfx::MatrixTranslation(&t, 1, 0, 0);
    gfx::MatrixRotationY(&r, 1.57f);
    gfx::MatrixScaling(&s, 2, 2, 2);
    gfx::MatrixMultiply(&expected, &t, &r);
    // The output is also an input here, which relies on MatrixMultiply accepting the same matrix
    // for both.
    gfx::MatrixMultiply(&expected, &expected, &s);
    EXPECT_EQ(entity.world, expected);
    // Replaces everything gathered so far, so the second half starts again from the plain
    // translation.
    entity.SetWorldMatrix(t);
    entity.RotateXBy(0.3f);
    entity.RotateZBy(0.2f);
    gfx::Matrix rx, rz;
    gfx::MatrixMultiply(&expected, &t, gfx::MatrixRotationX(&rx, 0.3f));
    gfx::MatrixMultiply(&expected, &expected, gfx::MatrixRotationZ(&rz, 0.2f));
    EXPECT_EQ(entity.world, expected);
}

TEST(AnimatedEntityWorld, LookAtTurnsTowardTheTargetAndKeepsThePosition) {
    CAnimatedEntity entity;
    entity.MoveBy(1, 2, 3);
    // A target at the entity's own position gives no direction: the call fails and the matrix
    // keeps its old rotation.
    EXPECT_FALSE(entity.LookAt({1, 2, 3}, {0, 1, 0}));
    EXPECT_EQ(entity.world.m[0][0], 1.0f);
    // Toward +x with the up vector along the direction itself: the (0, 1, 0) fall-back.
    ASSERT_TRUE(entity.LookAt({5, 2, 3}, {1, 0, 0}));
    // The rows are right, up, forward and position. Facing +x puts (1, 0, 0) in the forward row
    // and turns right to (0, 0, -1), while the position stays (1, 2, 3).
    const float expected[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(entity.world.m[r][c], expected[r][c], 1e-6f) << r << "," << c;
    // Straight up with up (0, 1, 0): the (0, 0, 1) fall-back.
    ASSERT_TRUE(entity.LookAt({1, 9, 3}, {0, 1, 0}));
    // Facing straight up, the forward row points along +y and the up row takes its direction from
    // the fall-back, +z.
    EXPECT_NEAR(entity.world.m[2][1], 1.0f, 1e-6f);
    EXPECT_NEAR(entity.world.m[1][2], 1.0f, 1e-6f);
    EXPECT_NEAR(entity.world.m[3][1], 2.0f, 1e-6f);
}

TEST(AnimatedEntityWorld, ProjectToScreenGivesTheOriginInScreenUnits) {
    CAnimatedEntity entity;
    const gfx::Vector3 eye{0, 0, -10}, at{0, 0, 0}, up{0, 1, 0};
    gfx::Matrix view, projection;
    gfx::MatrixLookAtLH(&view, &eye, &at, &up);
    gfx::MatrixPerspectiveFovLH(&projection, 1.57f, 1.0f, 1.0f, 100.0f);
    entity.SetViewProjection(view, projection);
    gfx::Matrix product;
    EXPECT_EQ(entity.viewProjection, *gfx::MatrixMultiply(&product, &view, &projection));

    gfx::Vector4 screen;
    ASSERT_TRUE(entity.ProjectToScreen(&screen));
    // The entity sits on the view axis, so it lands in the middle of a screen that runs from 0 to
    // 1. The w is its depth, 10 units from the eye at z = -10.
    EXPECT_NEAR(screen.x, 0.5f, 1e-6f);
    EXPECT_NEAR(screen.y, 0.5f, 1e-6f);
    EXPECT_NEAR(screen.w, 10.0f, 1e-5f);
    entity.MoveBy(5, 5, 0);  // up and to the right: right half, upper half of the screen
    ASSERT_TRUE(entity.ProjectToScreen(&screen));
    EXPECT_GT(screen.x, 0.5f);
    // Screen y grows downward, so the upper half lies below 0.5.
    EXPECT_LT(screen.y, 0.5f);
    // This puts the entity at z = -20, ten units behind the eye, where a projected point would
    // have no meaning on the screen.
    entity.MoveBy(0, 0, -20);  // behind the eye
    EXPECT_FALSE(entity.ProjectToScreen(&screen));
}

// Keeps the last call, which shows that Accept hands over the entity itself together with the
// unchanged argument.
class CountingPattern : public CCommand {
public:
    void Apply(CEntity* target, int32_t arg) override {
        lastTarget = target;
        lastArg = arg;
    }
    CEntity* lastTarget = nullptr;
    int32_t lastArg = 0;
};

TEST(AnimatedEntityGroup, AcceptsPatternsAndSetsOnlyItsMembersHitPoints) {
    CAnimatedEntity entity;
    CountingPattern pattern;
    entity.Accept(&pattern, 7);
    EXPECT_EQ(pattern.lastTarget, &entity);
    EXPECT_EQ(pattern.lastArg, 7);

    CFormation formation;
    formation.kind = EntityKind::Shootable;
    formation.maxHitPoints = 20;
    CEntity plain;
    entity.members = {&formation, &plain};
    entity.SetMemberHitPoints(130);
    EXPECT_EQ(formation.hitPoints, 130);
    // An animated entity sets hitPoints alone. In a plain CEntityGroup the same call would also
    // raise this shootable formation's maximum to 130.
    EXPECT_EQ(formation.maxHitPoints, 20);
    EXPECT_EQ(plain.hitPoints, 130);
}

TEST(AnimatedEntityGroup, StageRestartClearsTheAttackState) {
    CAnimatedEntity part;
    part.kind = EntityKind::Animated;
    part.mode = 3;
    part.volleyTimer = 500;
    part.swingTimer = 350;
    part.morphEnabled = 1;
    part.morphWeights[0] = 0.5f;
    CFormation boss;
    boss.members = {&part};
    // The reset walks the members only as far as memberDepth, so a depth of 0 would leave the part
    // as it is.
    boss.memberDepth = 1;
    ResetMembers(&boss);
    EXPECT_EQ(part.hitPoints, 50000);
    EXPECT_EQ(part.mode, 0);
    EXPECT_EQ(part.volleyTimer, 0);
    EXPECT_EQ(part.swingTimer, 0);
    EXPECT_EQ(part.morphEnabled, 0);
}

// A node that counts its destruction.
class CountedNode : public CRefNode {
public:
    explicit CountedNode(int* destroyed) : destroyed_(destroyed) {}
    ~CountedNode() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(RefList, NodesMoveBetweenListsAndLeaveThemWhenDestroyed) {
    // Declared before the lists because locals are destroyed in reverse order: b still releases n2
    // at the end, and that writes to this counter.
    int destroyed = 0;
    CRefList a;
    CRefList b;
    auto* n1 = new CountedNode(&destroyed);
    auto* n2 = new CountedNode(&destroyed);
    auto* n3 = new CountedNode(&destroyed);
    a.PushBack(n1);
    a.PushBack(n2);
    a.PushBack(n3);
    EXPECT_EQ(a.At(2), n3);
    EXPECT_EQ(a.At(3), nullptr);

    b.PushBack(n2);  // moves
    // Taking out the middle node must join its neighbours, so n1 and n3 now point at each other.
    EXPECT_EQ(a.count, 2u);
    EXPECT_EQ(a.First()->next, n3);
    EXPECT_EQ(n3->prev, n1);
    EXPECT_EQ(n2->owner, &b);

    // A released node leaves its list: here the tail.
    EXPECT_EQ(n3->Release(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(a.tail, n1);
    EXPECT_EQ(a.count, 1u);
    EXPECT_EQ(n1->next, nullptr);

    // A node with a reference of its own outlives ReleaseAll, detached.
    n1->AddRef();
    a.ReleaseAll();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.head, nullptr);
    EXPECT_EQ(n1->owner, nullptr);
    // The count went from 1 to 2 with AddRef and back to 1 when the list let go.
    EXPECT_EQ(n1->refCount, 1);
    n1->Release();
    EXPECT_EQ(destroyed, 2);
    // n2 goes with its list.
}

}  // namespace
