/*
 * Checks the player's preferences as they pass between memory and the preference store: defaults,
 * flags, volumes, language, access token and the user profile. Many tests follow one pattern: put
 * values in the store or write them through prefs, call Restart and ResetState to load them as a
 * new run would, then compare. Counts of committed transactions show how many separate writes an
 * operation makes. The fixture's now is the clock for token expiry and save stamps, so a test
 * moves time by assigning to it. Log captures check that problems are reported without leaking
 * tokens or profile contents.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

#include "engine/Resources.h"
#include "game/menus/localization/LocalizationService.h"
#include "game/profile/records/RecordJson.h"
#include "tests/profile/ProfileFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

using namespace game;
using engine::DateTime;
using engine::LogLevel;
using engine::SystemLanguage;
using profiletest::ProfileFixture;

namespace {

using testsupport::ZoneGuard;

// Accepts ASCII letters and digits only, whatever the locale. An empty string passes, so callers
// check the length as well.
bool IsAlphanumeric(const std::string& s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The token text is fixed because the logging test searches the captured log for exactly this
// string.
TokenModel Token(const std::string& expire) {
    TokenModel t;
    t.token = "bearer-secret";
    t.expire = expire;
    return t;
}

}  // namespace

using PlayerPrefs = ProfileFixture;

TEST_F(PlayerPrefs, FreshStoreGivesTheDefaults) {
    prefs->ResetState();
    EXPECT_FALSE(prefs->IsAccessTokenValid());
    EXPECT_EQ(prefs->AccessToken(), "");
    EXPECT_EQ(prefs->userModel(), UserModel{});
    EXPECT_TRUE(prefs->HasLocalUnsavedChanges());
    EXPECT_TRUE(prefs->CanAskToReview());
    EXPECT_FALSE(prefs->HasShownExtremeModeAvailable());
    EXPECT_EQ(prefs->SfxVolume(), 1.0f);
    EXPECT_EQ(prefs->BgmVolume(), 1.0f);
    EXPECT_FALSE(prefs->isRefreshedToken);
    // Loading writes nothing: the defaults are not stored until the player changes something.
    EXPECT_EQ(store->committedTransactions(), 0u);
}

TEST_F(PlayerPrefs, FlagsReadTrueOnlyForExactlyOne) {
    const char* keys[] = {"has_local_unsaved_change", "can_ask_to_review",
                          "has_shown_extreme_mode_available"};
    // The lambdas reach prefs through the fixture at the time of the call, so they also work on
    // what Restart leaves there.
    const std::function<bool()> reads[] = {[&] { return prefs->HasLocalUnsavedChanges(); },
                                           [&] { return prefs->CanAskToReview(); },
                                           [&] { return prefs->HasShownExtremeModeAvailable(); }};
    // The first two flags are true when their key is missing, so reading 2 and -1 as false shows
    // that the default stands in for a missing key and not for an odd value.
    for (std::int64_t stored : {1, 0, 2, -1}) {
        for (const char* key : keys)
            store->SetInt(key, stored);
        store->Flush();
        Restart();
        prefs->ResetState();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(reads[i](), stored == 1) << keys[i] << " = " << stored;
    }
}

TEST_F(PlayerPrefs, EveryPropertyWriteIsOneTransactionAndSurvivesARestart) {
    prefs->ResetState();
    // Each case pairs a write with the check that it holds. Apart from the token, every value
    // written differs from the fresh default, so a lost write would show up after the restart.
    struct Case {
        const char* name;
        std::function<void(PlayerPrefSO&)> write;
        std::function<bool(const PlayerPrefSO&)> holds;
    } cases[] = {
        {"sfx", [](auto& p) { p.SetSfxVolume(0.0f); }, [](auto& p) { return p.SfxVolume() == 0.0f; }},
        {"bgm", [](auto& p) { p.SetBgmVolume(0.0f); }, [](auto& p) { return p.BgmVolume() == 0.0f; }},
        {"review", [](auto& p) { p.SetCanAskToReview(false); }, [](auto& p) { return !p.CanAskToReview(); }},
        {"extreme", [](auto& p) { p.SetHasShownExtremeModeAvailable(true); },
         [](auto& p) { return p.HasShownExtremeModeAvailable(); }},
        {"unsaved", [](auto& p) { p.SetHasLocalUnsavedChanges(false); },
         [](auto& p) { return !p.HasLocalUnsavedChanges(); }},
        {"token", [](auto& p) { p.SetAccessToken(nullptr); },
         [](auto& p) { return p.AccessToken().empty(); }},
    };
    for (const Case& c : cases) {
        const auto before = store->committedTransactions();
        c.write(*prefs);
        // Clearing the token empties both the token and its expiry, yet it too must be one
        // transaction, so the pair cannot be stored half changed.
        EXPECT_EQ(store->committedTransactions() - before, 1u) << c.name;
        EXPECT_TRUE(c.holds(*prefs)) << c.name;
    }
    // The fallback -7 is a value no flag is stored as, so a 0 here was really stored and does not
    // mean a missing key.
    EXPECT_EQ(store->GetInt("can_ask_to_review", -7), 0);
    EXPECT_EQ(store->GetInt("has_shown_extreme_mode_available", -7), 1);
    Restart();
    prefs->ResetState();
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds(*prefs)) << c.name << " after a restart";
}

TEST_F(PlayerPrefs, LanguageComesFromTheStoreElseFromTheSystemWithoutBeingStored) {
    const std::filesystem::path data = dir / "data";
    std::filesystem::create_directories(data / "localization");
    for (const char* code : {"EN", "ZH_CN", "ZH_TW"})
        std::ofstream(data / "localization" / (std::string(code) + ".csv")) << "Key,Text\nPlay,x\n";
    engine::Resources resources(data.string());

    // Without a service nothing is chosen and nothing breaks.
    prefs->ResetState();
    EXPECT_EQ(prefs->Language(), "");

    struct Case {
        SystemLanguage system;
        const char* expected;
    } cases[] = {{SystemLanguage::ChineseSimplified, "ZH_CN"},
                 {SystemLanguage::ChineseTraditional, "ZH_TW"},
                 {SystemLanguage::Chinese, "EN"},
                 {SystemLanguage::English, "EN"},
                 {SystemLanguage::Other, "EN"}};
    for (const Case& c : cases) {
        // A new service for each case, destroyed at the end of the round, so no language shown in
        // one round is carried in memory to the next.
        Localization::LocalizationService service(*store, resources);
        prefs->systemLanguage = [&] { return c.system; };
        prefs->ResetState();
        EXPECT_EQ(prefs->Language(), c.expected);
        EXPECT_EQ(service.Localization(), c.expected);
        // A stored choice would outrank the system language, and the following rounds would then
        // all see the first round's answer.
        EXPECT_FALSE(store->HasKey("language"));
    }

    {
        Localization::LocalizationService service(*store, resources);
        prefs->SetLanguage("ZH_TW");
        // Stored, but switching what is displayed is the caller's job.
        EXPECT_EQ(service.Localization(), "EN");
        // The system now says Simplified Chinese, so a result of ZH_TW can only come from the
        // stored choice.
        prefs->systemLanguage = [] { return SystemLanguage::ChineseSimplified; };
        prefs->ResetState();
        EXPECT_EQ(prefs->Language(), "ZH_TW");
        EXPECT_EQ(service.Localization(), "ZH_TW");

        // A code without a table is still the player's stored choice; the service shows English meanwhile.
        prefs->SetLanguage("FR");
        prefs->ResetState();
        EXPECT_EQ(prefs->Language(), "FR");
        EXPECT_EQ(service.Localization(), "EN");
    }
}

TEST_F(PlayerPrefs, TokenIsValidStrictlyBeforeItsExpiryComparedAsInstants) {
    // Fixes the device's zone, which gives the expiry texts without an offset one definite
    // meaning.
    ZoneGuard zone("Asia/Taipei");  // UTC+8
    // This is 04:50:14 UTC. The New York text 23:50:14-05:00 of the day before is the same instant
    // and so already expired, while one second later is still valid. 05:00:00-05:00 is 10:00 UTC,
    // hours ahead, although it sorts earlier as text.
    now = *DateTime::Parse("2026-12-23T12:50:14+08:00");
    struct Case {
        const char* expire;
        bool valid;
    } cases[] = {
        {"2026-12-23T12:50:14+08:00", false},  // the expiry instant itself
        {"2026-12-23T12:50:15+08:00", true},
        {"2026-12-22T23:50:14-05:00", false},  // the same instant written by a server in New York
        {"2026-12-22T23:50:15-05:00", true},
        {"2026-12-23T05:00:00-05:00", true},  // earlier as text, later as an instant
        {"2026-12-23T04:50:14.0000001Z", true},
        {"2026-12-23T12:50:13", false},  // no zone: device local time
        {"2026-12-23T12:50:15", true},
        {"tomorrow", false},
        {"2026-13-01T00:00:00Z", false},
        {"", false},
    };
    // A text that cannot be parsed, such as month 13 or an empty one, counts as expired; the
    // player then has no valid token instead of one that lasts forever.
    for (const Case& c : cases) {
        const TokenModel token = Token(c.expire);
        prefs->SetAccessToken(&token);
        EXPECT_EQ(prefs->IsAccessTokenValid(), c.valid) << c.expire;
    }
    // The expiry lies in the future, so only the empty token can make this one invalid.
    TokenModel noToken = Token("2027-01-01T00:00:00Z");
    noToken.token.clear();
    prefs->SetAccessToken(&noToken);
    EXPECT_FALSE(prefs->IsAccessTokenValid());
}

TEST_F(PlayerPrefs, SettingAndClearingTheTokenIsStoredAndNeverLogged) {
    testsupport::LogCapture log;
    prefs->ResetState();
    // The validity checks below rely on the fixture's clock standing before this expiry.
    const TokenModel token = Token("2026-03-02T10:00:00Z");
    prefs->SetAccessToken(&token);
    EXPECT_TRUE(prefs->IsAccessTokenValid());
    EXPECT_TRUE(prefs->isRefreshedToken);

    Restart();
    // Set by hand so that the false seen after ResetState is the work of ResetState and not just
    // the starting value.
    prefs->isRefreshedToken = true;
    prefs->ResetState();
    EXPECT_EQ(prefs->AccessToken(), "bearer-secret");
    EXPECT_TRUE(prefs->IsAccessTokenValid());
    EXPECT_FALSE(prefs->isRefreshedToken) << "a new run has not refreshed yet";

    const auto before = store->committedTransactions();
    prefs->SetAccessToken(nullptr);
    EXPECT_EQ(store->committedTransactions() - before, 1u);
    EXPECT_FALSE(prefs->IsAccessTokenValid());
    EXPECT_FALSE(prefs->isRefreshedToken);
    // Clearing keeps the keys and stores empty strings. The fallback "x" tells a stored empty
    // string from a missing key.
    EXPECT_TRUE(store->HasKey("token"));
    EXPECT_EQ(store->GetString("token", "x"), "");
    EXPECT_EQ(store->GetString("token_expire", "x"), "");
    EXPECT_FALSE(log.Contains("bearer-secret")) << log.Dump();
}

TEST_F(PlayerPrefs, SavingStampsTheProfileAndSetsTheUnsavedFlag) {
    // The flag is true on a fresh store, so it is first stored as 0 and loaded; otherwise the
    // check after the save would pass without the save doing anything.
    store->SetInt("has_local_unsaved_change", 0);
    store->Flush();
    Restart();
    prefs->ResetState();
    ASSERT_FALSE(prefs->HasLocalUnsavedChanges());
    // Edits the profile in memory through the returned reference. It reaches the store with the
    // save below.
    prefs->userModel().gold = 250;

    const auto before = store->committedTransactions();
    prefs->SaveUserInPlayerPref();
    // "user" and the flag are flushed one after the other.
    EXPECT_EQ(store->committedTransactions() - before, 2u);
    const std::string saveId = prefs->userModel().save_id;
    EXPECT_EQ(saveId.size(), 16u);
    EXPECT_TRUE(IsAlphanumeric(saveId)) << saveId;
    EXPECT_EQ(prefs->userModel().updated_at, DateTime::FormatRoundTrip(now));
    EXPECT_TRUE(prefs->HasLocalUnsavedChanges());
    EXPECT_EQ(store->GetInt("has_local_unsaved_change", -7), 1);
    EXPECT_EQ(ParseRecord<UserModel>(store->GetString("user")), prefs->userModel());

    // An hour later the stamp must move while the id stays, which shows that the save reads the
    // clock again but makes an id only when there is none.
    now += std::chrono::hours(1);
    prefs->SaveUserInPlayerPref();
    EXPECT_EQ(prefs->userModel().save_id, saveId) << "a line of saves keeps its id";
    EXPECT_EQ(prefs->userModel().updated_at, DateTime::FormatRoundTrip(now));
}

TEST_F(PlayerPrefs, AdoptingTheServerProfileKeepsTheLocalSaveId) {
    // The local id wins, the server's fills in when the local one is empty, and a new one of 16
    // characters is made when both are empty.
    struct Case {
        const char* local;
        const char* server;
        const char* kept;  // nullptr: a new id
    } cases[] = {{"AAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBB", "AAAAAAAAAAAAAAAA"},
                 {"", "BBBBBBBBBBBBBBBB", "BBBBBBBBBBBBBBBB"},
                 {"AAAAAAAAAAAAAAAA", "", "AAAAAAAAAAAAAAAA"},
                 {"", "", nullptr}};
    for (const Case& c : cases) {
        store->SetInt("has_local_unsaved_change", 0);
        store->Flush();
        Restart();
        prefs->ResetState();
        // The profile stored by the previous round is loaded again here, so the local id is set in
        // each round, even to an empty text.
        prefs->userModel().save_id = c.local;
        prefs->userModel().gold = 1;

        UserModel server;
        server.id = 77;
        server.name = "srv";
        server.gold = 900;
        server.unlocked_stage = 14;
        server.unlocked_extreme_stage = 2;
        server.save_id = c.server;
        // An old stamp that must not survive: adopting writes the current time over it, while
        // gold, id and stage are taken from the server.
        server.updated_at = "2020-01-01T00:00:00.0000000+00:00";
        server.user_equips = {{201, true}, {101, false}};
        prefs->InitUserWithServerData(server);

        const UserModel& adopted = prefs->userModel();
        if (c.kept) {
            EXPECT_EQ(adopted.save_id, c.kept) << c.local << "/" << c.server;
        } else {
            EXPECT_EQ(adopted.save_id.size(), 16u);
        }
        EXPECT_EQ(adopted.updated_at, DateTime::FormatRoundTrip(now));
        EXPECT_EQ(adopted.gold, 900);
        EXPECT_EQ(adopted.id, 77);
        EXPECT_EQ(adopted.unlocked_stage, 14);
        EXPECT_EQ(prefs->GetEquipAtSlot(EquipType::Headwear), 201);
        EXPECT_TRUE(prefs->HasLocalUnsavedChanges());
        EXPECT_EQ(store->GetInt("has_local_unsaved_change", -7), 1);
        EXPECT_EQ(ParseRecord<UserModel>(store->GetString("user")), adopted);
    }
}

TEST_F(PlayerPrefs, AnUnreadableProfileReadsAsEmptyAndIsKeptAsideAtTheNextSave) {
    // Broken in different ways: a wrong outer type, no JSON at all, a field of the wrong type, and
    // a bad list element beside a good gold value. In the last case the 5 gold is dropped as well,
    // as a profile is read whole or not at all.
    const char* texts[] = {"[1,2,3]", "not json at all", "\"gold\"", R"({"gold":"secret-lots"})",
                           R"({"gold":5,"user_equips":[7]})"};
    for (const char* text : texts) {
        testsupport::LogCapture log;
        LoadWithStored("user", text);
        EXPECT_EQ(prefs->userModel(), UserModel{}) << text;
        // Counted before the second load below, so it covers the warnings of one load.
        EXPECT_EQ(log.Count(LogLevel::Warning, "stored profile could not be read"), 1) << log.Dump();
        EXPECT_FALSE(log.Contains(text)) << "the profile's content stays out of the log";
        EXPECT_EQ(store->GetString("user"), text) << "loading must not overwrite it";

        Restart();
        prefs->ResetState();
        EXPECT_EQ(store->GetString("user"), text) << "still there in the next run";

        // The first save is the moment the old text would be lost, so it is moved to
        // "user_unreadable" while "user" receives the new profile.
        prefs->SaveUserInPlayerPref();
        EXPECT_EQ(ParseRecord<UserModel>(store->GetString("user")), prefs->userModel());
        EXPECT_EQ(store->GetString("user_unreadable"), text);
    }
}

// A profile stored by a build that let gold wrap, or edited by hand, is held to the game's range with a
// warning; the server would refuse every upload of it otherwise.
TEST_F(PlayerPrefs, AStoredProfileOutOfRangeIsHeldToTheRangeAndEarningSaturates) {
    // Negative gold is raised to 0 and too much is cut to MAX_GOLD. The stage 2000000000 still
    // fits in 32 bits, so it is the game's own limit that cuts it. Values within range, such as
    // the 12 gold, stay as they are.
    const struct Case {
        const char* text;
        std::int64_t gold;
        std::int32_t stage;
    } cases[] = {
        {R"({"gold":-9223372036854775807,"unlocked_stage":4})", 0, 4},
        {R"({"gold":9223372036854775807,"unlocked_stage":4})", UserModel::MAX_GOLD, 4},
        {R"({"gold":12,"unlocked_stage":2000000000})", 12, UserModel::MAX_STAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::LogCapture log;
        LoadWithStored("user", c.text);
        EXPECT_EQ(prefs->userModel().gold, c.gold);
        EXPECT_EQ(prefs->userModel().unlocked_stage, c.stage);
        EXPECT_EQ(log.Count(LogLevel::Warning, "was out of range"), 1) << log.Dump();
    }

    // With room for 3, earning 2 is paid in full. Earning 5 then pays the 1 that is left and the
    // next 5 pays 0, which accounts for the two warnings. A negative amount pays 0 and takes
    // nothing away.
    prefs->userModel().gold = UserModel::MAX_GOLD - 3;
    testsupport::LogCapture log;
    EXPECT_EQ(prefs->EarnGold(2), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "gold is at its highest"), 0);
    EXPECT_EQ(prefs->EarnGold(5), 1);
    EXPECT_EQ(prefs->userModel().gold, UserModel::MAX_GOLD);
    EXPECT_EQ(prefs->EarnGold(5), 0);
    EXPECT_EQ(prefs->EarnGold(-5), 0);
    EXPECT_EQ(prefs->userModel().gold, UserModel::MAX_GOLD);
    EXPECT_EQ(log.Count(LogLevel::Warning, "gold is at its highest"), 2) << log.Dump();
}

TEST_F(PlayerPrefs, AServerProfileNamingItemsOutsideTheCatalogueIsAdoptedWithoutThem) {
    UserModel server;
    server.id = 77;
    server.gold = 900;
    // The ids -5 and 2 to the power 62 are to be dropped, and 201 and 101 must keep their order
    // and their equipped state. The shift starts from a 64-bit 1, as a plain int is too narrow for
    // it.
    server.user_equips = {{-5, true}, {201, true}, {std::int64_t{1} << 62, false}, {101, false}};
    testsupport::LogCapture log;
    prefs->InitUserWithServerData(server);
    ASSERT_EQ(prefs->userModel().user_equips.size(), 2u);
    EXPECT_EQ(prefs->userModel().user_equips[0].equip_id, 201);
    EXPECT_EQ(prefs->userModel().user_equips[1].equip_id, 101);
    EXPECT_EQ(prefs->GetEquipAtSlot(EquipType::Headwear), 201);
    // One warning covers both dropped items and gives their number.
    EXPECT_EQ(log.Count(LogLevel::Warning, "2 item(s) the catalogue does not have"), 1) << log.Dump();
    EXPECT_EQ(ParseRecord<UserModel>(store->GetString("user")), prefs->userModel()) << "stored without them";
}
