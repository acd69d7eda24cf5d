#pragma once

#include <string>
#include <string_view>

#include "engine/Result.h"
#include "game/ads/AdsConfiguration.h"

namespace engine {
class Resources;
}

namespace game {

/// Reads the "ads" section of settings.json:
///
///     {"ads": {"game_id": "3512345", "ready_delay_seconds": 1.0,
///              "outcome": "finish" | "skip" | "fail" | "interactive", "video_seconds": 5,
///              "placements": ["video", "rewardedVideo"]}}
///
/// game_id is required (a seven-digit number written as a string); the others keep their defaults when
/// absent; unknown keys in the section are refused so a misspelt key does not pass silently. Other sections
/// of the file are left to their own readers. On failure the message names the file and the problem, and
/// `out` is left as it was.
class AdsSettingsLoader {
  public:
    static constexpr std::string_view SETTINGS_PATH = "settings.json";
    static constexpr std::size_t GAME_ID_DIGITS = 7;

    static engine::Status Load(const engine::Resources& resources, AdsConfiguration& out,
                               std::string_view path = SETTINGS_PATH);
    /// The parser behind Load; `fileName` only labels the message.
    static engine::Status Parse(std::string_view text, std::string_view fileName, AdsConfiguration& out);
};

}  // namespace game
