#pragma once

#include "engine/Component.h"
#include "game/framework/ResponseList.h"

namespace game {

class GameEvent;

/// The listener of a GameEvent: registered with `gameEvent` exactly while it is enabled, it invokes
/// `response` on every raise. Both are set by the scene assembly before the scene starts.
class GameEventListener : public engine::Component {
  public:
    GameEvent* gameEvent = nullptr;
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
