#include "game/framework/GameEventListener.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/framework/GameEvent.h"

namespace game {

void GameEventListener::OnEnable() {
    if (gameEvent == nullptr) {
        engine::Log::Error("The event listener on '" + gameObject().name + "' has no channel to listen to");
        return;
    }
    registeredWith_ = gameEvent;
    gameEvent->RegisterListener(this);
}

void GameEventListener::OnDisable() {
    // The channel it joined, even if gameEvent was pointed elsewhere meanwhile: no channel keeps a stale
    // entry.
    if (registeredWith_ != nullptr) registeredWith_->UnregisterListener(this);
    registeredWith_ = nullptr;
}

}  // namespace game
