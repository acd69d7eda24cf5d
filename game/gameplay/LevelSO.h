#pragma once

#include <string>

namespace game {

/// One level design: how long the combo is and how many kinds of food fall.
struct LevelSO {
    /// Designer's label, used by the level table to refer to the level.
    std::string name;
    /// Number of foods in the combo sequence.
    int comboSequenceSize = 1;
    /// The first this-many foods of the food collection can fall.
    int foodTypeSize = 1;
};

}  // namespace game
