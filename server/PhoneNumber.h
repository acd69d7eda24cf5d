#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

/// Phone numbers as the game composes them: the dial code, one hyphen, the local number ("886-912345678").
class PhoneNumber {
  public:
    /// 1 to 4 digits of dial code, a hyphen, 4 to 14 digits of local number, at most 15 digits in all.
    static bool IsValid(std::string_view phone);
    /// The one spelling of a number that limits and accounts go by: both parts without leading zeros
    /// ("065-090000003" is "65-90000003"), then valid as above; nothing when it is not a phone number.
    static std::optional<std::string> Normalize(std::string_view phone);
    /// What the account menu may show: "****" and the last three digits.
    static std::string Mask(std::string_view phone);
};

}  // namespace server
