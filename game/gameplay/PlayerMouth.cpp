/*
 * Collision and trigger callbacks both funnel into Touched and Left, which drop whatever is not
 * tagged as a food and pass the Food component on to Eat or NearMiss.
 */
#include "game/gameplay/PlayerMouth.h"

#include "engine/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/gameplay/Food.h"
#include "game/gameplay/PlayerController.h"

namespace game {

void PlayerMouth::OnCollisionEnter2D(engine::Collider2D& other) {
    Touched(other);
}

void PlayerMouth::OnTriggerEnter2D(engine::Collider2D& other) {
    Touched(other);
}

void PlayerMouth::OnCollisionExit2D(engine::Collider2D& other) {
    Left(other);
}

void PlayerMouth::OnTriggerExit2D(engine::Collider2D& other) {
    Left(other);
}

void PlayerMouth::Touched(engine::Collider2D& other) {
    // Only the food's solid body is eaten; its near-miss zone touching the mouth means nothing yet.
    if (other.gameObject().tag != Food::TAG) return;
    if (other.type() != engine::Collider2D::Type::Polygon) return;
    if (Food* food = other.gameObject().GetComponent<Food>()) playerController.Eat(*food);
}

// The collider's type is not checked here, so the end of contact with either shape of a food is
// passed on; NearMiss itself drops foods that are inactive or next in the sequence.
void PlayerMouth::Left(engine::Collider2D& other) {
    if (other.gameObject().tag != Food::TAG) return;
    if (Food* food = other.gameObject().GetComponent<Food>()) playerController.NearMiss(*food);
}

}  // namespace game
