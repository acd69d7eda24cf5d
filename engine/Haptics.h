#pragma once

#include <cstdint>

namespace engine {

/// Short vibrations through the platform: a haptic device (a phone's motor) or a game controller's rumble.
/// Where there is neither, a pulse does nothing and nothing is reported: vibration is a nicety.
class Haptics {
  public:
    /// `enabled` false (headless runs) never touches a device.
    explicit Haptics(bool enabled);
    ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    /// One vibration of `strength` (0 to 1) for `milliseconds`.
    void Pulse(float strength, std::uint32_t milliseconds);

    /// Whether a device that can vibrate was found.
    bool available() const { return haptic_ != nullptr || controller_ != nullptr; }
    /// Pulses asked for so far, played or not (what a test can see on a machine without a motor).
    std::uint64_t pulses() const { return pulses_; }

  private:
    void* haptic_ = nullptr;      // SDL_Haptic
    void* controller_ = nullptr;  // SDL_GameController
    bool started_ = false;
    std::uint64_t pulses_ = 0;
};

}  // namespace engine
