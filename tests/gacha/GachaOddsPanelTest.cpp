/*
 * Checks that FormatChance shows one chance in count as a rounded percentage without trailing
 * zeros, and a zero count as 0%.
 */
#include <gtest/gtest.h>

#include "game/gacha/GachaOddsPanel.h"

TEST(GachaOddsPanel, AChanceIsAPercentageWithAtMostTwoDecimals) {
    struct Case {
        int count;
        const char* text;
    };
    for (const Case c : {Case{1, "100%"}, Case{20, "5%"}, Case{8, "12.5%"}, Case{7, "14.29%"},
                         Case{3, "33.33%"}, Case{0, "0%"}}) {
        EXPECT_EQ(game::GachaOddsPanel::FormatChance(c.count), c.text) << c.count;
    }
}
