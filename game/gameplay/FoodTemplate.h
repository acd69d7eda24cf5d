#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {
class GameObject;
class Random;
class Scene;
class Sprite;
class SpriteCache;
}  // namespace engine

namespace game {

class DynamicPoolSO;
class GameStateSO;
struct FoodModel;

/// The picture and outline one food template is built from.
struct FoodLook {
    /// nullptr: the food is drawn as a disc in its tint.
    const engine::Sprite* sprite = nullptr;
    /// The solid outline in normalized sprite coordinates ([-0.5, 0.5] both ways, y up, counter-clockwise).
    /// Empty: fitted to the sprite's visible pixels, or a disc without a sprite.
    std::vector<engine::Vector2> outline;
};

/// The emoji's sprite with its outline fitted to the pixels that are more than half opaque.
FoodLook FoodLookFromEmoji(engine::SpriteCache& sprites, const FoodModel& model);

/// Edit-time references every food copy is wired to.
struct FoodTemplateLinks {
    DynamicPoolSO& dynamicPoolSO;
    GameStateSO& gameStateSO;
    /// Optional: the shared generator when none is given.
    engine::Random* random = nullptr;
};

/// Builds the hidden template of one food and stores it in `model.food`: tag "Food", the picture scaled so
/// its larger side is `model.bodySize`, a dynamic body that keeps its speed (no gravity, no spin), a polygon
/// fitted to the picture (what the mouth eats and the ground takes), a circle for near misses, both triggers
/// the world tests itself, and the Food component wired to `links`. Every copy the pool makes is wired into
/// itself.
engine::GameObject& BuildFoodTemplate(engine::Scene& scene, const FoodLook& look, FoodModel& model,
                                      const FoodTemplateLinks& links, engine::GameObject* parent = nullptr);
engine::GameObject& BuildFoodTemplate(engine::Scene& scene, engine::SpriteCache& sprites, FoodModel& model,
                                      const FoodTemplateLinks& links, engine::GameObject* parent = nullptr);

/// How far the near-miss zone reaches beyond the food's rim, world units.
inline constexpr float FOOD_NEAR_MISS_MARGIN = 0.45f;
/// Foods draw above the background and below the character.
inline constexpr int FOOD_SORTING_ORDER = 5;

}  // namespace game
