/*
 * Reads one animation track from an x-file object and samples it at a given time. Load ties the
 * track to frames by name and hands each key block to ReadKeys, which fills the vector of that
 * kind. The sampling methods let SampleKeys choose two neighbouring keys and a factor: scale and
 * position are blended linearly, rotation by slerp, and matrices are picked, not blended. Keys
 * stay in file order, and SampleKeys stops at the first key not before the time, so it relies on
 * rising times.
 */
#include "scene/Animation.h"

#include <algorithm>

#include "platform/graphics/MathUtil.h"
#include "platform/xfile/AnimationData.h"
#include "platform/xfile/XFile.h"
#include "scene/AnimFrame.h"
#include "text/CopyBounded.h"

namespace {

// These values are compared with the key type read from the file, so they cannot be renumbered. A
// block of another type is ignored.
enum KeyType : uint32_t { kRotation = 0, kScale = 1, kPosition = 2, kMatrix = 4 };

VectorKey Interpolate(const std::vector<VectorKey>& keys, const KeySpan& s) {
    const VectorKey& a = keys[s.p];
    const VectorKey& b = keys[s.n];
    // With x going from 2 to 6 and a factor of 0.25 the result is 3. The time of the result is
    // unused and left 0.
    return {0, a.x + (b.x - a.x) * s.f, a.y + (b.y - a.y) * s.f, a.z + (b.z - a.z) * s.f};
}

// The matrix that `build` makes from the keys interpolated at time t; the default matrix when
// there are no keys.
template <class Build>
gfx::Matrix VectorKeyMatrix(const std::vector<VectorKey>& keys, float t, Build build) {
    gfx::Matrix m;
    if (keys.empty()) return m;
    // For keys at 0, 10 and 20, time 25 wraps to 5 and gives keys 0 and 1 with factor 0.5. Time 20
    // wraps to 0 and so gives the first key, not the last.
    const VectorKey v = Interpolate(keys, SampleKeys(keys, t));
    build(&m, v.x, v.y, v.z);
    return m;
}

}  // namespace

void CAnimation::Load(const xfile::DataObject& data, TRefList<CAnimFrame>& frames) {
    for (const xfile::Child& child : data.Children()) {
        if (child.object == nullptr) continue;
        if (child.isReference) {
            if (!child.object->IsType("Frame")) continue;
            CopyBounded(frameName, child.object->Name().c_str(), sizeof(frameName));
            // Binds only frames that are in the list at this moment.
            for (CAnimFrame* frame : frames) {
                if (frame->NameEquals(frameName)) frame->SetAnimation(this);
            }
        } else if (child.object->IsType("AnimationKey")) {
            ReadKeys(*child.object);
        }
    }
}

void CAnimation::ReadKeys(const xfile::DataObject& key) {
    xfile::AnimationKeyData block;
    // A block that cannot be read leaves the keys read earlier in place.
    if (!xfile::ReadAnimationKey(key, &block, nullptr)) return;
    // Every key of a kind holds that kind's number of values; the keys are taken up to the
    // first one that holds fewer.
    const auto taken = [&block](std::size_t valueCount) {
        // Rotation keys holding 4, 4, 3 and 4 values give 2. This bound is what makes the fixed
        // indices into the values below valid.
        std::size_t n = 0;
        while (n < block.keys.size() && block.keys[n].values.size() >= valueCount) ++n;
        return n;
    };
    switch (block.keyType) {
        case kRotation: {
            rotationKeys.assign(taken(4), {});
            for (std::size_t i = 0; i < rotationKeys.size(); ++i) {
                const std::vector<float>& v = block.keys[i].values;
                rotationKeys[i] = {block.keys[i].time, v[1], v[2], v[3], v[0]};  // the file gives w first
            }
            rotationKeyCount = static_cast<uint32_t>(rotationKeys.size());
            break;
        }
        case kScale:
        case kPosition: {
            std::vector<VectorKey>& keys = block.keyType == kScale ? scaleKeys : positionKeys;
            keys.assign(taken(3), {});
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const std::vector<float>& v = block.keys[i].values;
                keys[i] = {block.keys[i].time, v[0], v[1], v[2]};
            }
            (block.keyType == kScale ? scaleKeyCount : positionKeyCount) = static_cast<uint32_t>(keys.size());
            break;
        }
        case kMatrix: {
            matrixKeys.assign(taken(16), {});
            for (std::size_t i = 0; i < matrixKeys.size(); ++i) {
                matrixKeys[i].time = block.keys[i].time;
                std::copy_n(block.keys[i].values.begin(), 16, &matrixKeys[i].matrix.m[0][0]);
            }
            matrixKeyCount = static_cast<uint32_t>(matrixKeys.size());
            break;
        }
        default: break;
    }
}

gfx::Matrix CAnimation::MatrixKey(float t) const {
    if (matrixKeys.empty()) return gfx::Matrix{};
    const KeySpan s = SampleKeys(matrixKeys, t);
    // The nearer key wins, and the earlier one on a tie: between keys at 0 and 100, time 50 gives
    // the first and 51 the second.
    return (s.sameTime || s.f <= 0.5f) ? matrixKeys[s.p].matrix : matrixKeys[s.n].matrix;
}

gfx::Matrix CAnimation::ScaleKey(float t) const { return VectorKeyMatrix(scaleKeys, t, gfx::MatrixScaling); }

gfx::Matrix CAnimation::PositionKey(float t) const { return VectorKeyMatrix(positionKeys, t, gfx::MatrixTranslation); }

gfx::Matrix CAnimation::RotationKey(float t) const {
    gfx::Matrix m;
    // SampleKeys returns index 0 even for an empty vector, so the empty case has to leave before
    // the keys are indexed.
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
