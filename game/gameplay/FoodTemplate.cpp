/*
 * Turns a food's model into a hidden template that the spawner's pool copies. A look is made
 * first, from the emoji's sprite and the hull of its visible pixels, or is handed in by the
 * caller. The builder then works out all sizes once, in world units, and captures them in a
 * factory that assembles the components on a given object. Without a sprite or a usable outline it
 * falls back to a disc, so a food with a bad picture can still be played.
 */
#include "game/gameplay/FoodTemplate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteCache.h"
#include "engine/SpriteRenderer.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/framework/FoodModel.h"
#include "game/gameplay/CollisionLayers.h"
#include "game/gameplay/Food.h"

namespace game {

namespace {

constexpr std::uint8_t OUTLINE_ALPHA_THRESHOLD = 128;

// Spaces the points evenly and counter-clockwise on a circle of radius 0.5, the same normalized
// square a fitted outline uses, so both scale alike. Four sides give (0.5, 0), (0, 0.5), (-0.5, 0)
// and (0, -0.5).
std::vector<engine::Vector2> Disc(int sides) {
    std::vector<engine::Vector2> points;
    for (int i = 0; i < sides; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
        points.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    }
    return points;
}

}  // namespace

FoodLook FoodLookFromEmoji(engine::SpriteCache& sprites, const FoodModel& model) {
    FoodLook look;
    const auto drawn = sprites.Emoji(model.emoji);
    // A failed emoji is logged but not fatal: the look keeps a null sprite and an empty outline,
    // which the builder draws as a tinted disc.
    if (!drawn)
        engine::Log::Error("Food " + std::to_string(model.id) + " emoji failed: " + drawn.error().message);
    look.sprite = drawn.value_or(nullptr);
    if (look.sprite) {
        const engine::Sprite& s = *look.sprite;
        look.outline = engine::FitConvexHull(s.alpha().data(), s.width(), s.height(), s.width(),
                                             OUTLINE_ALPHA_THRESHOLD);
    }
    return look;
}

engine::GameObject& BuildFoodTemplate(engine::Scene& scene, const FoodLook& look, FoodModel& model,
                                      const FoodTemplateLinks& links, engine::GameObject* parent) {
    // A size of zero or less would collapse the shapes to nothing, so it counts as 1.
    const float bodySize = model.bodySize > 0.0f ? model.bodySize : 1.0f;
    const engine::Color tint =
        engine::Color::FromBytes(model.tint.r, model.tint.g, model.tint.b, model.tint.a);

    // World size of the picture: its larger side is the body size.
    engine::Vector2 drawn{bodySize, bodySize};
    if (look.sprite) {
        const engine::Vector2 own = look.sprite->size();
        const float longest = std::max(own.x, own.y);
        // One factor for both sides keeps the proportions: a 2 x 1 sprite with body size 1.5 is
        // scaled by 0.75 to 1.5 x 0.75. A sprite without size keeps the square and avoids a
        // division by zero.
        if (longest > 0.0f) drawn = own * (bodySize / longest);
    }
    std::vector<engine::Vector2> outline = look.outline;
    // Fewer than three points enclose no area and make no polygon.
    if (outline.size() < 3) outline = Disc(engine::MAX_POLYGON_VERTICES);
    std::vector<engine::Vector2> points;
    points.reserve(outline.size());
    // The outline is stretched by each side separately, as the picture is: in a 1.5 x 0.75 picture
    // the corner (0.5, 0.5) lands at (0.75, 0.375).
    for (engine::Vector2 p : outline)
        points.push_back({p.x * drawn.x, p.y * drawn.y});
    // A picture 1.5 wide gets a radius of 0.75 + 0.45 = 1.2.
    const float nearMissRadius = 0.5f * std::max(drawn.x, drawn.y) + FOOD_NEAR_MISS_MARGIN;

    const engine::Sprite* sprite = look.sprite;
    // Captures by value, so the factory can run after this call has returned. The sprite is copied
    // only as a pointer and the links still refer to the shared assets, so these must outlive the
    // factory.
    engine::ObjectFactory factory = [=](engine::GameObject& root) {
        root.tag = Food::TAG;
        auto& renderer = root.AddComponent<engine::SpriteRenderer>();
        if (sprite) {
            renderer.sprite = sprite;
            renderer.size = drawn;
        } else {
            renderer.shape = engine::Shape::Circle(0.5f * bodySize);
            renderer.color = tint;
        }
        renderer.sortingOrder = FOOD_SORTING_ORDER;

        auto& body = root.AddComponent<engine::Rigidbody2D>(engine::BodyType::Dynamic);
        body.SetGravityScale(0.0f);
        body.SetFreezeRotation(true);
        // A food pushes nothing: it is eaten by the mouth or leaves at the ground. Both of its shapes are
        // triggers the world tests against those two alone, so a field full of foods costs the step a test
        // per food and shape, not a pair for every two foods crossing.
        using namespace collision_layers;
        auto& solid = root.AddComponent<engine::PolygonCollider2D>(points);
        solid.SetLayers(FOOD, MOUTH | GROUND);
        auto& nearMiss = root.AddComponent<engine::CircleCollider2D>(nearMissRadius);
        // The ground is left out on purpose: this circle reaches beyond the picture and would
        // touch the ground before the food itself does.
        nearMiss.SetLayers(FOOD, MOUTH);
        for (engine::Collider2D* shape :
             {static_cast<engine::Collider2D*>(&solid), static_cast<engine::Collider2D*>(&nearMiss)}) {
            shape->SetIsTrigger(true);
            shape->SetTestedDirectly(true);
        }

        // Added last, because its wiring takes the renderer, body and circle created above on this
        // same object.
        root.AddComponent<Food>(Food::Wiring{
            .dynamicPoolSO = links.dynamicPoolSO,
            .gameStateSO = links.gameStateSO,
            .foodSprite = renderer,
            .rigidBody2D = body,
            .nearMissCollider = nearMiss,
            .random = links.random,
        });
    };
    engine::GameObject& t =
        scene.CreateTemplate("Food " + std::to_string(model.id), std::move(factory), parent);
    // FoodSpawner finds the template through this pointer; while it is null, drawing this food
    // ends the spawn routine with an error.
    model.food = &t;
    return t;
}

engine::GameObject& BuildFoodTemplate(engine::Scene& scene, engine::SpriteCache& sprites, FoodModel& model,
                                      const FoodTemplateLinks& links, engine::GameObject* parent) {
    return BuildFoodTemplate(scene, FoodLookFromEmoji(sprites, model), model, links, parent);
}

}  // namespace game
