#pragma once

// One material range of a model mesh: the material, an optional texture, and the range of
// triangles that use them (first index into the index buffer, triangle count).

#include <cstdint>
#include <memory>

#include "platform/graphics/Device.h"
#include "scene/RefNode.h"

class CMaterialNode : public CRefNode {
public:
    CMaterialNode();

    virtual void SetRange(uint32_t first, uint32_t triangles);
    virtual void SetMaterial(const gfx::Material* value);
    // Holds the new texture (may be null) in place of the old one.
    virtual void SetTexture(std::shared_ptr<gfx::Texture> value);
    virtual const gfx::Material* GetMaterial() const;
    virtual std::shared_ptr<gfx::Texture> GetTexture() const;
    virtual uint32_t GetStart() const;
    virtual uint32_t GetCount() const;

    std::shared_ptr<gfx::Texture> texture;
    gfx::Material material;  // diffuse and ambient white, the rest 0, until set
    uint32_t start = 0;
    uint32_t count = 0;
};
