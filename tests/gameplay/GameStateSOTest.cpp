/*
 * Checks how GameStateSO turns a stage number into a food list and a drawn sequence, what its
 * reset clears and keeps, and how it compares two version texts. The stage tests share a fixture
 * that owns the catalogue, the level table, the state and a seeded random source. A typical test
 * fills the table, sets the stage, calls InitStageData and then reads both lists back. The version
 * tests write the two version fields directly and capture the log, because a malformed version
 * shows up there and not in the returned answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/framework/FoodCollection.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/gameplay/PlayerStateSO.h"
#include "tests/support/LogCapture.h"

using namespace game;

namespace {

// Keeps the ids in the order given, because the food list under test is a prefix of the catalogue
// order. Only the id is set on each model.
std::vector<FoodModel> Foods(std::initializer_list<std::int64_t> ids) {
    std::vector<FoodModel> foods;
    for (auto id : ids) {
        FoodModel f;
        f.id = id;
        foods.push_back(f);
    }
    return foods;
}

// One level per stage as given, foods 50, 40, 30, 20, 10 in that catalogue order.
class StageData : public ::testing::Test {
  protected:
    // Each level is linked with a count of 1, so its position in `perStage` is its stage number:
    // in {"a", ...}, {"b", ...} stage 0 is "a" and stage 1 is "b". Init has to follow
    // SetLevelSOLinks, since it expands the links into the table.
    void Levels(std::vector<LevelSO> perStage) {
        std::vector<LevelSOLink> links;
        for (auto& l : perStage)
            links.push_back({1, std::make_shared<LevelSO>(l)});
        levels.SetLevelSOLinks(std::move(links));
        levels.Init();
    }

    // Members are built in declaration order and `state` takes `foods` and `levels`, so both must
    // stay above it. The ids fall from 50 to 10, so a list that had been sorted by id would not
    // match the expected one.
    FoodCollection foods{Foods({50, 40, 30, 20, 10})};
    LevelCollection levels;
    GameStateSO state{foods, levels};
    engine::Random random{1234};
};

}  // namespace

TEST_F(StageData, FoodListIsTheFirstFoodsAndTheSequenceDrawsFromIt) {
    Levels({{"a", 2, 1}, {"b", 12, 3}});
    state.currentStage = 1;
    state.InitStageData(random);
    // Level "b" asks for 3 kinds and 12 draws, so the list is the first three catalogue entries
    // and each draw must be one of them. Which one comes up is left open here.
    EXPECT_EQ(state.foodList(), (std::vector<std::int64_t>{50, 40, 30}));
    ASSERT_EQ(state.foodSequence().size(), 12u);
    for (auto id : state.foodSequence())
        EXPECT_TRUE(id == 50 || id == 40 || id == 30) << id;

    // A second call on the same state shows that both lists are replaced, not appended to. With
    // one kind to draw from, the two draws can only be 50 and 50.
    state.currentStage = 0;
    state.InitStageData(random);
    EXPECT_EQ(state.foodList(), (std::vector<std::int64_t>{50}));
    EXPECT_EQ(state.foodSequence(), (std::vector<std::int64_t>{50, 50}));
}

TEST_F(StageData, StagePastTheTableUsesTheLastLevel) {
    Levels({{"a", 2, 1}, {"b", 4, 2}});
    // The table has entries 0 and 1, so stage 9 falls back to "b", with its 2 kinds and 4 draws.
    state.currentStage = 9;
    state.InitStageData(random);
    EXPECT_EQ(state.foodList().size(), 2u);
    EXPECT_EQ(state.foodSequence().size(), 4u);
}

TEST_F(StageData, MoreKindsThanFoodsTakesTheWholeCollectionAndZeroComboGivesNoSequence) {
    // The 99 kinds are cut to the five foods that exist, and a combo size of 0 is valid and means
    // no draws. With one level in the table, stage 0 and every later stage lead to the same entry.
    Levels({{"wide", 0, 99}});
    state.InitStageData(random);
    EXPECT_EQ(state.foodList(), (std::vector<std::int64_t>{50, 40, 30, 20, 10}));
    EXPECT_TRUE(state.foodSequence().empty());
}

TEST_F(StageData, DrawsAreIndependentAndRepeatableFromASeed) {
    Levels({{"long", 400, 5}});
    state.InitStageData(random);
    // Taken as a copy, because the second InitStageData call replaces the sequence and the
    // comparison needs the earlier draws.
    const auto first = state.foodSequence();
    const std::set<std::int64_t> seen(first.begin(), first.end());
    // With even draws, the chance that one given food is missed 400 times is 0.8 to the power 400,
    // which is negligible. The fixed seed also makes the outcome the same on each run.
    EXPECT_EQ(seen.size(), 5u);                                              // every food can be drawn
    EXPECT_NE(std::adjacent_find(first.begin(), first.end()), first.end());  // repeats in a row are allowed

    // `random` has already been drawn from, so a new generator with the same seed is needed to
    // replay the sequence.
    engine::Random again{1234};
    state.InitStageData(again);
    EXPECT_EQ(state.foodSequence(), first);
}

TEST_F(StageData, NoFoodsGivesAnEmptySequenceInsteadOfACrash) {
    testsupport::LogCapture log;
    // The catalogue is emptied after `state` was built on it, so the state has to read it at the
    // time of the call. The level still asks for 3 draws, yet one error is expected for the whole
    // call, not one per draw.
    foods.SetArray({});
    Levels({{"a", 3, 2}});
    state.InitStageData(random);
    EXPECT_TRUE(state.foodList().empty());
    EXPECT_TRUE(state.foodSequence().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "No food for the stage"), 1) << log.Dump();
}

TEST_F(StageData, EmptyLevelTableLeavesTheListsEmpty) {
    testsupport::LogCapture log;
    // Old values are put in first, so the empty sequence below shows that a call which finds no
    // level clears what an earlier round left.
    state.SetFoodSequence({1, 2});
    state.InitStageData(random);
    EXPECT_TRUE(state.foodList().empty());
    EXPECT_TRUE(state.foodSequence().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Level table is empty"), 1) << log.Dump();
}

TEST(GameStateSO, ResetStateClearsServerValuesAndSelectsProduction) {
    FoodCollection foods;
    LevelCollection levels;
    // Starts away from Production, so the change made by the reset can be seen.
    GameStateSO state(foods, levels, ServerEnvEnum::Staging);
    EXPECT_EQ(state.CurrentServerEnv(), ServerEnvEnum::Staging);
    state.serverRequiredVersion = "1.0";
    state.isPreloaded = true;
    state.canRevive = true;
    state.SetFoodList({1, 2});
    state.SetFoodSequence({2, 2, 1});
    state.currentGameState = GameState::GameOver;
    state.currentStage = 7;
    state.currentGameMode = GameMode::Extreme;

    state.ResetState();
    EXPECT_EQ(state.CurrentServerEnv(), ServerEnvEnum::Production);
    EXPECT_FALSE(state.serverRequiredVersion.has_value());
    EXPECT_EQ(state.tempServerUserModel, nullptr);
    EXPECT_FALSE(state.isPreloaded);
    EXPECT_FALSE(state.canRevive);
    EXPECT_TRUE(state.foodList().empty());
    EXPECT_TRUE(state.foodSequence().empty());
    // Game state, stage and mode lie outside the reset: a caller that wants them changed must set
    // them itself.
    EXPECT_EQ(state.currentGameState, GameState::GameOver);
    EXPECT_EQ(state.currentStage, 7);
    EXPECT_EQ(state.currentGameMode, GameMode::Extreme);
}

TEST(GameStateSO, ConstantsAndEnumValues) {
    EXPECT_FLOAT_EQ(GameStateSO::REVIVE_COUNTDOWN_TIME_LIMIT, 5.0f);
    EXPECT_EQ(GameStateSO::EXTREME_MODE_UNLOCKED_STAGE, 10);
    EXPECT_EQ(static_cast<int>(GameState::GameOver), 3);
    EXPECT_EQ(static_cast<int>(GameMode::Extreme), 1);
    EXPECT_EQ(static_cast<int>(ServerEnvEnum::Production), 2);
}

TEST(PlayerStateSO, ResetStateZeroesTheRound) {
    // Both values start above zero, so the zeroes below come from the reset.
    PlayerStateSO player{12, 4};
    player.ResetState();
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(player.currentSequence, 0);
}

TEST(GameStateSO, VersionCheckComparesNumbersComponentByComponent) {
    // Components compare as numbers, so "1.10" is newer than "1.9" and "03" equals 3. A component
    // that is absent ranks below one that is 0: "1.2" is too old for "1.2.0", while "1.2.0"
    // satisfies "1.2".
    const struct {
        const char* application;
        const char* required;
        bool upToDate;
    } cases[] = {
        {"1.2.0", "1.2", true},      {"1.2", "1.2.0", false},      {"1.10", "1.9", true},
        {"1.9", "1.10", false},      {"1.2.3.4", "1.2.3.4", true}, {"1.2.3.4", "1.2.3.5", false},
        {"2.0", "1.99.99.99", true}, {"0.1.0", "0.1.1", false},    {"0.1.0", "0.1.0", true},
        {"3.0.0", "03.0", true},     {"1.0.0.0", "1.0.0", true},   {"1.0", "1.0.0.0", false},
    };
    FoodCollection foods;
    LevelCollection levels;
    GameStateSO state(foods, levels);
    for (const auto& c : cases) {
        // A new capture per row ties the logged lines to that one pair of versions.
        testsupport::LogCapture log;
        state.applicationVersion = c.application;
        state.serverRequiredVersion = c.required;
        EXPECT_EQ(state.CheckVersionIsUpToDate(), c.upToDate) << c.application << " against " << c.required;
        EXPECT_TRUE(log.lines().empty()) << log.Dump();
    }
    // With no required version known there is nothing to fall behind, so the check passes.
    state.serverRequiredVersion.reset();
    EXPECT_TRUE(state.CheckVersionIsUpToDate());
}

TEST(GameStateSO, MalformedVersionCountsAsUpToDateWithAWarning) {
    // A version needs two to four parts made of digits alone: "2" has too few, "9.1.2.3.4" too
    // many, and signs, blanks, letters, empty parts and numbers beyond 32 bits are refused. Most
    // required values here would be newer than "1.0" if they were read loosely, so a true answer
    // shows they were not compared. The warning names the side that could not be read.
    const struct {
        const char* application;
        const char* required;
        const char* warning;
    } cases[] = {
        {"1.0", "", "Server required version"},
        {"1.0", "abc", "Server required version"},
        {"1.0", "2", "Server required version"},
        {"1.0", "9.1.2.3.4", "Server required version"},
        {"1.0", "9..1", "Server required version"},
        {"1.0", "9.1.", "Server required version"},
        {"1.0", ".9.1", "Server required version"},
        {"1.0", "9.-1", "Server required version"},
        {"1.0", "+9.1", "Server required version"},
        {"1.0", " 9.1", "Server required version"},
        {"1.0", "9.1 ", "Server required version"},
        {"1.0", "v9.1", "Server required version"},
        {"1.0", "99999999999.0", "Server required version"},
        {"dev", "9.0", "Application version"},
        {"1.0-beta", "9.0", "Application version"},
        {"", "9.0", "Application version"},
    };
    FoodCollection foods;
    LevelCollection levels;
    GameStateSO state(foods, levels);
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        state.applicationVersion = c.application;
        state.serverRequiredVersion = c.required;
        EXPECT_TRUE(state.CheckVersionIsUpToDate()) << c.application << " against '" << c.required << "'";
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.warning), 1) << log.Dump();
    }
}

TEST(GameStateSO, BuildVersionIsAVersionNumber) {
    FoodCollection foods;
    LevelCollection levels;
    GameStateSO state(foods, levels);
    // No two-part version is lower than 0.0, so the build's own version passes if it is well
    // formed. A malformed one would pass too, but with a warning, so the empty log is the check
    // that decides.
    state.serverRequiredVersion = "0.0";
    testsupport::LogCapture log;
    EXPECT_TRUE(state.CheckVersionIsUpToDate());
    EXPECT_TRUE(log.lines().empty()) << "build version '" << state.applicationVersion << "': " << log.Dump();
}
