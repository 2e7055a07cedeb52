#pragma once

// The pattern of a formation, by its id (its index in the formation list).

#include <cstdint>

#include "patterns/Pattern.h"

// A new pattern owned by the caller, or nullptr for an id that has none.
CPattern* CreatePattern(int32_t id);
