#pragma once

#include <string>
#include <string_view>

#include "engine/Result.h"

namespace engine {
class Resources;
}

namespace game {

class LevelCollection;

/// Reads the level design from the data folder into a LevelCollection's links and loop list (the start-up
/// routine builds the table later with Init).
///
/// levels.json:
///   {"levels":        [{"name": "first_bites", "combo_sequence_size": 3, "food_type_size": 2}, …],
///    "level_links":   [{"level": "first_bites", "number_of_levels_linked": 2}, …],
///    "infinity_loop": ["endless_a", "endless_b", …]}
///
/// On failure the message names the file and the problem, and the collection is left exactly as it was.
class LevelTableLoader {
  public:
    static constexpr std::string_view LEVELS_PATH = "levels.json";

    static engine::Status Load(const engine::Resources& resources, LevelCollection& levels,
                               std::string_view path = LEVELS_PATH);
    /// The parser behind Load; `fileName` only labels the message.
    static engine::Status Parse(std::string_view text, std::string_view fileName, LevelCollection& levels);
};

}  // namespace game
