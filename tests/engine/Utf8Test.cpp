/*
 * Tests UTF-8 checking, quoting of text for the log and decoding of the first character, with
 * bytes written as escapes where the text is malformed on purpose.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Utf8.h"

TEST(Utf8, WellFormedTextIsToldFromBytesThatAreNot) {
    const struct {
        std::string text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"简体中文", true},
        {"🍎", true},
        {"\xff", false},
        {"\xc0\xaf", false},
        {"\xed\xa0\x80", false},  // overlong, surrogate
        {"\xf4\x90\x80\x80", false},
        {"\xe4\xb8", false},  // past U+10FFFF, cut off
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::IsUtf8(c.text), c.utf8) << engine::QuotedForLog(c.text);
}

TEST(Utf8, QuotingForTheLogEscapesControlsAndBadBytesAndCutsLongText) {
    EXPECT_EQ(engine::QuotedForLog("Play"), "Play");
    EXPECT_EQ(engine::QuotedForLog("中文\n\x1b\xff"), "中文\\x0A\\x1B\\xFF");
    // The limit covers the kept characters only; the three dots come on top, so 10 gives 13
    // characters.
    EXPECT_EQ(engine::QuotedForLog(std::string(50, 'a'), 10), std::string(10, 'a') + "...");
    EXPECT_EQ(engine::QuotedForLog("🍎🍎🍎", 2), "🍎🍎...") << "counts characters, not bytes";
}

TEST(Utf8, TheFirstCodePointIsDecodedOrZeroForBadBytes) {
    EXPECT_EQ(engine::Utf8FirstCodePoint("A"), 0x41u);
    // Only the first character counts: C3 A9 gives 3 * 64 + 0x29 = 0xE9, and the rest of the text
    // is not looked at.
    EXPECT_EQ(engine::Utf8FirstCodePoint("\xC3\xA9t\xC3\xA9"), 0xE9u);
    EXPECT_EQ(engine::Utf8FirstCodePoint("\xE5\xA5\xBD"), 0x597Du);
    EXPECT_EQ(engine::Utf8FirstCodePoint("\xF0\x9F\x8D\x8E"), 0x1F34Eu);  // an apple
    EXPECT_EQ(engine::Utf8FirstCodePoint(""), 0u);
    EXPECT_EQ(engine::Utf8FirstCodePoint("\xF0\x9F\x8D"), 0u) << "cut off";
    EXPECT_EQ(engine::Utf8FirstCodePoint("\xC0\xAF"), 0u) << "overlong";
}
