#pragma once

#include <cstdint>

namespace game {

/// A shared number that several components read by reference. The setters exist for response lists.
class IntVariable {
  public:
    std::int32_t Value = 0;

    void SetValue(std::int32_t value) { Value = value; }
    /// Adds `amount`, wrapping around at the ends of the 32-bit range.
    void ApplyChange(std::int32_t amount) {
        Value =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(Value) + static_cast<std::uint32_t>(amount));
    }
};

}  // namespace game
