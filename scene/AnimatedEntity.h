#pragma once

// An entity group whose own look is an animated .x model: frames with tracks and meshes, posed
// at a time its pattern chooses and placed by a world matrix of its own (not by `transform`).
// It can also be drawn from a set of three key meshes that a vertex shader blends with four
// weights. The final boss parts are such entities (kind 2).

#include <cstdint>
#include <memory>

#include "platform/graphics/Device.h"
#include "scene/AnimFrame.h"
#include "scene/AnimMesh.h"
#include "scene/Animation.h"
#include "scene/EntityGroup.h"
#include "scene/MaterialNode.h"
#include "scene/RefList.h"

namespace xfile {
class DataObject;
}
namespace platform {
class ResourceTable;
}
namespace wnd {
class MessageBoxes;
}

// Error texts of Load (the mesh loader's texts pass through unchanged).
inline constexpr const char kErrorFileObject[] = "Xファイルインスタンスの作成に失敗";
inline constexpr const char kErrorTemplates[] = "D3DRMテンプレートの登録に失敗";
inline constexpr const char kErrorEnumObject[] =
    "列挙オブジェクトの作成に失敗\nファイルがないか無効な可能性があります。";

// Bytes per vertex of the key meshes (position, normal, diffuse colour).
constexpr uint32_t kKeyVertexSize = 28;

class CAnimatedEntity : public CEntityGroup, public CRefNode {
public:
    CAnimatedEntity();
    ~CAnimatedEntity() override;
    CAnimatedEntity(const CAnimatedEntity&) = delete;
    CAnimatedEntity& operator=(const CAnimatedEntity&) = delete;

    // Applies the pattern, as a formation does.
    void Accept(CCommand* command, int32_t arg) override;

    // Reads an AnimationSet object: one track per Animation child, bound to the frames it names.
    virtual void LoadAnimationSet(const xfile::DataObject& data);
    // Reads the model from the file, or else from the compiled-in resource of type "XFILE" with
    // that name. Returns an error text, or null. What was read before an error stays.
    virtual const char* Load(const char* fileName, gfx::Device* modelDevice, uint32_t vertexFormat);
    // Stores both and their product in viewProjection.
    virtual void SetViewProjection(const gfx::Matrix& viewMatrix, const gfx::Matrix& projectionMatrix);
    // world and every frame's combined matrix = identity.
    virtual void ResetPose();
    // Poses every frame at time t under the current world matrix.
    virtual void SetAnimationTime(float t);
    // Draws every mesh with its frame's combined matrix, or the key-mesh set once per mesh when
    // morphEnabled is not 0; returns the number of triangles drawn. The matrix is not used.
    int32_t RenderModel(gfx::Device* renderDevice, const gfx::Matrix* matrix) override;
    virtual void GetWorldMatrix(gfx::Matrix* out) const;
    const gfx::Matrix& HitPlacement() const override { return world; }
    virtual void SetWorldMatrix(const gfx::Matrix& in);
    // world = world x m (m applied after the world matrix).
    virtual void MultiplyWorld(const gfx::Matrix& m);
    virtual void MoveBy(float x, float y, float z);
    virtual void ScaleBy(float x, float y, float z);
    virtual void RotateXBy(float angle);
    virtual void RotateYBy(float angle);
    virtual void RotateZBy(float angle);
    // Turns the rotation rows of world toward the target, keeping the position; false when the
    // target is within 0.000001 of the position. An up vector along the direction is replaced
    // by (0, 1, 0), then by (0, 0, 1).
    virtual bool LookAt(const gfx::Vector3& target, const gfx::Vector3& up);
    virtual void GetPosition(gfx::Vector3* out) const;
    // The model's origin through world x viewProjection as ((x/w + 1)/2, (1 - y/w)/2, z/w, w);
    // true when it lies in front of the eye.
    virtual bool ProjectToScreen(gfx::Vector4* out) const;

    // Stage restart: the gun and attack counters and the key-mesh drawing are cleared.
    void ResetAnimationState() override;
    // Sets every member's hitPoints; no member's maxHitPoints changes.
    void SetMemberHitPoints(int32_t value);

    // Loads the key meshes prefix + "01.x", "02.x", "03.x" (one topology) into buffers, with one
    // material node per non-empty range of the first, the fixed camera of the key-mesh drawing
    // with the aspect of `description`, and the vertex shader from ".\data\Helixmere.vsh".
    // kFail when the set could not be built (callers need not look).
    gfx::Result LoadMorphMesh(uint32_t vertexFormat, gfx::Device* loadDevice, const gfx::SurfaceDesc& description,
                              const char* prefix);

    int32_t volleyTimer = 0;
    int32_t swingTimer = 0;
    TRefList<CMaterialNode> morphMaterials;
    gfx::Matrix morphView;
    gfx::Matrix morphProjection;
    std::shared_ptr<gfx::VertexBuffer> morphVertexBuffers[3];
    std::shared_ptr<gfx::IndexBuffer> morphIndexBuffer;
    uint32_t morphVertexCount = 0;
    uint32_t morphFaceCount = 0;
    uint32_t morphShader = 0;
    int32_t morphEnabled = 0;
    float morphWeights[4] = {0, 0, 0, 0};
    gfx::Device* device = nullptr;
    TRefList<CAnimFrame> frames;
    TRefList<CAnimation> animations;
    gfx::Matrix viewProjection;
    gfx::Matrix view;
    gfx::Matrix projection;
    TRefList<CAnimMesh> meshes;
    CAnimFrame* rootFrame = nullptr;  // "MASTER_FRAME", also in frames
    gfx::Matrix world;

    // Where Load looks when the file cannot be read; the executable's resources unless set.
    const platform::ResourceTable* resources = nullptr;

private:
    // The key-mesh drawing for one mesh of the model; returns the triangles drawn.
    int32_t DrawKeyMeshes(gfx::Device* renderDevice);
};

// The vertex format the game loads animated models and their morph meshes in: position, normal
// and colour (0x52).
inline constexpr uint32_t kAnimatedModelFvf = gfx::FvfXyz | gfx::FvfNormal | gfx::FvfDiffuse;

// Destroys what the slot holds and creates a new entity there, loaded from the file. On a load
// error the text is shown in a box captioned "Error" with the error icon and no owner, and the
// result is false; the partly loaded entity stays in the slot. A null slot gives false.
// `resources` (null: the executable's) is the second place Load looks.
bool CreateAnimatedEntity(const char* fileName, std::unique_ptr<CAnimatedEntity>* slot, uint32_t vertexFormat,
                          gfx::Device* device, wnd::MessageBoxes& boxes,
                          const platform::ResourceTable* resources = nullptr);
