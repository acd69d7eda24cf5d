/*
 * Checks how the "ads" section of a settings file becomes an AdsConfiguration, both through Load,
 * which takes a resource folder, and through Parse, which takes the text directly. Good input must
 * yield an empty error message and the expected values. Bad input must yield a message that starts
 * with the file name, names the problem and leaves the caller's configuration as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Resources.h"
#include "game/ads/AdsSettingsLoader.h"
#include "tests/support/TestData.h"

using engine::AdOutcome;
using game::AdsConfiguration;
using game::AdsSettingsLoader;

using testsupport::DataDir;

namespace {}  // namespace

TEST(AdsSettingsLoader, ReadsTheShippedSettings) {
    AdsConfiguration config;
    // error() is read on success too and then holds an empty message. Comparing the text rather
    // than a flag prints the reason when loading fails.
    ASSERT_EQ(AdsSettingsLoader::Load(engine::Resources(DataDir()), config).error().message, "");
    EXPECT_EQ(config.gameId, "3512345");
    EXPECT_EQ(config.service.outcome, AdOutcome::Interactive);
    EXPECT_DOUBLE_EQ(config.service.readyDelaySeconds, 1.0);
    EXPECT_DOUBLE_EQ(config.service.videoSeconds, 5.0);
}

TEST(AdsSettingsLoader, ReadsEveryKeyAndKeepsDefaultsForAbsentOnes) {
    AdsConfiguration config;
    // A ready delay of -1 is accepted, and the unrelated "server" object is ignored.
    ASSERT_EQ(AdsSettingsLoader::Parse(R"({"server": {"x": 1}, "ads": {"game_id": "1234567",
        "ready_delay_seconds": -1, "outcome": "skip", "placements": ["rewardedVideo"]}})",
                                       "settings.json", config)
                  .error()
                  .message,
              "");
    EXPECT_EQ(config.gameId, "1234567");
    EXPECT_DOUBLE_EQ(config.service.readyDelaySeconds, -1.0);
    EXPECT_EQ(config.service.outcome, AdOutcome::Skip);
    // video_seconds is absent from the text, so the expected value comes from a
    // default-constructed AdsSettings and follows any change of that default.
    EXPECT_DOUBLE_EQ(config.service.videoSeconds, engine::AdsSettings{}.videoSeconds);
    EXPECT_EQ(config.service.placements, (std::vector<std::string>{"rewardedVideo"}));
}

TEST(AdsSettingsLoader, AMalformedFileGivesOneMessageAndChangesNothing) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"ads": {"game_id": "3512345",})", "is not valid JSON"},
        {R"([1, 2])", "must hold a JSON object"},
        {R"({"server": {}})", "must have an \"ads\" object"},
        {R"({"ads": {"outcome": "finish"}})", "ads.game_id is missing"},
        {R"({"ads": {"game_id": 3512345}})", "ads.game_id must be a seven-digit number"},
        {R"({"ads": {"game_id": "351234"}})", "ads.game_id must be a seven-digit number"},
        {R"({"ads": {"game_id": "35a2345"}})", "ads.game_id must be a seven-digit number"},
        {R"({"ads": {"game_id": "3512345", "outcome": "watch"}})", "ads.outcome must be one of"},
        {R"({"ads": {"game_id": "3512345", "video_seconds": 0}})", "ads.video_seconds must be a positive"},
        {R"({"ads": {"game_id": "3512345", "ready_delay_seconds": "1"}})",
         "ads.ready_delay_seconds must be a number"},
        {R"({"ads": {"game_id": "3512345", "placements": []}})", "ads.placements must be a non-empty list"},
        {R"({"ads": {"game_id": "3512345", "placements": [""]}})",
         "ads.placements must hold non-empty names"},
        {R"({"ads": {"game_id": "3512345", "outcom": "skip"}})", "unknown key \"outcom\""},
        // Too big for a double: nlohmann throws out_of_range here, not parse_error.
        {R"({"ads": {"game_id": "3512345", "video_seconds": 1e400}})", "is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AdsConfiguration config;
        // This id appears in none of the cases. A parser that stored "3512345" before refusing a
        // later key, such as the outcome "watch", would be caught by the last check in the loop.
        config.gameId = "7654321";
        const std::string message = AdsSettingsLoader::Parse(c.text, "settings.json", config).error().message;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(message.rfind("settings.json: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        EXPECT_EQ(config.gameId, "7654321");
    }
    AdsConfiguration config;
    const std::string missing =
        AdsSettingsLoader::Load(engine::Resources(DataDir()), config, "nowhere.json").error().message;
    EXPECT_NE(missing.find("nowhere.json"), std::string::npos) << missing;
}
