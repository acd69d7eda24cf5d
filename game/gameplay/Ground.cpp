/*
 * Keeps a thin box under the view and despawns foods that touch it, whether the contact comes as a
 * collision or a trigger. Start sizes the box once from the camera; both contact callbacks end in
 * Touched.
 */
#include "game/gameplay/Ground.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/gameplay/CollisionLayers.h"
#include "game/gameplay/Food.h"

namespace game {

void Ground::Start() {
    auto* box = gameObject().GetComponent<engine::BoxCollider2D>();
    if (!box) {
        engine::Log::Error("Ground needs a box collider and the camera");
        return;
    }
    // orthographicSize is half the view's height: at 5 with 1080 by 1920 pixels the view is 10
    // high and 5.625 wide.
    const float h = 2.0f * mainCamera.orthographicSize;
    const float w = h * mainCamera.pixelWidth / mainCamera.pixelHeight;
    box->SetSize({w, 1.0f});
    box->SetLayers(collision_layers::GROUND, collision_layers::FOOD);
    // Far enough below the bottom edge that a food leaves play only once it is out of sight.
    gameObject().transform().SetPosition({mainCamera.position.x, -0.5f * h - 2.0f * box->size().y, 0.0f});
}

void Ground::OnCollisionEnter2D(engine::Collider2D& other) {
    Touched(other);
}

void Ground::OnTriggerEnter2D(engine::Collider2D& other) {
    Touched(other);
}

void Ground::Touched(engine::Collider2D& other) {
    engine::GameObject& object = other.gameObject();
    if (object.tag != Food::TAG) return;
    if (Food* food = object.GetComponent<Food>()) food->Despawn();
}

}  // namespace game
