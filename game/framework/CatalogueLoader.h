#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

#include "game/framework/EquipCollection.h"
#include "game/framework/FoodCollection.h"

namespace engine {
class Resources;
}

namespace game {

/// Reads the food and equipment catalogues from the data folder into their collections' edit-time arrays
/// (the start-up routine indexes them later with Init).
///
/// foods.json:  {"foods":  [{"id": 1, "emoji": "🍎", "tint": "#FF6B6B" or "#FF6B6BFF", "body_size": 0.9}, …]}
/// equips.json: {"equips": [{"id": 101, "emoji": "🕶️", "slot": "eyewear" | "headwear" | "neckwear"},
/// …]}
///
/// On failure the message names the file and the problem, and the collection is left exactly as it was.
class CatalogueLoader {
  public:
    static constexpr std::string_view FOODS_PATH = "foods.json";
    static constexpr std::string_view EQUIPS_PATH = "equips.json";

    static engine::Status LoadFoods(const engine::Resources& resources, FoodCollection& foods,
                                    std::string_view path = FOODS_PATH);
    static engine::Status LoadEquips(const engine::Resources& resources, EquipCollection& equips,
                                     std::string_view path = EQUIPS_PATH);

    /// The parsers behind the loaders; `fileName` only labels the messages.
    static engine::Status ParseFoods(std::string_view text, std::string_view fileName,
                                     std::vector<FoodModel>& out);
    static engine::Status ParseEquips(std::string_view text, std::string_view fileName,
                                      std::vector<EquipModel>& out);
};

}  // namespace game
