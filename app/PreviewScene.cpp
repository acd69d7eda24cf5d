#include "app/PreviewScene.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "game/framework/ImageLoader.h"

namespace app {
namespace {

// Moves its object down and brings it back to the top, like food falling past the character.
class Falling : public engine::Component {
  public:
    explicit Falling(float speed) : speed_(speed) {}
    void Update(float deltaTime) override {
        engine::Transform& t = gameObject().transform();
        t.localPosition.y -= speed_ * deltaTime;
        t.localRotation += 40.0f * deltaTime;
        if (t.localPosition.y < -6.0f) t.localPosition.y += 12.0f;
    }

  private:
    float speed_;
};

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

    const char* foods[] = {"emoji/🍎", "emoji/🍌", "emoji/🍔", "emoji/🥦", "emoji/🍩"};
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& food = scene.CreateObject("Food");
        food.transform().localPosition = {-2.0f + static_cast<float>(i), 4.5f - 1.8f * static_cast<float>(i)};
        auto& renderer = food.AddComponent<engine::SpriteRenderer>(game::ImageLoader::LoadSprite(foods[i]));
        renderer.size = {1.0f, 1.0f};
        renderer.sortingOrder = 2;
        food.AddComponent<Falling>(0.8f + 0.15f * static_cast<float>(i));
    }

    engine::GameObject& player = scene.CreateObject("Player");
    player.transform().localPosition = {0.0f, -3.6f};
    AddShape(scene, &player, "Body", Shape::RoundedRectangle({1.8f, 1.6f}, 0.6f),
             Color::FromBytes(120, 200, 90), {0.0f, 0.0f}, 0);
    for (float x : {-0.4f, 0.4f}) {
        AddShape(scene, &player, "Eye", Shape::Circle(0.22f), Color::White(), {x, 0.35f}, 1);
        AddShape(scene, &player, "Pupil", Shape::Circle(0.1f), Color::Black(), {x, 0.32f}, 1);
    }
    AddShape(scene, &player, "Mouth",
             Shape::Polygon({{-0.45f, 0.0f}, {0.45f, 0.0f}, {0.3f, -0.3f}, {0.0f, -0.4f}, {-0.3f, -0.3f}}),
             Color::FromBytes(150, 40, 60), {0.0f, -0.2f}, 1);
    AddShape(scene, nullptr, "Ground", Shape::Rectangle({20.0f, 0.6f}), Color::FromBytes(200, 170, 120),
             {0.0f, -4.7f}, -1);
    AddShape(scene, nullptr, "Rail", Shape::Line({-2.6f, -4.35f}, {2.6f, -4.35f}, 0.06f),
             Color::FromBytes(90, 70, 50), {0.0f, 0.0f}, 0);
}

}  // namespace app
