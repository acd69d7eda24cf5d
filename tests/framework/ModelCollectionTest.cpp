/*
 * Pins down how a model collection keeps its catalogue array and its id index apart, using foods
 * and then equipment. The array is there from construction, while Get answers from an index that
 * Init builds. The isInit flag is a third piece of state that can change without the other two.
 * The tests move a collection through Init, ResetState, InitCollection and SetArray and check
 * which of the three each call touches.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/framework/EquipCollection.h"
#include "game/framework/FoodCollection.h"
#include "tests/support/LogCapture.h"

using namespace game;

namespace {

FoodModel Food(std::int64_t id, std::string emoji = "🍎") {
    FoodModel f;
    f.id = id;
    f.emoji = std::move(emoji);
    return f;
}

// Reads the ids in array order, so a comparison also catches a reordered catalogue.
std::vector<std::int64_t> Ids(const FoodCollection& c) {
    std::vector<std::int64_t> ids;
    for (const auto& f : c.Array())
        ids.push_back(f.id);
    return ids;
}

}  // namespace

TEST(ModelCollection, BeforeInitTheArrayIsThereButNothingIsFound) {
    testsupport::LogCapture log;
    FoodCollection foods({Food(7), Food(3)});
    EXPECT_FALSE(foods.isInit());
    // No index at all, which differs from the empty index that an empty catalogue gets from Init.
    EXPECT_FALSE(foods.collection.has_value());
    EXPECT_EQ(foods.Get(7), nullptr);
    EXPECT_EQ(Ids(foods), (std::vector<std::int64_t>{7, 3}));
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST(ModelCollection, InitIndexesByIdAndKeepsCatalogueOrder) {
    testsupport::LogCapture log;
    FoodCollection foods({Food(7, "a"), Food(3, "b"), Food(9, "c")});
    EXPECT_TRUE(foods.Init());
    EXPECT_TRUE(foods.isInit());
    ASSERT_NE(foods.Get(3), nullptr);
    // Get points into the array itself rather than at a copy of the record.
    EXPECT_EQ(foods.Get(3), &foods.Array()[1]);
    EXPECT_EQ(foods.Get(3)->emoji, "b");
    EXPECT_EQ(foods.Get(4), nullptr);
    EXPECT_EQ(Ids(foods), (std::vector<std::int64_t>{7, 3, 9}));
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST(ModelCollection, EmptyCatalogueInitialisesAndFindsNothing) {
    FoodCollection foods;
    EXPECT_TRUE(foods.Init());
    EXPECT_TRUE(foods.isInit());
    ASSERT_TRUE(foods.collection.has_value());
    EXPECT_TRUE(foods.collection->empty());
    EXPECT_EQ(foods.Get(0), nullptr);
}

TEST(ModelCollection, DuplicateIdStopsIndexingAtTheDuplicate) {
    testsupport::LogCapture log;
    // Indexing takes 3 and 5, meets the second 3, logs it and stops, so 8 is never indexed
    // although it stays in the array. The flag is set even though Init returns false.
    FoodCollection foods({Food(3, "first"), Food(5), Food(3, "second"), Food(8)});
    EXPECT_FALSE(foods.Init());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Duplicate id in model collection: 3"), 1) << log.Dump();
    EXPECT_TRUE(foods.isInit());
    EXPECT_EQ(foods.Array().size(), 4u);
    ASSERT_NE(foods.Get(3), nullptr);
    EXPECT_EQ(foods.Get(3)->emoji, "first");
    EXPECT_NE(foods.Get(5), nullptr);
    EXPECT_EQ(foods.Get(8), nullptr);
}

TEST(ModelCollection, ResetStateClearsOnlyTheFlag) {
    FoodCollection foods({Food(1), Food(2)});
    ASSERT_TRUE(foods.Init());
    foods.ResetState();
    EXPECT_FALSE(foods.isInit());
    // Get does not look at the flag, so lookups keep working after a reset.
    EXPECT_NE(foods.Get(2), nullptr);
    EXPECT_EQ(foods.Array().size(), 2u);
}

TEST(ModelCollection, ReinitKeepsRecordsInPlaceAndNewArrayReplacesIndex) {
    FoodCollection foods({Food(1), Food(2)});
    ASSERT_TRUE(foods.Init());
    const FoodModel* held = foods.Get(2);
    ASSERT_TRUE(foods.Init());
    // Callers may hold a record pointer across a repeated Init, because the records do not move.
    EXPECT_EQ(foods.Get(2), held);

    ASSERT_TRUE(foods.InitCollection({Food(10), Food(11)}));
    EXPECT_EQ(foods.Get(1), nullptr);
    ASSERT_NE(foods.Get(11), nullptr);
    EXPECT_EQ(Ids(foods), (std::vector<std::int64_t>{10, 11}));
}

TEST(ModelCollection, ReplacingTheEditTimeArrayDropsTheIndex) {
    FoodCollection foods({Food(1)});
    ASSERT_TRUE(foods.Init());
    foods.SetArray({Food(2)});
    EXPECT_EQ(foods.Get(1), nullptr);
    // The new record is not found either until Init builds an index for the new array.
    EXPECT_EQ(foods.Get(2), nullptr);
    ASSERT_TRUE(foods.Init());
    EXPECT_NE(foods.Get(2), nullptr);
}

TEST(ModelCollection, EquipmentIsLookedUpWithItsSlot) {
    EquipModel hat;
    hat.id = 201;
    hat.equipType = EquipType::Headwear;
    EquipModel scarf;
    scarf.id = 301;
    scarf.equipType = EquipType::Neckwear;
    EquipCollection equips({hat, scarf});
    ASSERT_TRUE(equips.Init());
    ASSERT_NE(equips.Get(301), nullptr);
    EXPECT_EQ(equips.Get(301)->equipType, EquipType::Neckwear);
    EXPECT_EQ(equips.Get(301)->image, nullptr);
    // The numeric values are fixed here, so reordering the enumerators fails this test.
    EXPECT_EQ(static_cast<int>(EquipType::Eyewear), 0);
    EXPECT_EQ(static_cast<int>(EquipType::Headwear), 1);
    EXPECT_EQ(static_cast<int>(EquipType::Neckwear), 2);
}
