// The factory's id table: a pattern for every id of the table, and none outside.

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>

#include "patterns/FormationPatterns.h"
#include "patterns/PatternFactory.h"
#include "scene/EntityGroup.h"

namespace {

TEST(PatternFactoryTest, EveryIdOfTheTableMakesAPattern) {
    const auto ids = static_cast<int32_t>(formation_patterns::kById.size());
    for (int32_t id = 0; id < ids; ++id) EXPECT_NE(CreatePattern(id), nullptr) << "id " << id;
}

TEST(PatternFactoryTest, IdsOutsideTheTableMakeNone) {
    const auto ids = static_cast<int32_t>(formation_patterns::kById.size());
    for (int32_t id : {-1, -5, ids, ids + 1, 100, INT32_MIN, INT32_MAX}) EXPECT_EQ(CreatePattern(id), nullptr) << id;
}

TEST(PatternFactoryTest, EachCallMakesANewObject) {
    // The first two ids of the table served by the same class.
    using formation_patterns::kById;
    int32_t idA = -1, idB = -1;
    for (size_t i = 0; i < kById.size() && idB < 0; ++i) {
        for (size_t j = i + 1; j < kById.size() && idB < 0; ++j) {
            if (kById[i] == kById[j]) {
                idA = static_cast<int32_t>(i);
                idB = static_cast<int32_t>(j);
            }
        }
    }
    ASSERT_GE(idB, 0) << "no class serves two ids";
    std::unique_ptr<CPattern> a(CreatePattern(idA)), b(CreatePattern(idB));
    EXPECT_NE(a.get(), b.get());
    const CPattern &first = *a, &second = *b;
    EXPECT_EQ(std::type_index(typeid(first)), std::type_index(typeid(second)));
}

}  // namespace
