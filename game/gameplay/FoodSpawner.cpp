/*
 * Runs one endless routine that drops pooled foods from the top edge of the view at a steady
 * interval. Init has to run before the first start, because the routine reads the spawn range it
 * stores. StartSpawn fixes the drop rate for the whole run. Each turn of the routine then draws a
 * weighted index into the stage's food list, takes a copy from the pool, places it and waits.
 * StopSpawn ends the routines and returns the copies.
 */
#include "game/gameplay/FoodSpawner.h"

#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/FoodCollection.h"
#include "game/gameplay/Food.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/gameplay/PlayerStateSO.h"

namespace game {

engine::Random& FoodSpawner::Rng() const {
    return random ? *random : engine::Random::Shared();
}

void FoodSpawner::Init() {
    // The range is centred on zero and takes no account of the camera's own position. An
    // orthographicSize of 5 on 1080 x 1920 pixels gives h = 10 and w = 5.625, so x runs from
    // -2.8125 to 2.8125 and y is 5.
    const float h = 2.0f * mainCamera.orthographicSize;
    const float w = h * mainCamera.pixelWidth / mainCamera.pixelHeight;
    minSpawnPositionX = -0.5f * w;
    maxSpawnPositionX = 0.5f * w;
    spawnPositionY = 0.5f * h;
}

void FoodSpawner::StartSpawn() {
    // One stream of food at a time, however many starts reach it.
    if (spawnCoroutine && IsRoutineRunning(spawnCoroutine)) return;
    // Set before the routine starts, since its first turn already divides by it. A later change of
    // stage counts from the next start.
    foodDropRate = levelCollection.CurrentLevelDropRate(gameStateSO.currentStage);
    spawnCoroutine = StartRoutine(DoSpawn());
}

void FoodSpawner::StopSpawn() {
    // Every spawn routine, not just the last one: a second StartSpawn before a stop would otherwise leave
    // one dropping food into the menus for good.
    StopAllRoutines();
    spawnCoroutine = {};
    // Goes by the list as it is now, so a stop has to come before the stage data is rebuilt:
    // copies of a food no longer listed are not returned here.
    for (std::int64_t id : gameStateSO.foodList()) {
        const FoodModel* model = foodCollection.Get(id);
        if (model && model->food) dynamicPoolSO.ReturnAllObjectsToPool(*model->food);
    }
}

std::int32_t FoodSpawner::RandomWeighted() {
    const std::vector<std::int64_t>& foodList = gameStateSO.foodList();
    const std::vector<std::int64_t>& foodSequence = gameStateSO.foodSequence();
    const int current = playerStateSO.currentSequence;
    // False once the sequence has been eaten to its end; all weights are then 1.
    const bool sequenceOpen = current >= 0 && current < static_cast<int>(foodSequence.size());

    weights.assign(foodList.size(), 1);
    weightTotal = 0;
    for (std::size_t i = 0; i < foodList.size(); ++i) {
        if (sequenceOpen && foodList[i] == foodSequence[static_cast<std::size_t>(current)])
            weights[i] = NEXT_FOOD_WEIGHT;
        weightTotal += weights[i];
    }

    // r may be 0 and may be weightTotal: index 0 takes one extra value.
    const std::int32_t r = Rng().Range(0, weightTotal + 1);
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        // With weights 1, 1, 5, 1 the sums are 1, 2, 7, 8 and r runs from 0 to 8: 0 and 1 give
        // index 0, 2 gives 1, 3 to 7 give 2, and 8 gives 3.
        if (sum >= r) return static_cast<std::int32_t>(i);
    }
    // Reached only with an empty list, as the last sum equals weightTotal; DoSpawn checks for that
    // before it draws.
    return 0;
}

engine::Routine FoodSpawner::DoSpawn() {
    while (true) {
        if (gameStateSO.foodList().empty()) {
            engine::Log::Error("FoodSpawner: the stage has no foods to drop");
            co_return;
        }
        const std::int64_t id = gameStateSO.foodList()[static_cast<std::size_t>(RandomWeighted())];
        const FoodModel* model = foodCollection.Get(id);
        if (!model || !model->food) {
            engine::Log::Error("FoodSpawner: no food template for id " + std::to_string(id));
            co_return;
        }
        engine::GameObject& copy =
            dynamicPoolSO.GetObjectFromPool(*model->food, &gameObject().transform(), FOOD_POOL_LIMIT);
        Food* food = copy.GetComponent<Food>();
        if (!food) {
            engine::Log::Error("FoodSpawner: the food template has no Food: " + copy.name);
            // No Food component will ever steer this copy, so it goes back before the routine
            // ends.
            dynamicPoolSO.ReturnObjectToPool(copy);
            co_return;
        }
        // Measured before Init turns it upright again.
        const engine::Vector2 half = food->HalfSize();
        // Narrowed by half the food's width at both ends to keep the whole food in view: a half
        // width of 0.5 turns 2.8125 into 2.3125.
        const float x = Rng().Range(minSpawnPositionX + half.x, maxSpawnPositionX - half.x);
        food->Init(id, {x, spawnPositionY}, foodDropRate, 3.0f / foodDropRate);
        // Speed times wait is 3, so foods fall 3 world units apart at any rate: 1.5 units per
        // second means a wait of 2 seconds.
        co_await engine::WaitRealSeconds(3.0f / foodDropRate);
    }
}

}  // namespace game
