#pragma once

// The keys of an AnimationKey data object: the key type (0 rotation, 1 scale, 2 position,
// 4 matrix in the files this game reads) and, per key, its time and its values as the file
// gives them.

#include <cstdint>
#include <vector>

#include "platform/xfile/XFile.h"

namespace xfile {

struct AnimationKeyData {
    struct Key {
        uint32_t time = 0;
        std::vector<float> values;
    };
    uint32_t keyType = 0;
    std::vector<Key> keys;
};

// False (with the reason) when the object's data are not a key type, a key count and that many
// timed keys.
bool ReadAnimationKey(const DataObject& object, AnimationKeyData* out, Error* error);

}  // namespace xfile
