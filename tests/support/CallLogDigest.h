/*
 * Folds recorded calls one at a time into a running FNV-1a hash. Add hashes which kind of call it
 * is, then Fields picks the branch for that type at compile time and passes its members on in a
 * fixed order. Values end up in Bytes, which alone changes the hash, while pointers first go
 * through the table of creation numbers. Hash and table both carry over from call to call, so one
 * object must be given a run from its first creation onwards, in order.
 */
#pragma once

// A 64-bit digest of a recording device's calls, for comparing whole runs: every field of every
// call in order, with resources named by the order in which they were created (addresses
// differ from run to run), so two runs that make the same calls give the same digest.

#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <type_traits>
#include <variant>

#include "platform/graphics/RecordingDevice.h"

namespace testsupport {

class CallLogDigest {
public:
    void Add(const gfx::DeviceCall& c) {
        // The variant index goes in first, so calls without fields still count and two kinds with
        // equal fields differ. Reordering the variant's alternatives therefore changes every
        // digest that depends on the moved ones.
        Bytes(static_cast<uint32_t>(c.index()));
        std::visit([this](const auto& call) { Fields(call); }, c);
    }
    // Nothing is finalised here, so it can be read between calls to compare prefixes of two runs.
    uint64_t Value() const { return hash_; }

private:
    template <class T>
    void Bytes(const T& value) {
        // Padding bytes have unspecified values and would make equal calls hash differently, so
        // types with padding are rejected. Floating-point types fail this check too and must go
        // through Float.
        static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // Width matters as well as value: a zero byte still multiplies the hash, so a 32-bit 1 and
        // an 8-bit 1 give different results.
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001B3ull;
    }
    // Compares bit patterns, not numbers: 0.0f and -0.0f hash differently, and a NaN matches one
    // with the same bits.
    void Float(float f) { Bytes(std::bit_cast<uint32_t>(f)); }
    // The count n is not hashed; callers with a varying length must add it themselves.
    void Floats(const float* f, size_t n) {
        for (size_t i = 0; i < n; ++i) Float(f[i]);
    }
    void Of(const gfx::Matrix& m) { Floats(&m.m[0][0], 16); }
    // Reads four floats starting at r, so the colour's members must stay contiguous floats; the
    // same holds for x in the light's vectors.
    void Of(const gfx::ColorValue& c) { Floats(&c.r, 4); }
    void Of(const gfx::Material& m) {
        for (const gfx::ColorValue* c : {&m.diffuse, &m.ambient, &m.specular, &m.emissive}) Of(*c);
        Float(m.power);
    }
    void Of(const gfx::Light& l) {
        Bytes(static_cast<uint32_t>(l.type));
        for (const gfx::ColorValue* c : {&l.diffuse, &l.specular, &l.ambient}) Of(*c);
        Floats(&l.position.x, 3);
        Floats(&l.direction.x, 3);
        Float(l.range);
        Float(l.falloff);
    }
    // A resource's creation number; 0 for none, ~0 for one this log never saw created.
    void Resource(const void* p) { Bytes(p == nullptr ? 0u : (ids_.count(p) ? ids_[p] : ~0u)); }
    // Textures, vertex buffers and index buffers share one numbering. A null result takes no
    // number: success, failure, success hashes 1, 0, 2. An address reused after a release gets a
    // new number, replacing the old one.
    void Created(const void* p) {
        if (p != nullptr) ids_[p] = ++lastId_;
        Resource(p);
    }
    void Of(const gfx::call::DrawState& s) {
        Of(s.world);
        Of(s.material);
        Resource(s.texture0);
        Bytes(s.vertexShader);
        Resource(s.stream0);
        Resource(s.indices);
        Bytes(s.alphaBlendEnable);
        Bytes(s.zEnable);
        Bytes(s.lighting);
    }

