/*
 * Construction picks one output: the first haptic device if it can rumble, otherwise the first
 * game controller that opens. Pulse counts each request, then plays it on the handle that was
 * kept; in the browser, with neither, it calls the page's vibration function. The destructor
 * closes the handle before it releases the SDL subsystems.
 */
#include "engine/Haptics.h"

#include <SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
// In web/platform.js.
extern "C" void chompchain_vibrate(std::uint32_t milliseconds);
#endif

#include "engine/QuietStderr.h"

namespace engine {

Haptics::Haptics(bool enabled) {
    if (!enabled) return;
    {
        const QuietStderr quiet;
        started_ = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0;
    }
    if (!started_) return;
    if (SDL_NumHaptics() > 0) {
        SDL_Haptic* haptic = SDL_HapticOpen(0);
        // A device that opens but cannot rumble is closed again, and haptic_ stays null so that
        // controllers are tried.
        if (haptic && SDL_HapticRumbleInit(haptic) == 0)
            haptic_ = haptic;
        else if (haptic)
            SDL_HapticClose(haptic);
    }
    if (haptic_) return;
    // Joystick indices also cover devices SDL has no controller mapping for; those are skipped.
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
}

Haptics::~Haptics() {
    if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
    if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    if (started_) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
}

void Haptics::Pulse(float strength, std::uint32_t milliseconds) {
    ++pulses_;
    strength = std::clamp(strength, 0.0f, 1.0f);
    if (haptic_) {
        SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), strength, milliseconds);
    } else if (controller_) {
        // The clamp above keeps this within 16 bits: 1 becomes 65535 and 0.5 becomes 32767.
        const auto level = static_cast<Uint16>(strength * 0xFFFF);
        SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), level, level, milliseconds);
    }
#ifdef __EMSCRIPTEN__
    // A phone's browser vibrates the whole phone, at one strength, where it can.
    else if (started_) {
        chompchain_vibrate(milliseconds);
    }
#endif
}

}  // namespace engine
