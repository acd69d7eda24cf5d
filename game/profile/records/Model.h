#pragma once

#include <cstdint>

namespace game {

/// Base of every record identified by a 64-bit id (catalogue entries, the profile, identities, country
/// codes).
struct Model {
    std::int64_t id = 0;

    bool operator==(const Model&) const = default;
};

}  // namespace game
