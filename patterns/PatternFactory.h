#pragma once

// The pattern of a formation, by its id (its index in the formation list).

#include <cstdint>
#include <memory>

#include "patterns/Pattern.h"

// A new pattern, or nullptr for an id that has none (outside the table of FormationPatterns.h).
std::unique_ptr<CPattern> CreatePattern(int32_t id);
