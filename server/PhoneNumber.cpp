/*
 * Splits a phone number at its first hyphen to check or normalize it, and masks one for display,
 * keeping no state between calls. Normalize strips zeros before it asks IsValid, so the length
 * limits count only the digits that remain.
 */
#include "server/PhoneNumber.h"

#include <algorithm>

namespace server {

namespace {

// True for empty text, so IsValid needs its own minimum lengths.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool PhoneNumber::IsValid(std::string_view phone) {
    const auto hyphen = phone.find('-');
    if (hyphen == std::string_view::npos) return false;
    const std::string_view dialCode = phone.substr(0, hyphen);
    // A second hyphen stays in this part and fails the digit check.
    const std::string_view local = phone.substr(hyphen + 1);
    return dialCode.size() >= 1 && dialCode.size() <= 4 && local.size() >= 4 && local.size() <= 14 &&
           dialCode.size() + local.size() <= 15 && AllDigits(dialCode) && AllDigits(local);
}

std::optional<std::string> PhoneNumber::Normalize(std::string_view phone) {
    const auto hyphen = phone.find('-');
    if (hyphen == std::string_view::npos) return std::nullopt;
    const auto stripped = [](std::string_view digits) {
        // A part of only zeros becomes empty, which IsValid then rejects: "00-12345" turns into
        // "-12345".
        const auto first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    std::string normalized = std::string(stripped(phone.substr(0, hyphen))) + "-" +
                             std::string(stripped(phone.substr(hyphen + 1)));
    if (!IsValid(normalized)) return std::nullopt;
    return normalized;
}

std::string PhoneNumber::Mask(std::string_view phone) {
    // The cap keeps the subtraction below from wrapping around on text shorter than three
    // characters.
    const std::size_t keep = std::min<std::size_t>(3, phone.size());
    return "****" + std::string(phone.substr(phone.size() - keep));
}

}  // namespace server
