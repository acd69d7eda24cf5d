#pragma once

#include <string>

#include "engine/ads/AdsSettings.h"

namespace game {

/// The "ads" section of settings.json: the game's identifier on the ads service and how the stand-in
/// service behaves.
struct AdsConfiguration {
    /// Seven digits; empty until loaded.
    std::string gameId;
    engine::AdsSettings service;
};

}  // namespace game
