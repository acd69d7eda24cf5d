/*
 * Checks how JSON food and equipment catalogues become models, and how bad input is reported.
 * LoadFoods and LoadEquips read foods.json or equips.json through an engine::Resources and fill a
 * collection, while ParseFoods and ParseEquips take the text directly and fill a vector. An empty
 * error message stands for success, so the good cases compare it with "" and the bad ones search
 * it for expected fragments. The real catalogues come from DataDir(), and broken ones are written
 * to a temporary data directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/Random.h"
#include "engine/Resources.h"
#include "game/framework/CatalogueLoader.h"
#include "tests/support/TestData.h"

using namespace game;
namespace fs = std::filesystem;

using testsupport::DataDir;

namespace {

using TempData = testsupport::TempDataDir;

}  // namespace

TEST(CatalogueLoader, RealFoodCatalogueLoadsAndIndexes) {
    const engine::Resources resources(DataDir());
    FoodCollection foods;
    // Comparing the message, not just a success flag, makes a failure print the loader's own
    // explanation.
    ASSERT_EQ(CatalogueLoader::LoadFoods(resources, foods).error().message, "");
    // This has to be an ASSERT: front() further down is undefined on an empty array.
    ASSERT_GE(foods.Array().size(), 12u);
    EXPECT_TRUE(foods.Init());
    for (const FoodModel& f : foods.Array()) {
        EXPECT_FALSE(f.emoji.empty()) << f.id;
        EXPECT_GT(f.bodySize, 0.0f) << f.id;
        // Loading and Init() fill in plain data only, so the pointer is still null here.
        EXPECT_EQ(f.food, nullptr);
    }
    // The apple comes first so the first stage starts with the most recognisable food.
    const FoodModel& apple = foods.Array().front();
    EXPECT_EQ(apple.emoji, "🍎");
    // Reordering the catalogue or recolouring its first entry means updating these values; the
    // last component is alpha, here fully opaque.
    EXPECT_EQ(apple.tint, (FoodModel::Tint{0xE8, 0x40, 0x3A, 0xFF}));
}

TEST(CatalogueLoader, RealEquipmentCatalogueFillsEverySlot) {
    const engine::Resources resources(DataDir());
    EquipCollection equips;
    ASSERT_EQ(CatalogueLoader::LoadEquips(resources, equips).error().message, "");
    EXPECT_TRUE(equips.Init());
    // operator[] starts a missing slot at 0, so the increment below needs no setup, and a slot
    // with no entries fails its minimum check as 0.
    std::map<EquipType, int> perSlot;
    std::set<std::string> emojis;
    for (const EquipModel& e : equips.Array()) {
        ++perSlot[e.equipType];
        // insert() returns false in second when the emoji is already in the set. The set spans all
        // slots, so a hat and a scarf sharing one emoji also fail.
        EXPECT_TRUE(emojis.insert(e.emoji).second) << "emoji reused by " << e.id;
        EXPECT_EQ(e.image, nullptr);
    }
    EXPECT_GE(perSlot[EquipType::Eyewear], 6);
    EXPECT_GE(perSlot[EquipType::Headwear], 6);
    EXPECT_GE(perSlot[EquipType::Neckwear], 6);
}

// The first id is 2^53 + 1, which a double cannot hold: reading it through one would give
// 9007199254740992. The second entry covers a negative id, a body_size written as an integer and a
// tint without alpha.
TEST(CatalogueLoader, ReadsEveryFieldOfAnEntry) {
    std::vector<FoodModel> foods;
    ASSERT_EQ(
        CatalogueLoader::ParseFoods(
            R"({"foods": [{"id": 9007199254740993, "emoji": "🍩", "tint": "#10a0Ff80", "body_size": 1.25},
                                {"id": -4, "emoji": "🍪", "tint": "#000000", "body_size": 2}]})",
            "f.json", foods)
            .error()
            .message,
        "");
    ASSERT_EQ(foods.size(), 2u);
    EXPECT_EQ(foods[0].id, 9007199254740993LL);
    EXPECT_EQ(foods[0].emoji, "🍩");
    // Hex digits may mix upper and lower case: "#10a0Ff80" splits into 10, a0, Ff and 80, the last
    // pair being alpha.
    EXPECT_EQ(foods[0].tint, (FoodModel::Tint{0x10, 0xA0, 0xFF, 0x80}));
    EXPECT_FLOAT_EQ(foods[0].bodySize, 1.25f);
    EXPECT_EQ(foods[1].id, -4);
    // Six digits leave alpha out, and it then defaults to 255.
    EXPECT_EQ(foods[1].tint, (FoodModel::Tint{0, 0, 0, 255}));

    std::vector<EquipModel> equips;
    ASSERT_EQ(CatalogueLoader::ParseEquips(R"({"equips": [{"id": 1, "emoji": "👓", "slot": "eyewear"},
                                                         {"id": 2, "emoji": "🎩", "slot": "headwear"},
                                                         {"id": 3, "emoji": "🧣", "slot": "neckwear"}]})",
                                           "e.json", equips)
                  .error()
                  .message,
              "");
    ASSERT_EQ(equips.size(), 3u);
    EXPECT_EQ(equips[0].equipType, EquipType::Eyewear);
    EXPECT_EQ(equips[1].equipType, EquipType::Headwear);
    EXPECT_EQ(equips[2].equipType, EquipType::Neckwear);
    EXPECT_EQ(equips[2].emoji, "🧣");
}

// One broken catalogue: text is the whole file content, and problem is matched as a substring, so
// it may stop before the end of the message.
struct BadFile {
    const char* text;
    const char* problem;  // a fragment the message must contain
};

TEST(CatalogueLoader, BadFoodFilesGiveOneMessageAndLeaveTheCollectionAlone) {
    // Entries that test a field keep their other fields valid, so the message can only come from
    // the broken one. 18446744073709551615 is 2^64 - 1, a whole number that still does not fit a
    // signed 64-bit id. For a repeated id, the later entry is blamed.
    const BadFile cases[] = {
        {R"({"foods": [ {"id": 1, )", "is not valid JSON"},
        {R"([1, 2])", "must hold a JSON object"},
        {R"({"food": []})", "must have a \"foods\" list"},
        {R"({"foods": {}})", "must have a \"foods\" list"},
        {R"({"foods": []})", "\"foods\" list is empty"},
        {R"({"foods": [3]})", "foods[0] must be an object"},
        {R"({"foods": [{"emoji": "a", "tint": "#FFFFFF", "body_size": 1}]})", "foods[0].id is missing"},
        {R"({"foods": [{"id": "1", "emoji": "a", "tint": "#FFFFFF", "body_size": 1}]})",
         "foods[0].id must be a whole number"},
        {R"({"foods": [{"id": 1.5, "emoji": "a", "tint": "#FFFFFF", "body_size": 1}]})",
         "foods[0].id must be a whole number"},
        {R"({"foods": [{"id": 18446744073709551615, "emoji": "a", "tint": "#FFFFFF", "body_size": 1}]})",
         "foods[0].id must be a whole number"},
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#FFFFFF", "body_size": 1},
                       {"id": 1, "emoji": "b", "tint": "#FFFFFF", "body_size": 1}]})",
         "foods[1].id repeats id 1"},
        {R"({"foods": [{"id": 1, "emoji": "", "tint": "#FFFFFF", "body_size": 1}]})",
         "foods[0].emoji must be a non-empty text"},
        {R"({"foods": [{"id": 1, "emoji": 5, "tint": "#FFFFFF", "body_size": 1}]})",
         "foods[0].emoji must be a non-empty text"},
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#FFFFF", "body_size": 1}]})",
         "foods[0].tint must be"},
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#GGFFFF", "body_size": 1}]})",
         "foods[0].tint must be"},
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": [255, 0, 0], "body_size": 1}]})",
         "foods[0].tint must be"},
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#FFFFFF", "body_size": -0.5}]})",
         "foods[0].body_size must be a positive number up to 100 (got -0.5)"},
        // Found by the data fuzzer: beyond a float's range the size became infinite.
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#FFFFFF", "body_size": 1e200}]})",
         "foods[0].body_size must be a positive number up to 100"},
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#FFFFFF", "body_size": 0}]})",
         "foods[0].body_size must be a positive"},
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#FFFFFF", "body_size": "1"}]})",
         "foods[0].body_size must be a positive"},
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#FFFFFF"}]})", "foods[0].body_size is missing"},
        // Too big for a double: nlohmann throws out_of_range here, not parse_error.
        {R"({"foods": [{"id": 1, "emoji": "a", "tint": "#FFFFFF", "body_size": 1e400}]})",
         "is not valid JSON"},
    };
    // The cases share this directory, so each Write has to replace the foods.json of the round
    // before.
    TempData data;
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text);
        data.Write("foods.json", c.text);
        FoodModel kept;
        kept.id = 42;
        // Starting with id 42 exposes a loader that clears or fills the collection before
        // validation ends. In the repeated id case foods[0] is valid, so adding entries one by one
        // would leave it behind.
        FoodCollection foods({kept});
        const std::string error = CatalogueLoader::LoadFoods(data.resources(), foods).error().message;
        // If a bad file were accepted, the message would be empty and both searches would fail.
        EXPECT_NE(error.find("foods.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        ASSERT_EQ(foods.Array().size(), 1u);
        EXPECT_EQ(foods.Array()[0].id, 42);
    }
}

TEST(CatalogueLoader, BadEquipmentFilesGiveOneMessage) {
    // Slot names are case-sensitive, so "Eyewear" is refused. The weight field shows that a number
    // outside a double's range, about 1.8e308, spoils the whole file even in a field that other
    // entries do not have.
    const BadFile cases[] = {
        {R"({"equips": []})", "\"equips\" list is empty"},
        {R"({"equips": [{"id": 1, "emoji": "a", "slot": "footwear"}]})",
         R"(equips[0].slot must be "eyewear", "headwear" or "neckwear" (got "footwear"))"},
        {R"({"equips": [{"id": 1, "emoji": "a", "slot": 0}]})", "equips[0].slot must be"},
        {R"({"equips": [{"id": 1, "emoji": "a", "slot": "Eyewear"}]})", "equips[0].slot must be"},
        {R"({"equips": [{"id": 1, "emoji": "a"}]})", "equips[0].slot is missing"},
        {R"({"equips": [{"id": 7, "emoji": "a", "slot": "eyewear"}, {"id": 7, "emoji": "b", "slot": "eyewear"}]})",
         "equips[1].id repeats id 7"},
        {"", "is not valid JSON"},
        {R"({"equips": [{"id": 1, "emoji": "a", "slot": "eyewear", "weight": -2e308}]})",
         "is not valid JSON"},
    };
    TempData data;
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text);
        data.Write("equips.json", c.text);
        EquipCollection equips;
        const std::string error = CatalogueLoader::LoadEquips(data.resources(), equips).error().message;
        EXPECT_NE(error.find("equips.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // The collection started empty, so an entry here would mean a partial load.
        EXPECT_TRUE(equips.Array().empty());
    }
}

TEST(CatalogueLoader, MissingFileIsNamed) {
    TempData data;
    FoodCollection foods;
    // Nothing was written to the directory first, so opening the file fails before any parsing.
    const std::string error = CatalogueLoader::LoadFoods(data.resources(), foods).error().message;
    EXPECT_NE(error.find("foods.json"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}
