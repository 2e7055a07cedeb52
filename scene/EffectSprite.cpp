/*
 * Builds a textured quad, places it, draws it and ages it by counting draws. Create fills the mesh
 * once; Start moves the quad and sets it running; each DrawByMode call then adds one to `frame`
 * and clears `active` when the life is over. In the flash mode the same call also steps the
 * texture cell by rewriting the mesh's texture coordinates.
 */
#include "scene/EffectSprite.h"

#include <cstring>

namespace {

constexpr uint32_t kQuadFaces = 2;
constexpr uint32_t kQuadVertexRoom = 6;
constexpr uint32_t kQuadVertexBytes = 4 * sizeof(EffectVertex);  // 144
// The triangles 1-0-2 and 1-2-3 share the edge 1-2, so four vertices are enough.
constexpr uint16_t kQuadIndices[6] = {1, 0, 2, 1, 2, 3};
constexpr float kCell = 0.25f;

}  // namespace

gfx::Result CEffectSprite::Create(gfx::Device* device, const EffectVertex vertices[4]) {
    std::memcpy(vertexTemplate, vertices, sizeof(vertexTemplate));
    std::shared_ptr<gfx::Mesh> created;
    gfx::Result hr =
        gfx::Mesh::CreateFvf(kQuadFaces, kQuadVertexRoom, gfx::kMeshSystemMem, kEffectVertexFvf, device, &created);
    if (gfx::Failed(hr)) return hr;

    void* data = nullptr;
    hr = created->GetVertexBuffer()->Lock(0, kQuadVertexBytes, &data, 0);
    if (gfx::Failed(hr)) return hr;
    std::memcpy(data, vertexTemplate, kQuadVertexBytes);
    created->GetVertexBuffer()->Unlock();

    hr = created->GetIndexBuffer()->Lock(0, sizeof(kQuadIndices), &data, 0);
    if (gfx::Failed(hr)) return hr;
    std::memcpy(data, kQuadIndices, sizeof(kQuadIndices));
    created->GetIndexBuffer()->Unlock();

    // Stored after both buffers are filled, so a failure above leaves any earlier mesh in place.
    mesh = std::move(created);
    transform = gfx::Matrix::Identity();
    return gfx::kOk;
}

// Writes the translation row alone: with 5 in m's x and dx = 2 the quad stands at x = 3, and its
// rotation and scale stay. The texture cell is not rewound here.
void CEffectSprite::Start(const gfx::Matrix& m, float dx, float dy, float dz) {
    transform.m[3][0] = m.m[3][0] - dx;
    transform.m[3][1] = m.m[3][1] - dy;
    transform.m[3][2] = m.m[3][2] - dz;
    frame = 0;
    active = 1;
}

bool CEffectSprite::SetStates(gfx::Device* device) const {
    device->SetTransform(gfx::TransformType::World, transform);
    // A device whose drawing nothing sees keeps only the transform.
    if (!device->Draws()) return false;
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(gfx::RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::BlendSrcAlpha);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TaTexture);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::TaDiffuse);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::TopModulate);
    return true;
}

void CEffectSprite::Draw(gfx::Device* device, gfx::Texture* texture) {
    if (!SetStates(device)) return;
    device->SetTexture(0, texture);
    if (mesh) mesh->DrawSubset(0);
}

// Life runs on even when the device draws nothing. From frame 0, the 11th call in modes 0 and 2
// makes `frame` 11, which is above 10; in other modes the 21st call ends it.
void CEffectSprite::DrawByMode(gfx::Device* device, int32_t mode) {
    const bool draws = SetStates(device);
    const EffectTextures& textures = SharedEffectTextures();
    gfx::Texture* texture = nullptr;
    bool draw = true;
    if (mode == 0) {
        texture = textures.miniBomb.get();
    } else if (mode == 2) {
        texture = textures.bomb.get();
    } else if (frame < 0) {
        // After ResetToIdle `frame` is -1: this call draws nothing, and the increment below brings
        // it to 0.
        draw = false;
    } else {
        AdvanceCell();
        texture = textures.flash.get();
    }
    if (draw && draws) {
        device->SetTexture(0, texture);
        if (mesh) mesh->DrawSubset(0);
    }
    ++frame;
    const int32_t lifetime = (mode == 0 || mode == 2) ? 10 : 20;
    if (frame > lifetime) active = 0;
}

// Moves on at every second call. Quarters are exact in a float, so cellU reaches exactly 1.0 and
// the equality test holds; it then returns to 0 and cellV takes its next step.
void CEffectSprite::AdvanceCell() {
    ++cellTick;
    if (cellTick <= 1) return;
    cellTick = 0;
    if (cellU == 1.0f) {
        cellU = 0;
        if (cellV == 1.0f) {
            cellV = 0;
        } else {
            cellV += kCell;
        }
    } else {
        cellU += kCell;
    }
    WriteTexCoords(cellU, cellV);
}

void CEffectSprite::WriteTexCoords(float u, float v) {
    if (!mesh) return;
    void* data = nullptr;
    if (gfx::Failed(mesh->GetVertexBuffer()->Lock(0, kQuadVertexBytes, &data, 0))) return;
    auto* vertices = static_cast<EffectVertex*>(data);
    // For u = 0.25 and v = 0, vertex 0 gets (0.5, 0.25) and vertex 3 gets (0.25, 0).
    const float coords[4][2] = {{u + kCell, v + kCell}, {u + kCell, v}, {u, v + kCell}, {u, v}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].u = coords[i][0];
        vertices[i].v = coords[i][1];
    }
    mesh->GetVertexBuffer()->Unlock();
}

gfx::Result CEffectSprite::Restore(gfx::Device*) { return mesh ? gfx::kOk : gfx::kFail; }

void CEffectSprite::ReleaseVolatile() { mesh.reset(); }

void CEffectSprite::ReleaseContent() { mesh.reset(); }

void CEffectSprite::ResetToIdle() {
    active = 0;
    cellTick = 0;
    frame = -1;
    speedX = 0;
    speedZ = 0;
    cellU = 0;
    cellV = 0;
    WriteTexCoords(0, 0);
}
