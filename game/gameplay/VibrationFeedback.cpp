/*
 * Turns three game moments into haptic pulses, all passing through Pulse, which reads the player's
 * setting on each call, so a changed setting applies from the next pulse.
 */
#include "game/gameplay/VibrationFeedback.h"

#include "engine/Haptics.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void VibrationFeedback::OnEat() {
    Pulse(0.35f, 40);
}

void VibrationFeedback::OnSick() {
    Pulse(0.8f, 300);
}

void VibrationFeedback::OnLevelComplete() {
    Pulse(1.0f, 180);
}

void VibrationFeedback::Pulse(float strength, unsigned milliseconds) {
    if (playerPrefSO->Vibration()) haptics->Pulse(strength, milliseconds);
}

}  // namespace game
