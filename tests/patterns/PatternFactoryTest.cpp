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
    std::unique_ptr<CPattern> a(CreatePattern(0)), b(CreatePattern(25));
    EXPECT_NE(a.get(), b.get());
    const CPattern &first = *a, &second = *b;
    EXPECT_EQ(std::type_index(typeid(first)), std::type_index(typeid(second)));
}

}  // namespace
