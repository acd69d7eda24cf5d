#pragma once

#include "engine/Component.h"
#include "game/framework/ResponseList.h"

namespace game {

class GameEvent;

/// The listener of a GameEvent: registered with `gameEvent`, given when it is added, exactly while it is
/// enabled, it invokes `response` on every raise. The scene assembly binds the response before the scene
/// starts.
class GameEventListener : public engine::Component {
  public:
    explicit GameEventListener(GameEvent& channel) : gameEvent(channel) {}

    GameEvent& gameEvent;
    ResponseList<> response;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class GameEvent;
    void OnEventRaised() { response.Invoke(); }

    GameEvent* registeredWith_ = nullptr;
};

}  // namespace game
