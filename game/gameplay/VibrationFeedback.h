#pragma once

#include "engine/Component.h"

namespace engine {
class Haptics;
}

namespace game {

class PlayerPrefSO;

/// Vibrates on the moments that matter, when the player has vibration on: a light tap for each food eaten, a
/// long buzz for the wrong one, a double-strength one for a level complete.
class VibrationFeedback : public engine::Component {
  public:
    VibrationFeedback(PlayerPrefSO& prefs, engine::Haptics& haptics)
        : playerPrefSO(&prefs), haptics(&haptics) {}

    PlayerPrefSO* playerPrefSO;
    engine::Haptics* haptics;

    void OnEat();
    void OnSick();
    void OnLevelComplete();

  private:
    void Pulse(float strength, unsigned milliseconds);
};

}  // namespace game
