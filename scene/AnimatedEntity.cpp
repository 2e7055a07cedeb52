/*
 * Places, poses and draws an animated model under its own world matrix. The placement methods
 * change only that matrix; SetAnimationTime carries it into the frames' combined matrices, and
 * RenderModel draws from those, so a move shows on the model only after it is posed again.
 * Matrices act on row vectors: the translation is in the fourth row, and in a product the left
 * factor applies first. ProjectToScreen relies on an earlier SetViewProjection.
 */
#include "scene/AnimatedEntity.h"

#include <cmath>

#include "scene/Command.h"
#include "platform/graphics/MathUtil.h"

namespace {

// The order of the arguments sets the sign: (0, 1, 0) with (0, 0, 1) gives (1, 0, 0), and swapping
// them gives (-1, 0, 0).
gfx::Vector3 Cross(const gfx::Vector3& a, const gfx::Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const gfx::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

CAnimatedEntity::CAnimatedEntity() = default;

CAnimatedEntity::~CAnimatedEntity() {
    animations.ReleaseAll();
    frames.ReleaseAll();
    meshes.ReleaseAll();
    rootFrame = nullptr;
    device = nullptr;
}

void CAnimatedEntity::Accept(CCommand* command, int32_t arg) { command->Apply(this, arg); }

void CAnimatedEntity::SetViewProjection(const gfx::Matrix& viewMatrix, const gfx::Matrix& projectionMatrix) {
    view = viewMatrix;
    projection = projectionMatrix;
    gfx::MatrixMultiply(&viewProjection, &view, &projection);
}

void CAnimatedEntity::ResetPose() {
    world = gfx::Matrix{};
    for (CAnimFrame* frame : frames) frame->combinedMatrix = gfx::Matrix{};
}

void CAnimatedEntity::SetAnimationTime(float t) {
    // Each frame walks up its own parent chain and works out every local matrix again, so the
    // result does not depend on the order of the list.
    for (CAnimFrame* frame : frames) {
        gfx::Matrix combined;
        for (const CAnimFrame* f = frame; f != nullptr; f = f->parent) {
            gfx::Matrix local;
            const CAnimation* track = f->animation;
            if (track == nullptr) {
                local = f->localMatrix;
            } else if (track->matrixKeyCount > 0) {
                local = track->MatrixKey(t);
            } else {
                // Scale, then rotation, then position: the translation comes last and is not
                // scaled. With scale 2 and position 5 the frame sits at 5, not 10.
                if (track->scaleKeyCount > 0) {
                    const gfx::Matrix m = track->ScaleKey(t);
                    gfx::MatrixMultiply(&local, &local, &m);
                }
                if (track->rotationKeyCount > 0) {
                    const gfx::Matrix m = track->RotationKey(t);
                    gfx::MatrixMultiply(&local, &local, &m);
                }
                if (track->positionKeyCount > 0) {
                    const gfx::Matrix m = track->PositionKey(t);
                    gfx::MatrixMultiply(&local, &local, &m);
                } else {
                    // No position keys: the frame keeps its own translation.
                    local.m[3][0] += f->localMatrix.m[3][0];
                    local.m[3][1] += f->localMatrix.m[3][1];
                    local.m[3][2] += f->localMatrix.m[3][2];
                }
            }
            gfx::MatrixMultiply(&combined, &combined, &local);
        }
        // The chain runs from the frame up to the root, so world is the last factor and applies to
        // the finished pose.
        gfx::MatrixMultiply(&frame->combinedMatrix, &combined, &world);
    }
}

int32_t CAnimatedEntity::RenderModel(gfx::Device* renderDevice, const gfx::Matrix*) {
    int32_t triangles = 0;
    // The ordinary path draws on the stored device; the parameter is used only for the key meshes.
    for (CAnimMesh* m : meshes) {
        // A mesh whose load failed has nothing to draw.
        if (!m->mesh || device == nullptr) continue;
        device->SetVertexShader(m->vertexFormat);
        device->SetStreamSource(0, m->mesh->GetVertexBuffer(), m->vertexSize);
        device->SetIndices(m->mesh->GetIndexBuffer(), 0);
        if (morphEnabled == 0) {
            // A mesh without a frame is drawn at identity, so world does not move it.
            const gfx::Matrix placement = m->frame != nullptr ? m->frame->combinedMatrix : gfx::Matrix{};
            for (CMaterialNode* node : m->materials) {
                device->SetMaterial(node->material);
                device->SetTransform(gfx::TransformType::World, placement);
                device->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, m->mesh->GetNumVertices(),
                                             node->start, node->count);
                triangles += static_cast<int32_t>(node->count);
            }
        } else {
            triangles += DrawKeyMeshes(renderDevice);
        }
    }
    return triangles;
}

void CAnimatedEntity::GetWorldMatrix(gfx::Matrix* out) const {
    if (out != nullptr) *out = world;
}

void CAnimatedEntity::SetWorldMatrix(const gfx::Matrix& in) { world = in; }

// The result is written over one of the operands, so MatrixMultiply must allow that; the posing
// loop relies on it too.
void CAnimatedEntity::MultiplyWorld(const gfx::Matrix& m) { gfx::MatrixMultiply(&world, &world, &m); }

void CAnimatedEntity::MoveBy(float x, float y, float z) {
    gfx::Matrix m;
    MultiplyWorld(*gfx::MatrixTranslation(&m, x, y, z));
}

// The scale applies after the placement, so it also moves the model: from x = 3, a factor of 2
// puts it at x = 6.
void CAnimatedEntity::ScaleBy(float x, float y, float z) {
    gfx::Matrix m;
    MultiplyWorld(*gfx::MatrixScaling(&m, x, y, z));
}

// This and the other two rotations turn about the axes through the world origin, so a model away
// from the origin swings around it rather than spinning in place.
void CAnimatedEntity::RotateXBy(float angle) {
    gfx::Matrix m;
    MultiplyWorld(*gfx::MatrixRotationX(&m, angle));
}

void CAnimatedEntity::RotateYBy(float angle) {
    gfx::Matrix m;
    MultiplyWorld(*gfx::MatrixRotationY(&m, angle));
}

void CAnimatedEntity::RotateZBy(float angle) {
    gfx::Matrix m;
    MultiplyWorld(*gfx::MatrixRotationZ(&m, angle));
}

// Builds three perpendicular unit axes with z toward the target. Since the rows are replaced by
// unit vectors, any scale held in world is lost.
bool CAnimatedEntity::LookAt(const gfx::Vector3& target, const gfx::Vector3& up) {
    constexpr float kEpsilon = 0.000001f;
    const gfx::Vector3 toward{target.x - world.m[3][0], target.y - world.m[3][1], target.z - world.m[3][2]};
    // A target this close gives no usable direction; world is still untouched here.
    if (Length(toward) <= kEpsilon) return false;
    gfx::Vector3 z;
    gfx::Vec3Normalize(&z, &toward);
    gfx::Vector3 x{};
    // No direction is parallel to both fallback axes, so one of them always works. With z = (0, 1,
    // 0) and up = (0, 1, 0) the first two products are zero and the third gives x = (-1, 0, 0).
    const gfx::Vector3 candidates[3] = {up, {0, 1, 0}, {0, 0, 1}};
    for (const gfx::Vector3& u : candidates) {
        x = Cross(u, z);
        if (Length(x) > kEpsilon) break;
    }
    // The product is shorter than 1 unless up is at right angles to z. Once x has unit length, y
    // does as well.
    gfx::Vec3Normalize(&x, &x);
    const gfx::Vector3 y = Cross(z, x);
    const float rows[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) world.m[r][c] = rows[r][c];
        world.m[r][3] = 0;
    }
    return true;
}

