#include <algorithm>
#include <map>

#include "tests/gameplay/GameplayFixture.h"

using namespace gameplaytest;

namespace {

class FoodSpawnerTest : public GameplayFixture {
  protected:
    FoodSpawnerTest() {
        // The character stays out of the way so every food falls freely.
        player.root->SetActive(false);
    }
};

}  // namespace

TEST_F(FoodSpawnerTest, SpawnRangeIsTheTopEdgeAcrossTheWholeView) {
    StartScene();
    EXPECT_FLOAT_EQ(spawner->minSpawnPositionX, -2.8125f);
    EXPECT_FLOAT_EQ(spawner->maxSpawnPositionX, 2.8125f);
    EXPECT_FLOAT_EQ(spawner->spawnPositionY, 5.0f);
}

TEST_F(FoodSpawnerTest, FirstFoodFallsAtOnceThenOneEveryIntervalOfRealTime) {
    struct Case {
        int stage;
        float dropRate;
        float interval;
    };
    for (const Case& c :
         {Case{0, 5.0f, 0.6f}, Case{40, 7.0f, 3.0f / 7.0f}, Case{100, 10.0f, 0.3f}, Case{250, 10.0f, 0.3f}}) {
        SCOPED_TRACE(c.stage);
        game::FoodSpawner& s = *spawner;
        if (!scene.started()) StartScene();
        gameState.currentStage = c.stage;
        // Game time runs at half speed: the interval must not stretch with it.
        scene.clock().timeScale = 0.5f;
        s.StartSpawn();
        EXPECT_FLOAT_EQ(s.foodDropRate, c.dropRate);
        ASSERT_EQ(InPlay(), 1) << "the first food falls when spawning starts";

        const std::vector<game::Food*> first = FoodsInPlay();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_FLOAT_EQ(first[0]->gameObject().transform().Position().y, 5.0f);
        EXPECT_FLOAT_EQ(first[0]->rigidBody2D.velocity().y, -c.dropRate);
        EXPECT_FLOAT_EQ(first[0]->dropRate(), c.dropRate);

        // Just before the interval ends nothing new; just after it, the second food.
        const int before = static_cast<int>(c.interval / FRAME) - 1;
        Frames(before);
        EXPECT_EQ(InPlay(), 1);
        Frames(2);
        EXPECT_EQ(InPlay(), 2);
        s.StopSpawn();
        EXPECT_EQ(InPlay(), 0);
        scene.clock().timeScale = 1.0f;
    }
}

TEST_F(FoodSpawnerTest, FoodsStartInsideTheViewWithTheirWholeWidth) {
    StartScene();
    gameState.currentStage = 100;
    spawner->StartSpawn();
    float lowest = 10.0f;
    float highest = -10.0f;
    // Foods fall straight down without turning, so where they are now is where they started.
    for (int pass = 0; pass < 300; ++pass) {
        for (game::Food* f : FoodsInPlay()) {
            const float x = f->gameObject().transform().Position().x;
            // Half a food's upright width (the discs are 1 across); a copy still turned from its last fall
            // measures wider and starts further in.
            EXPECT_GE(x - 0.5f, -2.8125f - 1e-4f);
            EXPECT_LE(x + 0.5f, 2.8125f + 1e-4f);
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
        }
        Frames(7);
    }
    // Spread across the range, not stuck in one place.
    EXPECT_LT(lowest, -1.2f);
    EXPECT_GT(highest, 1.2f);
}

TEST_F(FoodSpawnerTest, NeededFoodIsDrawnFiveTimesAsOftenAndIndexZeroGetsOneExtraChance) {
    StartScene();
    auto drawMany = [&](int n) {
        std::map<std::int64_t, int> counts;
        for (int i = 0; i < n; ++i) {
            spawner->StartSpawn();
            const std::vector<game::Food*> now = FoodsInPlay();
            EXPECT_EQ(now.size(), 1u);
            if (!now.empty()) ++counts[now[0]->id()];
            spawner->StopSpawn();
        }
        return counts;
    };
    const int n = 8000;
    playerState.currentSequence = 1;  // the sequence wants 22, at index 1
    std::map<std::int64_t, int> counts = drawMany(n);
    EXPECT_EQ(spawner->weights, (std::vector<std::int32_t>{1, 5, 1}));
    EXPECT_EQ(spawner->weightTotal, 7);
    EXPECT_NEAR(counts[11] / double(n), 2.0 / 8.0, 0.02);
    EXPECT_NEAR(counts[22] / double(n), 5.0 / 8.0, 0.02);
    EXPECT_NEAR(counts[33] / double(n), 1.0 / 8.0, 0.02);

    // Sequence complete: equal weights, index 0 still takes two of the four values.
    playerState.currentSequence = 3;
    counts = drawMany(n);
    EXPECT_EQ(spawner->weights, (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_NEAR(counts[11] / double(n), 2.0 / 4.0, 0.02);
    EXPECT_NEAR(counts[22] / double(n), 1.0 / 4.0, 0.02);

    gameState.SetFoodList({33});
    counts = drawMany(200);
    EXPECT_EQ(counts[33], 200);
}

TEST_F(FoodSpawnerTest, TwoStartsDropOneStreamAndStopHandsEveryFoodBackWithNothingFallingAfterwards) {
    StartScene();
    spawner->StartSpawn();
    spawner->StartSpawn();  // a second start (an interruption's countdown) must not double the food
    Seconds(1.3f);
    EXPECT_EQ(InPlay(), 3) << "one food at once, then one each 0.6 s";
    spawner->StopSpawn();
    EXPECT_EQ(InPlay(), 0);
    Seconds(3.0f);
    EXPECT_EQ(InPlay(), 0) << "a spawn routine outlived StopSpawn";
}

TEST_F(FoodSpawnerTest, GroundTakesBackFoodsOnceOutOfSightAndIgnoresOtherObjects) {
    StartScene();
    Frames(1);
    engine::GameObject* groundObject = scene.Find("Ground");
    auto* box = groundObject->GetComponent<engine::BoxCollider2D>();
    EXPECT_FLOAT_EQ(box->size().x, 5.625f);
    EXPECT_FLOAT_EQ(box->size().y, 1.0f);
    EXPECT_FLOAT_EQ(groundObject->transform().Position().y, -7.0f);

    // Far from the character, straight down.
    game::Food& food = Drop(33, {-2.0f, 0.0f});
    engine::GameObject& rock = scene.CreateObject("Rock");
    rock.transform().localPosition = {2.0f, -5.5f};
    rock.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
    rock.AddComponent<engine::CircleCollider2D>(0.3f);
    rock.GetComponent<engine::Rigidbody2D>()->SetVelocity({0.0f, -5.0f});

    Seconds(1.0f);
    EXPECT_TRUE(food.gameObject().activeInHierarchy()) << "still above the ground";
    EXPECT_LT(food.gameObject().transform().Position().y, -4.5f);
    Seconds(0.4f);
    EXPECT_FALSE(food.gameObject().activeInHierarchy());
    EXPECT_EQ(InPlay(), 0);
    EXPECT_TRUE(rock.activeInHierarchy());
}
