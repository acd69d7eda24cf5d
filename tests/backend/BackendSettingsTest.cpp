/*
 * Checks how the backend settings are read from JSON and which server addresses they accept. Load
 * and Parse hand back settings together with an error text, so a faulty or absent file still
 * yields usable defaults, and an empty error means success. The later tests call the address
 * checks directly, one for normalizing a base URL and one for recognizing placeholder hosts.
 */
#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "game/backend/BackendSettings.h"

using game::BackendSettings;
using game::ServerEnvEnum;

TEST(BackendSettings, TheRepositoryFileLoadsCleanly) {
    // Reads the repository's own data directory, so a bad edit to the real settings file fails
    // here.
    const engine::Resources resources(std::string(CHOMPCHAIN_SOURCE_DIR) + "/data");
    const auto loaded = BackendSettings::Load(resources);
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.settings.serverUrls.at(ServerEnvEnum::Development), "http://127.0.0.1:9003");
    EXPECT_EQ(loaded.settings.serverUrls.size(), 3u);
    EXPECT_EQ(loaded.settings.platform, "android");
    EXPECT_EQ(loaded.settings.package, "com.chompchain.game");
    // The version in the file has to equal the one the build defines, so the two must be changed
    // together.
    EXPECT_EQ(loaded.settings.version, CHOMPCHAIN_VERSION);
}

TEST(BackendSettings, ReadsItsSectionsAndIgnoresOthers) {
    const auto loaded = BackendSettings::Parse(R"({"ads":{"gameId":"x"},
        "servers":{"Staging":"https://stage.test:8443/","Production":"https://prod.test"},
        "app":{"version":"2.3.4","package":"com.example.x","platform":"ios"}})");
    EXPECT_EQ(loaded.error, "");
    // The slash at the end is dropped and the port is kept.
    EXPECT_EQ(loaded.settings.serverUrls.at(ServerEnvEnum::Staging), "https://stage.test:8443");
    EXPECT_EQ(loaded.settings.serverUrls.at(ServerEnvEnum::Production), "https://prod.test");
    // Left out: the built-in one.
    EXPECT_EQ(loaded.settings.serverUrls.at(ServerEnvEnum::Development), "http://127.0.0.1:9003");
    EXPECT_EQ(loaded.settings.version, "2.3.4");
    EXPECT_EQ(loaded.settings.package, "com.example.x");
    EXPECT_EQ(loaded.settings.platform, "ios");
}

TEST(BackendSettings, AFaultyFileNamesItselfAndKeepsTheDefaults) {
    const BackendSettings defaults;
    // Each fault is a fragment of the message. A wrong value is named by section and key, a
    // section of the wrong type by the section alone.
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {"{\"servers\": {", "not valid JSON"},
        {"[1]", "one JSON object"},
        {R"({"servers":"http://x"})", "\"servers\" must be"},
        {R"({"servers":{"Production":"ftp://files.test"}})", "\"servers\".\"Production\""},
        {R"({"servers":{"Production":"https://prod.test/api"}})", "\"servers\".\"Production\""},
        {R"({"servers":{"Production":42}})", "\"servers\".\"Production\""},
        {R"({"app":{"version":""}})", "\"app\".\"version\""},
        {R"({"app":{"platform":"../admin"}})", "\"app\".\"platform\""},
        {R"({"app":[]})", "\"app\" must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto loaded = BackendSettings::Parse(c.text, "/data/settings.json");
        EXPECT_TRUE(loaded.error.starts_with("/data/settings.json: ")) << loaded.error;
        EXPECT_NE(loaded.error.find(c.fault), std::string::npos) << loaded.error;
        // One bad value is enough for the settings compared here to stay at their defaults.
        EXPECT_EQ(loaded.settings.serverUrls, defaults.serverUrls);
        EXPECT_EQ(loaded.settings.platform, defaults.platform);
        EXPECT_EQ(loaded.settings.version, defaults.version);
    }

    // A file that cannot be found is handled like a faulty one: the message names it and the
    // defaults stay.
    const engine::Resources nowhere("/nonexistent-chompchain-data");
    const auto missing = BackendSettings::Load(nowhere);
    EXPECT_NE(missing.error.find("settings.json"), std::string::npos) << missing.error;
    EXPECT_EQ(missing.settings.serverUrls, defaults.serverUrls);
}

TEST(BackendSettings, BaseUrlsHaveASchemeAHostAndAtMostAPort) {
    // Accepted addresses lose their trailing slashes and keep the rest as written, even an
    // upper-case scheme. Ports end at 65535, so 65536 is refused, as are a path, a query, a
    // fragment and a user name.
    struct Case {
        const char* url;
        const char* normalized;  // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1:9003", "http://127.0.0.1:9003"},
        {"https://api.example.test", "https://api.example.test"},
        {"HTTPS://api.example.test//", "HTTPS://api.example.test"},
        {"http://[::1]:9003", "http://[::1]:9003"},
        {"http://localhost:65535", "http://localhost:65535"},
        {"https://", nullptr},
        {"http://:9003", nullptr},
        {"http://host:", nullptr},
        {"http://host:65536", nullptr},
        {"http://host:9x", nullptr},
        {"http://host/path", nullptr},
        {"http://host?q=1", nullptr},
        {"http://host#top", nullptr},
        {"http://us@host", nullptr},
        {"http://ho st", nullptr},
        {"ws://host", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto normalized = BackendSettings::NormalizeBaseUrl(c.url);
        // The refused branch may dereference the result in its message, because googletest
        // evaluates that part only when the check fails, and then there is a value.
        if (c.normalized)
            EXPECT_EQ(normalized, std::optional<std::string>(c.normalized));
        else
            EXPECT_FALSE(normalized) << *normalized;
    }
}

TEST(BackendSettings, HostsReservedNeverToResolveArePlaceholders) {
    // The last label of the host decides. Case, a port, a path and a final dot do not matter.
    for (const char* url : {"https://api.chompchain.example", "http://EXAMPLE:80", "https://x.invalid/",
                            "http://staging.test."})
        EXPECT_TRUE(BackendSettings::IsPlaceholder(url)) << url;
    // "api.example.com" ends in "com" and "examples.org" in "org", so neither matches. Text that
    // is no URL is not a placeholder either.
    for (const char* url : {"http://127.0.0.1:9003", "https://api.example.com", "https://examples.org",
                            "http://[::1]:9003", "not a url"})
        EXPECT_FALSE(BackendSettings::IsPlaceholder(url)) << url;
}
