/*
 * Checks how a table of levels is built from counted links, how it is extended from a repeating
 * loop once play passes the links, and how the drop rate follows the stage. The fixture runs Init
 * on five linked entries; tests then select a stage, which may append loop entries, and read the
 * level back by name. A stage must give the same level whether the table was grown step by step,
 * in one jump or far beyond it, so several tests compare those routes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/framework/FoodCollection.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/gameplay/LevelManager.h"
#include "tests/support/LogCapture.h"

using namespace game;

namespace {

std::shared_ptr<const LevelSO> Level(const std::string& name, int combo = 3, int kinds = 2) {
    return std::make_shared<LevelSO>(LevelSO{name, combo, kinds});
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<const LevelSO>>& table) {
    std::vector<std::string> names;
    for (const auto& l : table)
        names.push_back(l->name);
    return names;
}

// Links A × 3, B × 2 and a loop X, Y, Z, built as start-up does.
class StageTable : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counts 3, 0, -2 and 2 give five entries: a zero or negative count adds none.
        levels.SetLevelSOLinks(
            {{3, Level("A")}, {0, Level("unused")}, {-2, Level("negative")}, {2, Level("B")}});
        levels.levelSOInfinityLoop = {Level("X"), Level("Y"), Level("Z")};
        levels.Init();
    }

    // Chooses the stage as the game does before building a round.
    std::string Play(int stage) {
        // SelectStage may grow the table, so it comes before the lookup. The result is
        // dereferenced unchecked, so the table must hold a level.
        state.SelectStage(GameMode::Normal, stage);
        return levels.GetCurrentLevelSO(stage)->name;
    }

    FoodCollection foods;
    LevelCollection levels;
    // Declared last because its initialiser uses foods and levels, and members are initialised in
    // declaration order.
    GameStateSO state{foods, levels};
};

}  // namespace

TEST_F(StageTable, InitRepeatsEachLinkedLevelItsCount) {
    EXPECT_EQ(Names(levels.levelSOs), (std::vector<std::string>{"A", "A", "A", "B", "B"}));
    EXPECT_EQ(levels.GetCurrentLevelSO(0)->name, "A");
    EXPECT_EQ(levels.GetCurrentLevelSO(3)->name, "B");
    // Past the table, not yet grown: what growing it would put there.
    EXPECT_EQ(levels.GetCurrentLevelSO(5)->name, "B");
    // Stage 5 repeats entry 4, so later stages read entry stage - 1: stage 7 is entry 6, and 6 % 3
    // = 0 picks X.
    EXPECT_EQ(levels.GetCurrentLevelSO(7)->name, "X");

    levels.Init();  // rebuilt, not appended
    EXPECT_EQ(levels.levelSOs.size(), 5u);
}

TEST_F(StageTable, PreparingALinkedStageOrTheFirstStageAfterAppendsNothing) {
    EXPECT_EQ(Play(2), "A");
    EXPECT_EQ(Play(5), "B");
    EXPECT_EQ(levels.levelSOs.size(), 5u);
}

TEST_F(StageTable, PreparingStageSixAppendsTheLoopEntryAtTableLength) {
    // The loop index is the table length, 5 % 3 = 2, so the loop joins in at Z rather than X.
    EXPECT_EQ(Play(6), "Z");
    EXPECT_EQ(Names(levels.levelSOs), (std::vector<std::string>{"A", "A", "A", "B", "B", "Z"}));
}

TEST_F(StageTable, ChoosingStageEightDirectlyFillsTheGap) {
    // Entries 5, 6 and 7 are added in one go, from loop indices 2, 0 and 1.
    EXPECT_EQ(Play(8), "Y");
    EXPECT_EQ(Names(levels.levelSOs), (std::vector<std::string>{"A", "A", "A", "B", "B", "Z", "X", "Y"}));
    EXPECT_EQ(Play(3), "B");  // going back changes nothing
    EXPECT_EQ(levels.levelSOs.size(), 8u);
}

TEST_F(StageTable, StagesBeyondTheLinksCycleTheLoopWhicheverWayTheyAreReached) {
    const std::vector<std::string> loop = {"X", "Y", "Z"};
    std::vector<std::string> inTurn;
    for (int s = 0; s <= 20; ++s)
        inTurn.push_back(Play(s));
    for (int s = 6; s <= 20; ++s)
        EXPECT_EQ(inTurn[s], loop[(s - 1) % 3]) << "stage " << s;

    for (int s : {20, 13, 6}) {
        LevelCollection fresh;
        fresh.SetLevelSOLinks(levels.levelSOLinks());
        fresh.levelSOInfinityLoop = levels.levelSOInfinityLoop;
        fresh.Init();
        GameStateSO freshState(foods, fresh);
        freshState.currentStage = s;
        LevelManager(freshState, fresh).PrepareStage();  // the start-up path
        EXPECT_EQ(fresh.GetCurrentLevelSO(s)->name, inTurn[s]) << "stage " << s << " chosen directly";
    }
}

// A table grown for a far stage still plays each earlier stage as one grown stage by stage does.
TEST_F(StageTable, ATableGrownPastAStagePlaysItAsAFreshTableReachingItInTurn) {
    std::vector<std::string> inTurn;
    for (int s = 0; s <= 20; ++s)
        inTurn.push_back(Play(s));
    for (int furthest : {9, 20, 200}) {
        LevelCollection grown;
        grown.SetLevelSOLinks(levels.levelSOLinks());
        grown.levelSOInfinityLoop = levels.levelSOInfinityLoop;
        grown.Init();
        grown.PrepareStage(furthest);
        // After growth entry 5 holds Z, yet stage 5 must still play B from entry 4, so the lookup
        // cannot depend on how far the table has grown.
        for (int s : {20, 3, 4, 5, 6, 7, 8, 12})
            EXPECT_EQ(grown.GetCurrentLevelSO(s)->name, inTurn[s])
                << "stage " << s << " after the table grew to " << furthest;
    }
}

TEST_F(StageTable, EmptyLoopListLogsOnceAndKeepsTheTable) {
    testsupport::LogCapture log;
    levels.levelSOInfinityLoop.clear();
    // Both the selection and the lookup meet the empty loop, yet one message is expected; stage 12
    // falls back on the last linked level.
    EXPECT_EQ(Play(12), "B");
    EXPECT_EQ(levels.levelSOs.size(), 5u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Level infinity loop is empty"), 1) << log.Dump();
}

TEST(LevelCollection, EmptyTableHasNoLevel) {
    LevelCollection levels;
    levels.Init();
    EXPECT_EQ(levels.GetCurrentLevelSO(0), nullptr);
}

TEST(LevelCollection, DropRateGrowsWithTheStageAndIsCapped) {
    const LevelCollection levels;
    // The rows fit 5 + 0.05 × stage held between 2.5 and 10: stage -60 would give 2 without the
    // lower limit.
    const struct {
        int stage;
        float rate;
    } cases[] = {{0, 5.0f}, {1, 5.05f}, {10, 5.5f}, {99, 9.95f}, {100, 10.0f}, {150, 10.0f}, {-60, 2.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(levels.CurrentLevelDropRate(c.stage), c.rate) << c.stage;
}
