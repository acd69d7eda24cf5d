/*
 * Checks and decodes UTF-8 without allocating, and makes text printable for the log.
 * Utf8SequenceLength() is the one judge of validity; the other functions step through text by the
 * length it returns. Its 0 means empty or malformed input, and callers must handle it or they
 * would never advance.
 */
#include "engine/Utf8.h"

#include <cstdio>

namespace engine {

std::size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first, so a cut-off sequence is rejected before its missing bytes are
    // read. E0 80 80 fails here because 80 is below A0.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

std::uint32_t Utf8FirstCodePoint(std::string_view text) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    // Indexed by sequence length, this strips the marker bits of the lead byte. For C3 A9, C3 & 1F
    // gives 3, and (3 << 6) | 29 gives E9, which is "é".
    static constexpr unsigned char LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t cp = lead & LEAD_BITS[length];
    for (std::size_t i = 1; i < length; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return cp;
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t n = Utf8SequenceLength(text);
        if (n == 0) return false;
        text.remove_prefix(n);
    }
    return true;
}

std::string QuotedForLog(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t characters = 0; !text.empty(); ++characters) {
        // Tested while text remains, so the dots appear only when something is cut: with limit 3,
        // "abc" stays whole and "abcd" becomes "abc...".
        if (characters == limit) return out + "...";
        const std::size_t n = Utf8SequenceLength(text);
        const auto lead = static_cast<unsigned char>(text[0]);
        // Only one byte is consumed after a malformed start, so valid text right behind it is
        // still shown. A line feed comes out as \x0A, keeping the log entry on one line.
        if (n == 0 || lead < 0x20 || lead == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", lead);
            out += escaped;
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
    }
    return out;
}

}  // namespace engine
