#pragma once

#include <vector>

namespace game {

class GameEventListener;

/// The channel without a payload. It follows the typed channels (TypedGameEvent) in every respect but one:
/// registering does not look for the listener first, so a listener registered twice is called twice per raise
/// and stays until it has been unregistered twice.
class GameEvent {
  public:
    GameEvent() = default;
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;
    /// A channel that goes first lets its listeners know, so they have nothing to leave later.
    ~GameEvent();

    /// Calls the registered listeners, last registered first; all responses have run when it returns.
    void Raise();
    void RegisterListener(GameEventListener* listener);
    /// Removes the first occurrence of `listener`; unknown listeners are ignored.
    void UnregisterListener(GameEventListener* listener);

    /// The registered listeners in registration order.
    const std::vector<GameEventListener*>& Listeners() const { return listeners; }

  private:
    std::vector<GameEventListener*> listeners;
};

}  // namespace game
