#pragma once

#include <vector>

#include "game/profile/records/CountryCodeModel.h"

namespace game {

/// Object form of the country-code list. The asset is a bare JSON array; ParseCountryCodeList (RecordJson.h)
/// wraps it as {"array": ...} before reading.
struct CountryCodeCollection {
    std::vector<CountryCodeModel> array;

    bool operator==(const CountryCodeCollection&) const = default;
};

}  // namespace game
