/*
 * Moves a row of coin images along curved paths towards a target, starting over each time the
 * component is enabled. OnEnable hides the coins and rewinds one shared clock; Update works out
 * each coin's place from that clock and the coin's index, so no state is kept per coin.
 */
#include "game/menus/CoinFlight.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace game {

void CoinFlight::OnEnable() {
    elapsed_ = 0.0f;
    for (engine::UiImage* coin : coins)
        coin->gameObject().SetActive(false);
    Update(0.0f);
}

engine::Vector2 CoinFlight::TargetPosition() const {
    const engine::Canvas* canvas = scene().GetSystem<engine::Canvas>();
    if (!canvas || canvas->scaleFactor() <= 0.0f) return {0.0f, -700.0f};
    const engine::Vector2 end = engine::UiRect::Of(target).centre();
    const engine::Vector2 middle = engine::UiRect::Of(gameObject()).centre();
    return (end - middle) * (1.0f / canvas->scaleFactor());
}

void CoinFlight::Update(float deltaTime) {
    // Tested before the clock moves, so the frame that crosses the end still runs the loop and
    // hides the last coin.
    if (!running()) return;
    elapsed_ += deltaTime;
    const engine::Vector2 to = TargetPosition();
    for (std::size_t i = 0; i < coins.size(); ++i) {
        engine::GameObject& coin = coins[i]->gameObject();
        // Each coin's own progress: at 0.275 s coin 2 has t = (0.275 - 0.05 * 2) / 0.35 = 0.5,
        // half way. Below 0 it has not left yet, and from 1 on it has landed.
        const float t = (elapsed_ - STAGGER_SECONDS * static_cast<float>(i)) / FLIGHT_SECONDS;
        if (t < 0.0f || t >= 1.0f) {
            coin.SetActive(false);
            continue;
        }
        coin.SetActive(true);
        // Eased in, on an arc that swings out to alternate sides.
        const float e = t * t * (3.0f - 2.0f * t);
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        const engine::Vector2 bend{
            (from.x + to.x) * 0.5f + side * (160.0f + 20.0f * static_cast<float>(i % 4)),
            (from.y + to.y) * 0.5f};
        // A quadratic curve whose three weights add up to 1: it starts exactly at `from`, ends
        // exactly at `to` and is only pulled towards `bend`.
        const float u = 1.0f - e;
        engine::UiRect::Of(coin).anchoredPosition = from * (u * u) + bend * (2.0f * u * e) + to * (e * e);
    }
}

}  // namespace game
