#pragma once

// One animation track of a model: the frame it drives (by name) and its rotation, scale,
// position and matrix keys. Sampling wraps the time by the last key's time and interpolates
// between the key before and the key at or after it.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/Types.h"
#include "scene/RefList.h"

namespace xfile {
class DataObject;
}

class CAnimFrame;

constexpr uint32_t kAnimNameSize = 256;

struct QuaternionKey {
    uint32_t time = 0;
    float x = 0, y = 0, z = 0, w = 1;
};

struct VectorKey {
    uint32_t time = 0;
    float x = 0, y = 0, z = 0;
};

struct MatrixKeyValue {
    uint32_t time = 0;
    gfx::Matrix matrix;
};

class CAnimation : public CRefNode {
public:
    CAnimation() = default;

    // Reads the track's frame reference (binding the track to every frame of that name) and
    // its key blocks; a later block of a kind replaces an earlier one.
    virtual void Load(const xfile::DataObject& data, TRefList<CAnimFrame>& frames);
    // Each samples its kind at time t; a kind without keys gives identity.
    virtual gfx::Matrix MatrixKey(float t) const;
    virtual gfx::Matrix ScaleKey(float t) const;
    virtual gfx::Matrix PositionKey(float t) const;
    virtual gfx::Matrix RotationKey(float t) const;

    char frameName[kAnimNameSize] = {};
    uint32_t rotationKeyCount = 0;
    uint32_t scaleKeyCount = 0;
    uint32_t positionKeyCount = 0;
    uint32_t matrixKeyCount = 0;
    std::vector<QuaternionKey> rotationKeys;  // stored x, y, z, w
    std::vector<VectorKey> scaleKeys;
    std::vector<VectorKey> positionKeys;
    std::vector<MatrixKeyValue> matrixKeys;

private:
    void ReadKeys(const xfile::DataObject& key);
};

// The pair of keys and the blend factor that a time samples: keys p and n, f from 0 (key p)
// to 1 (key n). The time wraps by the last key's time, keeping the sign of t.
struct KeySpan {
    uint32_t p = 0;
    uint32_t n = 0;
    float f = 0;
    bool sameTime = true;  // the two keys have the same time
};

template <class Key>
KeySpan SampleKeys(const std::vector<Key>& keys, float t) {
    KeySpan span;
    const auto count = static_cast<uint32_t>(keys.size());
    if (count == 0) return span;
    const float last = static_cast<float>(keys.back().time);
    if (last == 0.0f) return span;  // the first key
    const float wrapped = std::fmod(t, last);
    uint32_t i = 0;
    while (i < count && !(static_cast<float>(keys[i].time) >= wrapped)) ++i;
    span.p = i > 0 ? i - 1 : 0;
    span.n = i < count ? i : 0;
    const float tp = static_cast<float>(keys[span.p].time);
    const float tn = static_cast<float>(keys[span.n].time);
    span.sameTime = tp == tn;
    span.f = span.sameTime ? 0.0f : (wrapped - tp) / (tn - tp);
    return span;
}
