/*
 * Feeds SystemInfo's static queries literal locale strings, an empty link and a scratch folder, so
 * the results do not depend on the machine's own language or graphics hardware. The failed link is
 * judged by what it logs as well as by its return value.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "engine/SystemInfo.h"
#include "tests/support/LogCapture.h"

using engine::SystemInfo;
using engine::SystemLanguage;

TEST(SystemInfo, ClassifiesLocalesLikeAPhoneReportsLanguages) {
    // A script subtag outranks the region: zh_HK alone is Traditional, but zh-Hans-HK is
    // Simplified. Bare zh, with or without an encoding suffix, stays plain Chinese.
    struct Case {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"en_US", SystemLanguage::English},
        {"en", SystemLanguage::English},
        {"zh_CN", SystemLanguage::ChineseSimplified},
        {"zh-Hans-HK", SystemLanguage::ChineseSimplified},
        {"zh_SG.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_TW", SystemLanguage::ChineseTraditional},
        {"zh-Hant", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"zh.UTF-8", SystemLanguage::Chinese},
        {"fr_FR", SystemLanguage::Other},
        {"", SystemLanguage::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::ClassifyLocale(c.locale), c.language) << c.locale;
    EXPECT_STREQ(SystemInfo::LanguageName(SystemLanguage::ChineseTraditional), "ChineseTraditional");
}

TEST(SystemInfo, TheRegionIsTheTwoLetterSubtagOfTheLocale) {
    // The region comes back in upper case, so br gives BR, and encoding or @ suffixes are dropped.
    // Hans has four letters and is a script, so it yields an empty region.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US", "US"}, {"zh-Hant-TW", "TW"}, {"pt_br.UTF-8", "BR"}, {"de_DE@euro", "DE"},
        {"en", ""},      {"zh-Hans", ""},      {"C.UTF-8", ""},       {"", ""},
    };
    for (const auto& [locale, region] : cases)
        EXPECT_EQ(SystemInfo::RegionOf(locale), region) << locale;
}

TEST(SystemInfo, ALinkThatCannotBeOpenedIsReportedAtInformationLevel) {
    testsupport::LogCapture log;
    EXPECT_FALSE(SystemInfo::OpenUrl(""));
    EXPECT_EQ(log.Count(engine::LogLevel::Debug, "Unable to open URL"), 1) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(SystemInfo, AGraphicsDeviceIsAnyEntryOfTheDeviceFolder) {
    // The process id keeps test processes running side by side out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("chompchain-dri-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(SystemInfo::HasGraphicsDevice(dir.string())) << "no folder, no device";
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(SystemInfo::HasGraphicsDevice(dir.string())) << "an empty folder";
    // An empty regular file is enough, since only the presence of an entry counts.
    std::ofstream(dir / "renderD128") << "";
    EXPECT_TRUE(SystemInfo::HasGraphicsDevice(dir.string()));
    std::filesystem::remove_all(dir);
}
