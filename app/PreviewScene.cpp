/*
 * Builds a small physics scene: a rain of foods over a simple figure, with ground and side walls.
 * BuildPreviewScene creates every object up front, and FoodRain then only hides, moves and shows
 * the foods, so the pile never grows beyond them. ImageLoader must be bound before the build,
 * since the sprites and collision outlines come from it.
 */
#include "app/PreviewScene.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/framework/ImageLoader.h"

namespace app {
namespace {

constexpr float FOOD_SIZE = 1.0f;

// Drops a new food from the top every so often and keeps the pile small by recycling the oldest.
class FoodRain : public engine::Component {
  public:
    // The list must not be empty, because Update indexes it and takes a remainder by its size. The
    // pointers are not owned and must stay valid as long as this component updates.
    explicit FoodRain(std::vector<engine::GameObject*> foods) : foods_(std::move(foods)) {}

    // The foods are built active and without a position of their own, so they are hidden until
    // Update places them one by one.
    void Start() override {
        for (engine::GameObject* f : foods_)
            f->SetActive(false);
    }

    void Update(float deltaTime) override {
        timer_ -= deltaTime;
        if (timer_ > 0.0f) return;
        // The timer is reset, not topped up, so a long frame drops one food and never several. It
        // starts at zero, so the first update drops at once. With 28 foods, one is reused after at
        // least 12.6 seconds (28 * 0.45).
        timer_ = 0.45f;
        engine::GameObject& food = *foods_[next_];
        next_ = (next_ + 1) % foods_.size();
        // From the second round on, the food may still be lying in the pile. Switching it off
        // first means it jumps to the top while inactive.
        food.SetActive(false);
        engine::Random& random = engine::Random::Shared();
        food.transform().localPosition = {random.Range(-2.2f, 2.2f), 5.8f, 0.0f};
        food.transform().localRotation = random.Range(0.0f, 360.0f);
        food.SetActive(true);
        // Replaces the velocity left from the previous fall, so a recycled food starts without
        // vertical speed.
        if (auto* body = food.GetComponent<engine::Rigidbody2D>())
            body->SetVelocity({random.Range(-0.5f, 0.5f), 0.0f});
    }

  private:
    std::vector<engine::GameObject*> foods_;
    std::size_t next_ = 0;
    float timer_ = 0.0f;
};

// The position is local to the parent, so the parts of the figure follow the player object. The
// ground passes no parent.
engine::GameObject& AddShape(engine::Scene& scene, engine::GameObject* parent, const char* name,
                             engine::Shape shape, engine::Color color, engine::Vector2 position, int order) {
    engine::GameObject& object = scene.CreateObject(name, parent);
    object.transform().localPosition = position;
    object.AddComponent<engine::SpriteRenderer>(std::move(shape), color).sortingOrder = order;
    return object;
}

}  // namespace

void BuildPreviewScene(engine::Scene& scene) {
    using engine::Color;
    using engine::Shape;

    // Foods collide by the outline of their emoji, fitted once per sprite.
    const char* emoji[] = {"emoji/🍎", "emoji/🍌", "emoji/🍔", "emoji/🥦", "emoji/🍩", "emoji/🍓", "emoji/🧀"};
    std::vector<engine::GameObject*> foods;
    // Seven emoji over 28 foods give four of each, and neighbours in the list differ, so
    // consecutive drops do too.
    for (int i = 0; i < 28; ++i) {
        const engine::Sprite* sprite = game::ImageLoader::LoadSprite(emoji[i % 7]);
        engine::GameObject& food = scene.CreateObject("Food");
        auto& renderer = food.AddComponent<engine::SpriteRenderer>(sprite);
        renderer.size = {FOOD_SIZE, FOOD_SIZE};
        renderer.sortingOrder = 2;
        food.AddComponent<engine::Rigidbody2D>(engine::BodyType::Dynamic);
        // Without a sprite there is no outline to fit, so the food keeps its body but gets no
        // collider.
        if (sprite) {
            std::vector<engine::Vector2> hull = engine::FitConvexHull(sprite->alpha().data(), sprite->width(),
                                                                      sprite->height(), sprite->width(), 64);
            for (engine::Vector2& p : hull)
                p = p * FOOD_SIZE;
            food.AddComponent<engine::PolygonCollider2D>(std::move(hull));
        }
        foods.push_back(&food);
    }
    scene.CreateObject("Rain").AddComponent<FoodRain>(std::move(foods));

    engine::GameObject& player = scene.CreateObject("Player");
    player.transform().localPosition = {0.0f, -3.6f};
    AddShape(scene, &player, "Body", Shape::RoundedRectangle({1.8f, 1.6f}, 0.6f),
             Color::FromBytes(120, 200, 90), {0.0f, 0.0f}, 0);
    // The pupils sit 0.03 below the eye centres. Both use order 1, so the sorting order alone does
    // not put the pupil in front.
    for (float x : {-0.4f, 0.4f}) {
        AddShape(scene, &player, "Eye", Shape::Circle(0.22f), Color::White(), {x, 0.35f}, 1);
        AddShape(scene, &player, "Pupil", Shape::Circle(0.1f), Color::Black(), {x, 0.32f}, 1);
    }
    AddShape(scene, &player, "Mouth",
             Shape::Polygon({{-0.45f, 0.0f}, {0.45f, 0.0f}, {0.3f, -0.3f}, {0.0f, -0.4f}, {-0.3f, -0.3f}}),
             Color::FromBytes(150, 40, 60), {0.0f, -0.2f}, 1);
    // A kinematic body is not pulled down by gravity, so the figure stays in place while foods
    // land on it.
    player.AddComponent<engine::Rigidbody2D>(engine::BodyType::Kinematic);
    player.AddComponent<engine::BoxCollider2D>(engine::Vector2{1.8f, 1.6f});

    engine::GameObject& ground = AddShape(scene, nullptr, "Ground", Shape::Rectangle({20.0f, 0.6f}),
                                          Color::FromBytes(200, 170, 120), {0.0f, -4.7f}, -1);
    ground.AddComponent<engine::BoxCollider2D>(engine::Vector2{20.0f, 0.6f});
    // The walls have colliders but no renderer, so they hold the pile in unseen. Foods start
    // within 2.2 of the middle, between them.
    for (float x : {-2.95f, 2.95f}) {
        engine::GameObject& wall = scene.CreateObject("Wall");
        wall.transform().localPosition = {x, 0.0f};
        wall.AddComponent<engine::BoxCollider2D>(engine::Vector2{0.2f, 12.0f});
    }
}

}  // namespace app
