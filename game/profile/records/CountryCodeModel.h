#pragma once

#include <string>

#include "game/profile/records/Model.h"

namespace game {

/// One entry of the country-code list; the game only uses `dial_code`.
struct CountryCodeModel : Model {
    std::string name;
    std::string dial_code;  // without '+'
    std::string code;
    std::string flag;

    bool operator==(const CountryCodeModel&) const = default;
};

}  // namespace game
