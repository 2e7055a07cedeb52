/*
 * Decodes an animation key object into a key type and a list of timed value arrays, checking each
 * count against the bytes left before allocating for it.
 */
#include "platform/xfile/AnimationData.h"

#include <string>

namespace xfile {

bool ReadAnimationKey(const DataObject& object, AnimationKeyData* out, Error* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = Error{object.Offset(), "'" + object.TypeName() + "' object: " + message};
        return false;
    };
    DataReader r = object.Reader();
    // Filled apart from *out, which keeps its old contents when reading fails.
    AnimationKeyData result;
    uint32_t count = 0;
    if (!r.ReadU32(&result.keyType) || !r.ReadU32(&count)) return fail("missing the key type or count");
    // Each key holds at least its time and its value count.
    if (count > r.Remaining() / 8) return fail("the key count runs past the data");
    // The check above bounds this allocation: 80 bytes left allow at most 10 keys.
    result.keys.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        AnimationKeyData::Key& key = result.keys[i];
        uint32_t values = 0;
        if (!r.ReadU32(&key.time) || !r.ReadU32(&values) || values > r.Remaining() / 4) {
            return fail("key " + std::to_string(i) + " is truncated");
        }
        key.values.resize(values);
        r.ReadFloats(key.values.data(), values);
    }
    *out = std::move(result);
    return true;
}

}  // namespace xfile
