/*
 * Calls a channel's listeners on each raise and keeps the list in registration order, so that a
 * walk from the back reaches the newest listener first.
 */
#include "game/framework/GameEvent.h"

#include <algorithm>

#include "game/framework/GameEventListener.h"
#include "game/framework/LiveListWalk.h"

namespace game {

GameEvent::~GameEvent() {
    // A listener that has since joined another channel keeps its pointer; only those still tied to
    // this one are released.
    for (GameEventListener* listener : listeners)
        if (listener->registeredWith_ == this) listener->registeredWith_ = nullptr;
}

void GameEvent::Raise() {
    WalkLiveList(listeners, [](GameEventListener& listener) { listener.OnEventRaised(); });
}

void GameEvent::RegisterListener(GameEventListener* listener) {
    if (listener != nullptr) listeners.push_back(listener);
}

void GameEvent::UnregisterListener(GameEventListener* listener) {
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

}  // namespace game
