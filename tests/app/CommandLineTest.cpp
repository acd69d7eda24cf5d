/*
 * Checks ParseCommandLine on one full set of good flags and on a table of bad ones. Success is
 * seen as an empty error message with the parsed fields filled in; refusal is seen as a short
 * message that names the flag at fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/support/TestData.h"

using app::ParseCommandLine;

TEST(CommandLine, GoodValuesAreTaken) {
    testsupport::TempDataDir folder;
    // The folder must exist, since a screenshot path in a folder that does not exist is refused.
    const std::string shot = (folder.path() / "shot.png").string();
    // Both ways of giving a value are covered: "--seconds=2.5" in one argument, the others in two.
    const auto parsed = ParseCommandLine({"--headless", "--frames", "120", "--seconds=2.5", "--seed",
                                          "4294967295", "--screenshot", shot, "--server-url",
                                          "http://127.0.0.1:9003", "--profile-dir", "p", "--data-dir", "d"});
    ASSERT_EQ(parsed.error().message, "");
    EXPECT_TRUE(parsed->headless);
    EXPECT_EQ(parsed->frames, 120);
    EXPECT_EQ(parsed->seconds, 2.5);
    // This is the largest 32-bit unsigned value; 4294967296, one more, is among the refused ones.
    EXPECT_EQ(parsed->seed, 4294967295u);
    EXPECT_EQ(parsed->screenshot, shot);
    EXPECT_EQ(parsed->serverUrl, "http://127.0.0.1:9003");
    EXPECT_EQ(ParseCommandLine({"--screenshot", "here.png"}).error().message, "")
        << "a bare name saves beside the game";
}

// Every bad value is refused before anything runs, with one message naming the flag.
TEST(CommandLine, BadValuesAreRefusedWithAMessageNamingTheFlag) {
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } bad[] = {
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "0x10"}, "--frames"},
        {{"--frames", " 5"}, "--frames"},
        {{"--frames", "5 "}, "--frames"},
        {{"--frames", "99999999999999"}, "--frames"},
        {{"--seconds", "1e300"}, "--seconds"},
        {{"--seconds", "0x1p4"}, "--seconds"},
        {{"--seconds", " 2"}, "--seconds"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "2000000"}, "--seconds"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--server-url", "http://"}, "--server-url"},
        {{"--server-url", "http://:9003"}, "--server-url"},
        {{"--server-url", "http://127.0.0.1:99999"}, "--server-url"},
        {{"--server-url", "http://127.0.0.1:port"}, "--server-url"},
        {{"--server-url", "ftp://127.0.0.1"}, "--server-url"},
        {{"--server-url", "http://" + std::string(3000, 'a') + ".example"}, "--server-url"},
        {{"--screenshot", "/nonexistent-folder/shot.png"}, "--screenshot"},
        {{"--screenshot", "shot.jpg"}, "--screenshot"},
        {{"--frames", "5", "--frames", "6"}, "--frames is given twice"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--frames"}, "--frames needs a value"},
        {{"--fast"}, "--fast"},
    };
    for (const auto& c : bad) {
        const auto parsed = ParseCommandLine(c.args);
        // A bad value that was accepted would leave the message empty, so this search fails for it
        // too.
        EXPECT_NE(parsed.error().message.find(c.mentions), std::string::npos)
            << c.args[0] << " " << (c.args.size() > 1 ? c.args[1].substr(0, 40) : "") << ": "
            << parsed.error().message;
        // The 3000-letter host makes this bound matter: a message that repeated the whole value
        // would break it.
        EXPECT_LT(parsed.error().message.size(), 300u) << "one short message";
    }
}
