#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Result.h"

namespace app {

/// What the player or developer asked for on the command line.
struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool autoplay = false;
    bool preview = false;               // the engine's demo scene instead of the game
    bool untilStartMenu = false;        // quit once the start menu's first frame is shown (start-up timing)
    std::optional<long long> frames;    // run this many frames, then quit
    std::optional<double> seconds;      // run this much game time, then quit
    std::optional<std::uint32_t> seed;  // seed of the shared random generator
    std::string profileDir;             // empty: $XDG_DATA_HOME/chompchain or ~/.local/share/chompchain
    std::string dataDir;                // empty: ./data, then the folder beside the executable
    std::string screenshot;             // save the last frame to this PNG and quit
    std::string serverUrl;              // overrides the backend base URL
};

/// Parses argv[1..]. Each bad flag or value yields one clear message naming it.
engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

/// The profile directory when none was given: $XDG_DATA_HOME/chompchain, else ~/.local/share/chompchain.
std::string DefaultProfileDir();

}  // namespace app
