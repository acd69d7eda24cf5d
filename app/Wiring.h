#pragma once

#include <utility>

#include "engine/GameObject.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameEventListener.h"
#include "game/framework/TypedGameEvent.h"

namespace app {

/// Puts a listener of `channel` on `object` and binds `response` to it, as an editor would wire a listener
/// component: the response runs for every raise while `object` is active.
template <typename F>
game::GameEventListener& Listen(engine::GameObject& object, game::GameEvent& channel, F&& response) {
    auto& listener = object.AddComponent<game::GameEventListener>(channel);
    listener.response.Bind(std::forward<F>(response));
    return listener;
}

template <typename... Ts, typename F>
game::TypedGameEventListener<Ts...>& Listen(engine::GameObject& object, game::TypedGameEvent<Ts...>& channel,
                                            F&& response) {
    auto& listener = object.AddComponent<game::TypedGameEventListener<Ts...>>(channel);
    listener.Response.Bind(std::forward<F>(response));
    return listener;
}

}  // namespace app
