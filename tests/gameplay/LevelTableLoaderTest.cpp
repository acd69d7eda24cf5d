/*
 * Checks that the level table is read from JSON into a LevelCollection, and that bad input is
 * refused with a message and without touching the collection. Load takes the text from levels.json
 * in a data directory, while Parse is given it directly; both report success as an empty message.
 * They fill in the links and the loop, and Init must run afterwards to build the stage table. The
 * first test takes the real data through that whole path and on into building rounds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Random.h"
#include "engine/Resources.h"
#include "game/framework/CatalogueLoader.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/LevelTableLoader.h"
#include "tests/support/TestData.h"

using namespace game;
namespace fs = std::filesystem;

using testsupport::DataDir;

namespace {

using TempData = testsupport::TempDataDir;

}  // namespace

TEST(LevelTableLoader, RealDesignRampsUpAndLoopsForEver) {
    const engine::Resources resources(DataDir());
    LevelCollection levels;
    // Comparing the message with an empty text, instead of testing a flag, makes a failure print
    // what the loader found.
    ASSERT_EQ(LevelTableLoader::Load(resources, levels).error().message, "");
    FoodCollection foods;
    ASSERT_EQ(CatalogueLoader::LoadFoods(resources, foods).error().message, "");
    ASSERT_TRUE(foods.Init());
    levels.Init();

    // Noted before the stage loop below, which makes the table longer.
    const std::size_t linked = levels.levelSOs.size();
    // Enough linked stages must exist to reach the one that unlocks extreme mode before the loop
    // takes over.
    ASSERT_GE(linked, static_cast<std::size_t>(GameStateSO::EXTREME_MODE_UNLOCKED_STAGE));
    // Has to hold before going on, because the loop size is used as a divisor further down.
    ASSERT_FALSE(levels.levelSOInfinityLoop.empty());
    EXPECT_LE(levels.levelSOs.front()->foodTypeSize, 2);
    EXPECT_LE(levels.levelSOs.front()->comboSequenceSize, 3);
    // Starts at 1 because each stage is compared with the one before. Equal neighbours are
    // allowed, since one level may be linked to several stages.
    for (std::size_t s = 1; s < linked; ++s) {
        EXPECT_GE(levels.levelSOs[s]->comboSequenceSize, levels.levelSOs[s - 1]->comboSequenceSize) << s;
        EXPECT_GE(levels.levelSOs[s]->foodTypeSize, levels.levelSOs[s - 1]->foodTypeSize) << s;
    }
    // The steps above would also pass for a table that never changes, so the last level must be
    // strictly harder than the first in both sizes.
    EXPECT_GT(levels.levelSOs.back()->comboSequenceSize, levels.levelSOs.front()->comboSequenceSize);
    EXPECT_GT(levels.levelSOs.back()->foodTypeSize, levels.levelSOs.front()->foodTypeSize);
    // No level asks for more kinds than the catalogue has (the game would quietly cap it).
    for (const auto* table : {&levels.levelSOs, &levels.levelSOInfinityLoop})
        for (const auto& l : *table)
            EXPECT_LE(static_cast<std::size_t>(l->foodTypeSize), foods.Array().size()) << l->name;

    // Endless stages: build a few hundred and check each one has a full round.
    GameStateSO state(foods, levels);
    LevelManager manager(state, levels);
    const std::size_t loop = levels.levelSOInfinityLoop.size();
    engine::Random random(7);
    for (int s = 0; s < 300; ++s) {
        // The order matters: PrepareStage reads the stage and extends the table for it, and
        // InitStageData then draws from the level found there.
        state.currentStage = s;
        manager.PrepareStage();
        state.InitStageData(random);
        const LevelSO* level = levels.GetCurrentLevelSO(s);
        // The stage equal to `linked` is left out because it still gets the last linked level.
        // With 10 linked stages and a loop of 3, stage 11 would be loop entry 10 % 3 = 1. Pointers
        // are compared, so it must be the very same level object and not an equal one.
        if (static_cast<std::size_t>(s) > linked) {
            EXPECT_EQ(level, levels.levelSOInfinityLoop[(s - 1) % loop].get()) << "stage " << s;
        }
        // The sequence comes out empty when there are no foods to draw from, so its length shows
        // that the round is complete.
        EXPECT_EQ(state.foodSequence().size(), static_cast<std::size_t>(level->comboSequenceSize)) << s;
        EXPECT_LE(state.foodList().size(), foods.Array().size());
    }
}

TEST(LevelTableLoader, ReadsLinksCountsAndLoopByName) {
    LevelCollection levels;
    ASSERT_EQ(LevelTableLoader::Parse(R"({
        "levels": [{"name": "a", "combo_sequence_size": 3, "food_type_size": 2},
                   {"name": "b", "combo_sequence_size": 5, "food_type_size": 4}],
        "level_links": [{"level": "a", "number_of_levels_linked": 2},
                        {"level": "b", "number_of_levels_linked": 0},
                        {"level": "b", "number_of_levels_linked": 1}],
        "infinity_loop": ["b", "a", "b"]})",
                                      "levels.json", levels)
                  .error()
                  .message,
              "");
    // The link with a count of 0 is kept and file order is preserved. Leaving such links out of
    // the table is up to Init, not the loader.
    ASSERT_EQ(levels.levelSOLinks().size(), 3u);
    EXPECT_EQ(levels.levelSOLinks()[0].NumberOfLevelsLinked, 2);
    EXPECT_EQ(levels.levelSOLinks()[1].NumberOfLevelsLinked, 0);
    // The link names its level "b" by text, and the loader has replaced that name with the level
    // itself, so its sizes can be read through the link.
    EXPECT_EQ(levels.levelSOLinks()[2].levelSO->comboSequenceSize, 5);
    EXPECT_EQ(levels.levelSOLinks()[2].levelSO->foodTypeSize, 4);
    ASSERT_EQ(levels.levelSOInfinityLoop.size(), 3u);
    EXPECT_EQ(levels.levelSOInfinityLoop[0], levels.levelSOInfinityLoop[2]);  // one shared level
    EXPECT_EQ(levels.levelSOInfinityLoop[1]->name, "a");
    EXPECT_TRUE(levels.levelSOs.empty());  // built later by Init
}

TEST(LevelTableLoader, BadFilesGiveOneMessageAndLeaveTheCollectionAlone) {
    // `level` and `link` are valid pieces. Most cases combine them with one broken piece, so the
    // message can only come from that one.
    const std::string level = R"({"name": "a", "combo_sequence_size": 3, "food_type_size": 2})";
    const std::string link = R"({"level": "a", "number_of_levels_linked": 2})";
    // Pastes the pieces in unchecked, so a case can pass text such as 7 where an object belongs.
    // An empty piece gives an empty list.
    auto doc = [](const std::string& levels, const std::string& links, const std::string& loop) {
        return "{\"levels\": [" + levels + "], \"level_links\": [" + links + "], \"infinity_loop\": [" +
               loop + "]}";
    };
    // Each row pairs a document with a part of the expected message, which gives the place by list
    // and index, such as levels[1]. A repeated name is refused because links find levels by name.
    // The value 3000000000 is above the 32-bit limit of 2147483647 and is reported like 2.5, as
    // not a whole number. A link may have a count of 0, but links that add up to no stage at all
    // are an error.
    const struct {
        std::string text;
        const char* problem;
    } cases[] = {
        {"{\"levels\": [", "is not valid JSON"},
        {"\"levels\"", "must hold a JSON object"},
        {R"({"level_links": [], "infinity_loop": []})", "must have a \"levels\" list"},
        {doc("", link, "\"a\""), "\"levels\" list is empty"},
        {doc(level, "", "\"a\""), "\"level_links\" list is empty"},
        {doc(level, link, ""), "\"infinity_loop\" list is empty"},
        {doc("7", link, "\"a\""), "levels[0] must be an object"},
        {doc(level + "," + level, link, "\"a\""), "levels[1].name repeats level \"a\""},
        {doc(R"({"name": "", "combo_sequence_size": 3, "food_type_size": 2})", link, "\"a\""),
         "levels[0].name must be a non-empty text"},
        {doc(R"({"name": "a", "combo_sequence_size": 0, "food_type_size": 2})", link, "\"a\""),
         "levels[0].combo_sequence_size must be a whole number of at least 1 (got 0)"},
        {doc(R"({"name": "a", "combo_sequence_size": 3, "food_type_size": -1})", link, "\"a\""),
         "levels[0].food_type_size must be a whole number of at least 1 (got -1)"},
        {doc(R"({"name": "a", "combo_sequence_size": 3, "food_type_size": 2.5})", link, "\"a\""),
         "levels[0].food_type_size must be a whole number"},
        {doc(R"({"name": "a", "combo_sequence_size": 3, "food_type_size": 3000000000})", link, "\"a\""),
         "levels[0].food_type_size must be a whole number"},
        {doc(R"({"name": "a", "combo_sequence_size": 3})", link, "\"a\""),
         "levels[0].food_type_size is missing"},
        {doc(level, R"({"level": "b", "number_of_levels_linked": 2})", "\"a\""),
         "level_links[0].level names an unknown level \"b\""},
        {doc(level, R"({"level": "a", "number_of_levels_linked": -3})", "\"a\""),
         "level_links[0].number_of_levels_linked must be a whole number of at least 0 (got -3)"},
        {doc(level, R"({"level": "a", "number_of_levels_linked": 0})", "\"a\""), "link no stage"},
        {doc(level, link, "\"a\", \"z\""), "infinity_loop[1] names an unknown level \"z\""},
        {doc(level, link, "1"), "infinity_loop[0] must be a level name"},
        // Too big for a double: nlohmann throws out_of_range here, not parse_error.
        {doc(R"({"name": "a", "combo_sequence_size": 1e400, "food_type_size": 2})", link, "\"a\""),
         "is not valid JSON"},
    };
    // One directory serves all the cases; each writes its own levels.json before loading.
    TempData data;
    for (const auto& c : cases) {
        // Adds the document to any failure inside the loop, since several rows expect the same
        // words.
        SCOPED_TRACE(c.text);
        data.Write("levels.json", c.text);
        LevelCollection levels;
        // The collection is filled before the load, so a loader that changed it before finishing
        // its checks would be noticed. Everything in the file has to be validated before anything
        // is stored.
        auto kept = std::make_shared<LevelSO>(LevelSO{"kept", 1, 1});
        levels.SetLevelSOLinks({{4, kept}});
        levels.levelSOInfinityLoop = {kept};
        const std::string error = LevelTableLoader::Load(data.resources(), levels).error().message;
        // The file prefix and the problem are searched for separately, so other text may stand
        // around them.
        EXPECT_NE(error.find("levels.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // Stops the test if the size is wrong, because the next line reads element 0.
        ASSERT_EQ(levels.levelSOLinks().size(), 1u);
        EXPECT_EQ(levels.levelSOLinks()[0].levelSO, kept);
        ASSERT_EQ(levels.levelSOInfinityLoop.size(), 1u);
    }
}

TEST(LevelTableLoader, MissingFileIsNamed) {
    TempData data;
    LevelCollection levels;
    // Nothing has been written to the directory, so opening the file fails before any parsing. The
    // message must give both the file and the reason.
    const std::string error = LevelTableLoader::Load(data.resources(), levels).error().message;
    EXPECT_NE(error.find("levels.json"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}