void CAnimatedEntity::GetPosition(gfx::Vector3* out) const {
    if (out != nullptr) *out = {world.m[3][0], world.m[3][1], world.m[3][2]};
}

bool CAnimatedEntity::ProjectToScreen(gfx::Vector4* out) const {
    gfx::Matrix m;
    gfx::MatrixMultiply(&m, &world, &viewProjection);
    // The origin through the matrix is its fourth row.
    const float x = m.m[3][0];
    const float y = m.m[3][1];
    const float z = m.m[3][2];
    const float w = m.m[3][3];
    // The result runs from 0 to 1 across the view with y pointing down: x/w = 0.5 becomes 0.75 and
    // y/w = 0.5 becomes 0.25. A w of zero is caught before the division.
    if (out != nullptr) {
        *out = w != 0.0f ? gfx::Vector4{(x / w + 1.0f) / 2.0f, (1.0f - y / w) / 2.0f, z / w, w} : gfx::Vector4{};
    }
    // Only the sign of w is tested, so a point in front of the eye but outside the view's edges
    // also gives true.
    return w > 0.0f;
}

void CAnimatedEntity::ResetAnimationState() {
    volleyTimer = 0;
    swingTimer = 0;
    // Zero sends RenderModel back to the frame-posed meshes.
    morphEnabled = 0;
}

void CAnimatedEntity::SetMemberHitPoints(int32_t value) {
    for (CEntity* member : members) member->hitPoints = value;
}
