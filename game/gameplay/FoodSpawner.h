#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class Camera;
class Random;
}  // namespace engine

namespace game {

class DynamicPoolSO;
class FoodCollection;
class GameStateSO;
class LevelCollection;
struct PlayerStateSO;

/// What a spawner works with, given when it is added.
struct FoodSpawnerWiring {
    DynamicPoolSO& dynamicPoolSO;
    GameStateSO& gameStateSO;
    PlayerStateSO& playerStateSO;
    FoodCollection& foodCollection;
    LevelCollection& levelCollection;
    /// The main camera: its half-height and screen size give the spawn range.
    engine::Camera& mainCamera;
    /// Optional: the shared generator when none is given.
    engine::Random* random = nullptr;
};

/// Drops one pooled food at a time from the top edge while a round is played, favouring the food the player
/// needs next. Init sizes the spawn range from the camera; StartSpawn and StopSpawn answer the channels that
/// start and end play.
class FoodSpawner : public engine::Component, public FoodSpawnerWiring {
  public:
    using Wiring = FoodSpawnerWiring;
    explicit FoodSpawner(const Wiring& wiring) : Wiring(wiring) {}

    /// At most this many copies of one food template exist; beyond it the oldest in play is reused.
    static constexpr int FOOD_POOL_LIMIT = 100;
    /// The food the sequence needs next is drawn this many times as often as any other.
    static constexpr int NEXT_FOOD_WEIGHT = 5;

    /// World units per second, read from the level table by StartSpawn.
    float foodDropRate = 0.0f;
    float minSpawnPositionX = 0.0f;
    float maxSpawnPositionX = 0.0f;
    float spawnPositionY = 0.0f;
    engine::RoutineHandle spawnCoroutine;
    std::vector<std::int32_t> weights;
    std::int32_t weightTotal = 0;

    /// Spawn range: the view's width at the top edge of the view.
    void Init();
    /// Reads the current stage's drop rate and starts dropping; the first food falls at once. Nothing while
    /// it is dropping already.
    void StartSpawn();
    /// Stops dropping and hands every food of the stage back to the pool.
    void StopSpawn();

  private:
    std::int32_t RandomWeighted();
    engine::Routine DoSpawn();
    engine::Random& Rng() const;
};

}  // namespace game
