/*
 * Converts colours from hexadecimal text and to packed bytes.
 */
#include "engine/Color.h"

#include <cmath>

namespace engine {
namespace {

std::uint32_t ToByte(float v) {
    // Written as a negation so that NaN also gives 0 and never reaches the rounding.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<std::uint32_t>(std::lround(v * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts opaque, for text with six digits.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    // The length is 6 or 8 here, so i + 1 stays in range. "FF7657" gives 255, 7 · 16 + 6 = 118 and
    // 87.
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::uint32_t Color::ToRgba32() const {
    return (ToByte(r) << 24) | (ToByte(g) << 16) | (ToByte(b) << 8) | ToByte(a);
}

}  // namespace engine
