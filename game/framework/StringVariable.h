#pragma once

#include <string>

#include "game/framework/NullableString.h"

namespace game {

/// A shared text that several components read by reference; menu identifiers are such variables, read at the
/// moment of use. The setters exist for response lists, so they take the channels' text payload.
///
/// Value has no null state of its own: a null text is stored as the empty string, which every reader treats
/// as "no text" (no menu identifier is empty).
class StringVariable {
  public:
    std::string Value;

    void SetValue(const NullableString& value) { Value = value.ToString(); }
    /// Appends `amount`; a null amount appends nothing. The amount may be this variable's own Value.
    void ApplyChange(const NullableString& amount) {
        if (const std::string* text = amount.Get()) Value.append(*text);
    }
};

}  // namespace game
