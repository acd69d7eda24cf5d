#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

/// The text payload of the channels: a reference to a std::string owned by the raiser, or null.
///
/// It points at the raiser's std::string rather than viewing its characters, so a response that changes that
/// string (a StringVariable bound to set itself from its own value) cannot leave later listeners reading a
/// freed buffer, and a raise never copies or allocates text. Like std::string_view it must not be kept beyond
/// the call that received it: a response that needs the text later copies it with ToString().
/// Raise(std::string("literal")) is fine: the temporary lives until the raise has returned.
class NullableString {
  public:
    constexpr NullableString() = default;
    constexpr NullableString(std::nullptr_t) {}  // NOLINT: null text reads like null
    constexpr NullableString(const std::string& text)
        : text_(&text) {}  // NOLINT: any string is a text payload

    constexpr bool IsNull() const { return text_ == nullptr; }
    /// The referenced string, or nullptr.
    constexpr const std::string* Get() const { return text_; }
    /// The characters; empty for null.
    std::string_view View() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    /// A copy that may be kept; empty for null.
    std::string ToString() const { return text_ ? *text_ : std::string(); }

    /// Equal when both are null or both hold the same characters.
    friend bool operator==(const NullableString& a, const NullableString& b) {
        if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
        return *a.text_ == *b.text_;
    }
    /// A null text equals no string, not even the empty one.
    friend bool operator==(const NullableString& a, std::string_view b) {
        return !a.IsNull() && *a.text_ == b;
    }

  private:
    const std::string* text_ = nullptr;
};

}  // namespace game
