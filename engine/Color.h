#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

/// A colour with straight alpha, each channel in [0, 1]. Tints multiply: white leaves a sprite as drawn.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    /// From 8-bit channels.
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    /// "#RRGGBB" or "#RRGGBBAA" (the '#' is optional); nothing when the text is not such a colour.
    static std::optional<Color> FromHex(std::string_view text);

    /// Channels as bytes packed 0xRRGGBBAA (rounded, clamped): the key form used by the caches.
    std::uint32_t ToRgba32() const;

    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
