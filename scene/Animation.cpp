#include "scene/Animation.h"

#include "platform/graphics/MathUtil.h"
#include "platform/xfile/XFile.h"
#include "scene/AnimFrame.h"
#include "text/CopyBounded.h"

namespace {

enum KeyType : uint32_t { kRotation = 0, kScale = 1, kPosition = 2, kMatrix = 4 };

// Reads one key: its time, its value count (which is not used: every key of a kind holds the
// number of values of that kind) and that many values.
bool ReadKey(xfile::DataReader& reader, uint32_t* time, float* values, std::size_t valueCount) {
    uint32_t ignoredCount = 0;
    return reader.ReadU32(time) && reader.ReadU32(&ignoredCount) && reader.ReadFloats(values, valueCount);
}

VectorKey Interpolate(const std::vector<VectorKey>& keys, const KeySpan& s) {
    const VectorKey& a = keys[s.p];
    const VectorKey& b = keys[s.n];
    return {0, a.x + (b.x - a.x) * s.f, a.y + (b.y - a.y) * s.f, a.z + (b.z - a.z) * s.f};
}

}  // namespace

void CAnimation::Load(const xfile::DataObject& data, TRefList<CAnimFrame>& frames) {
    for (const xfile::Child& child : data.Children()) {
        if (child.object == nullptr) continue;
        if (child.isReference) {
            if (!child.object->IsType("Frame")) continue;
            CopyBounded(frameName, child.object->Name().c_str(), sizeof(frameName));
            for (CAnimFrame* frame : frames) {
                if (frame->NameEquals(frameName)) frame->SetAnimation(this);
            }
        } else if (child.object->IsType("AnimationKey")) {
            ReadKeys(*child.object);
        }
    }
}

void CAnimation::ReadKeys(const xfile::DataObject& key) {
    xfile::DataReader reader = key.Reader();
    uint32_t type = 0;
    uint32_t count = 0;
    if (!reader.ReadU32(&type) || !reader.ReadU32(&count)) return;
    // Keys are taken while the data last: a short block keeps the keys it holds in full.
    switch (type) {
    case kRotation: {
        std::vector<QuaternionKey> keys;
        float v[4];
        for (uint32_t i = 0; i < count; ++i) {
            QuaternionKey k;
            if (!ReadKey(reader, &k.time, v, 4)) break;
            k.w = v[0];
            k.x = v[1];
            k.y = v[2];
            k.z = v[3];
            keys.push_back(k);
        }
        rotationKeys = std::move(keys);
        rotationKeyCount = static_cast<uint32_t>(rotationKeys.size());
        break;
    }
    case kScale:
    case kPosition: {
        std::vector<VectorKey> keys;
        float v[3];
        for (uint32_t i = 0; i < count; ++i) {
            VectorKey k;
            if (!ReadKey(reader, &k.time, v, 3)) break;
            k.x = v[0];
            k.y = v[1];
            k.z = v[2];
            keys.push_back(k);
        }
        if (type == kScale) {
            scaleKeys = std::move(keys);
            scaleKeyCount = static_cast<uint32_t>(scaleKeys.size());
        } else {
            positionKeys = std::move(keys);
            positionKeyCount = static_cast<uint32_t>(positionKeys.size());
        }
        break;
    }
    case kMatrix: {
        std::vector<MatrixKeyValue> keys;
        for (uint32_t i = 0; i < count; ++i) {
            MatrixKeyValue k;
            if (!ReadKey(reader, &k.time, &k.matrix.m[0][0], 16)) break;
            keys.push_back(k);
        }
        matrixKeys = std::move(keys);
        matrixKeyCount = static_cast<uint32_t>(matrixKeys.size());
        break;
    }
    default:
        break;
    }
}

gfx::Matrix CAnimation::MatrixKey(float t) const {
    if (matrixKeys.empty()) return gfx::Matrix{};
    const KeySpan s = SampleKeys(matrixKeys, t);
    return (s.sameTime || s.f <= 0.5f) ? matrixKeys[s.p].matrix : matrixKeys[s.n].matrix;
}

gfx::Matrix CAnimation::ScaleKey(float t) const {
    gfx::Matrix m;
    if (scaleKeys.empty()) return m;
    const VectorKey v = Interpolate(scaleKeys, SampleKeys(scaleKeys, t));
    gfx::MatrixScaling(&m, v.x, v.y, v.z);
    return m;
}

gfx::Matrix CAnimation::PositionKey(float t) const {
    gfx::Matrix m;
    if (positionKeys.empty()) return m;
    const VectorKey v = Interpolate(positionKeys, SampleKeys(positionKeys, t));
    gfx::MatrixTranslation(&m, v.x, v.y, v.z);
    return m;
}

gfx::Matrix CAnimation::RotationKey(float t) const {
    gfx::Matrix m;
    if (rotationKeys.empty()) return m;
    const KeySpan s = SampleKeys(rotationKeys, t);
    const QuaternionKey& a = rotationKeys[s.p];
    const QuaternionKey& b = rotationKeys[s.n];
    // The file's quaternions turn the other way round: the vector parts are negated.
    const gfx::Quaternion qa{-a.x, -a.y, -a.z, a.w};
    const gfx::Quaternion qb{-b.x, -b.y, -b.z, b.w};
    gfx::Quaternion q;
    gfx::QuaternionSlerp(&q, &qa, &qb, s.f);
    gfx::MatrixRotationQuaternion(&m, &q);
    return m;
}
