/*
 * Looks up a formation's creator by id and returns the new pattern it makes.
 */
#include "patterns/PatternFactory.h"

#include "patterns/FormationPatterns.h"

std::unique_ptr<CPattern> CreatePattern(int32_t id) {
    using formation_patterns::kById;
    if (id < 0 || static_cast<size_t>(id) >= kById.size()) return nullptr;
    return kById[static_cast<size_t>(id)]();
}
