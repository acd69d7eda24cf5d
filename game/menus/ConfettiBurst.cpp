/*
 * Throws a set of images upwards and lets them fall, with a small motion step per frame. OnEnable
 * draws a random start and speed for each piece and resets the time left; Update moves the pieces,
 * fades them and hides them when that time runs out. Positions grow downwards, so a negative y
 * speed sends a piece up.
 */
#include "game/menus/ConfettiBurst.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace game {

namespace {

constexpr float GRAVITY = 2600.0f;  // canvas pixels per second squared

}  // namespace

void ConfettiBurst::OnEnable() {
    engine::Random& rng = random ? *random : engine::Random::Shared();
    const engine::Vector2 size{engine::Canvas::REFERENCE_WIDTH, engine::Canvas::REFERENCE_HEIGHT};
    motions_.assign(pieces.size(), {});
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // From the middle of the top third, up and out to both sides.
        motions_[i].position = {rng.Range(-0.15f, 0.15f) * size.x, -size.y * 0.25f};
        motions_[i].velocity = {rng.Range(-900.0f, 900.0f), rng.Range(-1500.0f, -700.0f)};
        pieces[i]->color.a = 1.0f;
        pieces[i]->gameObject().SetActive(true);
    }
    left_ = SECONDS;
    // A step of zero seconds puts the pieces at their new starts without waiting for the next
    // frame.
    Update(0.0f);
}

void ConfettiBurst::Update(float deltaTime) {
    if (left_ <= 0.0f) return;
    left_ -= deltaTime;
    // Fully opaque until a third of the time, about 0.533 s, is left, then linear: 0.267 s left
    // gives an alpha of about 0.5.
    const float fade = left_ < SECONDS / 3.0f ? std::max(0.0f, left_ / (SECONDS / 3.0f)) : 1.0f;
    for (std::size_t i = 0; i < pieces.size() && i < motions_.size(); ++i) {
        Motion& m = motions_[i];
        m.velocity.y += GRAVITY * deltaTime;
        m.velocity.x *= 1.0f - 0.8f * deltaTime;  // the air slows them sideways
        m.position = m.position + m.velocity * deltaTime;
        engine::UiRect::Of(pieces[i]->gameObject()).anchoredPosition = m.position;
        pieces[i]->color.a = fade;
        if (left_ <= 0.0f) pieces[i]->gameObject().SetActive(false);
    }
}

}  // namespace game