    // A new call type that has fields needs its own branch here, otherwise only its variant index
    // reaches the digest.
    template <class T>
    void Fields(const T& call) {
        namespace c = gfx::call;
        if constexpr (std::is_same_v<T, c::Clear>) {
            Bytes(call.color);
            Float(call.z);
            Bytes(call.stencil);
        } else if constexpr (std::is_same_v<T, c::BeginScene> || std::is_same_v<T, c::Present> ||
                             std::is_same_v<T, c::TestCooperativeLevel> || std::is_same_v<T, c::Reset>) {
            Bytes(call.result);
        } else if constexpr (std::is_same_v<T, c::SetRenderState>) {
            Bytes(call.state);
            Bytes(call.value);
        } else if constexpr (std::is_same_v<T, c::GetRenderState>) {
            Bytes(call.state);
        } else if constexpr (std::is_same_v<T, c::SetTextureStageState>) {
            Bytes(call.stage);
            Bytes(call.state);
            Bytes(call.value);
        } else if constexpr (std::is_same_v<T, c::GetTextureStageState>) {
            Bytes(call.stage);
            Bytes(call.state);
        } else if constexpr (std::is_same_v<T, c::SetTransform>) {
            Bytes(call.type);
            Of(call.matrix);
        } else if constexpr (std::is_same_v<T, c::GetTransform>) {
            Bytes(call.type);
        } else if constexpr (std::is_same_v<T, c::SetLight>) {
            Bytes(call.index);
            Of(call.light);
        } else if constexpr (std::is_same_v<T, c::LightEnable>) {
            Bytes(call.index);
            Bytes(call.enable);
        } else if constexpr (std::is_same_v<T, c::SetMaterial>) {
            Of(call.material);
        } else if constexpr (std::is_same_v<T, c::SetTexture>) {
            Bytes(call.stage);
            Resource(call.texture);
        } else if constexpr (std::is_same_v<T, c::EndStateBlock> || std::is_same_v<T, c::ApplyStateBlock> ||
                             std::is_same_v<T, c::CaptureStateBlock> || std::is_same_v<T, c::DeleteStateBlock> ||
                             std::is_same_v<T, c::DeleteVertexShader>) {
            // Handles are hashed as raw values, unlike resource pointers, so they match only when
            // both runs were given the same numbers.
            Bytes(call.handle);
        } else if constexpr (std::is_same_v<T, c::CreateTexture>) {
            for (uint32_t v : {call.width, call.height, call.levels, call.usage}) Bytes(v);
            Bytes(call.format);
            Bytes(call.pool);
            Bytes(call.result);
            Created(call.texture);
        } else if constexpr (std::is_same_v<T, c::CreateVertexBuffer>) {
            for (uint32_t v : {call.length, call.usage, call.fvf}) Bytes(v);
            Bytes(call.pool);
            Bytes(call.result);
            Created(call.buffer);
        } else if constexpr (std::is_same_v<T, c::CreateIndexBuffer>) {
            for (uint32_t v : {call.length, call.usage}) Bytes(v);
            Bytes(call.format);
            Bytes(call.pool);
            Bytes(call.result);
            Created(call.buffer);
        } else if constexpr (std::is_same_v<T, c::CreateVertexShader>) {
            Bytes(call.handle);
            Bytes(call.usage);
            Bytes(call.result);
        } else if constexpr (std::is_same_v<T, c::SetVertexShader>) {
            Bytes(call.fvfOrHandle);
        } else if constexpr (std::is_same_v<T, c::SetVertexShaderConstant>) {
            Bytes(call.reg);
            Bytes(call.count);
            // The length comes from the stored data, not from count, so the loop stays within the
            // vector whatever count says.
            Floats(call.data.data(), call.data.size());
        } else if constexpr (std::is_same_v<T, c::SetStreamSource>) {
            Bytes(call.stream);
            Resource(call.buffer);
            Bytes(call.stride);
        } else if constexpr (std::is_same_v<T, c::SetIndices>) {
            Resource(call.buffer);
            Bytes(call.baseVertexIndex);
        } else if constexpr (std::is_same_v<T, c::DrawPrimitive>) {
            Bytes(call.type);
            Bytes(call.startVertex);
            Bytes(call.primitiveCount);
            Of(call.state);
            Bytes(call.result);
        } else if constexpr (std::is_same_v<T, c::DrawIndexedPrimitive>) {
            Bytes(call.type);
            for (uint32_t v : {call.minIndex, call.numVertices, call.startIndex, call.primitiveCount}) Bytes(v);
            Of(call.state);
            Bytes(call.result);
        }
        // The other calls carry no fields.
    }

    uint64_t hash_ = 0xCBF29CE484222325ull;
    // Addresses serve only as keys and are never dereferenced, so entries may outlive their
    // resources.
    std::map<const void*, uint32_t> ids_;
    // Incremented before use, so the first resource gets 1 and 0 stays free for null.
    uint32_t lastId_ = 0;
};

}  // namespace testsupport
