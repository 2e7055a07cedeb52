// The factory's id table: a pattern for every formation id from 0 to 32, and none outside.

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>

#include "patterns/PatternFactory.h"
#include "scene/EntityGroup.h"

namespace {

TEST(PatternFactoryTest, EveryIdOfTheTableMakesAPattern) {
    for (int32_t id = 0; id <= 32; ++id) EXPECT_NE(std::unique_ptr<CPattern>(CreatePattern(id)), nullptr) << "id " << id;
}

TEST(PatternFactoryTest, IdsOutsideTheTableMakeNone) {
    for (int32_t id : {-1, -5, 33, 34, 100, INT32_MIN, INT32_MAX}) EXPECT_EQ(CreatePattern(id), nullptr) << id;
}

TEST(PatternFactoryTest, EachCallMakesANewObject) {
    std::unique_ptr<CPattern> a(CreatePattern(0)), b(CreatePattern(25));
    EXPECT_NE(a.get(), b.get());
    const CPattern &first = *a, &second = *b;
    EXPECT_EQ(std::type_index(typeid(first)), std::type_index(typeid(second)));
}

}  // namespace
