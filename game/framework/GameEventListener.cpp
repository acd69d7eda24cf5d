#include "game/framework/GameEventListener.h"

#include "game/framework/GameEvent.h"

namespace game {

void GameEventListener::OnEnable() {
    registeredWith_ = &gameEvent;
    gameEvent.RegisterListener(this);
}

void GameEventListener::OnDisable() {
    // Empty when the channel went first.
    if (registeredWith_ != nullptr) registeredWith_->UnregisterListener(this);
    registeredWith_ = nullptr;
}

}  // namespace game
