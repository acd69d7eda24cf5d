#include "game/profile/records/RecordJson.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace game {
namespace {

UserModel SampleUser() {
    UserModel user;
    user.id = 9007199254740993;       // 2^53 + 1: lost by any reader that goes through a double
    user.name = "Mia \"chomp\" Lee";  // quotes must be escaped
    user.gold = 5000000000;           // beyond 32 bits
    user.unlocked_stage = 12;
    user.unlocked_extreme_stage = 3;
    user.save_id = "aB3dE5gH7jK9mN1p";
    user.updated_at = "2024-03-05T15:07:09.1234567+08:00";
    user.user_identities = {{{77}, "+86-138****1234"}};
    user.user_equips = {{1001, true}, {1002, false}};
    user.stage_bests = {{1, 2, 48}};
    user.gift_day = "2024-03-05";
    user.gift_streak = 3;
    return user;
}

TEST(RecordJson, UserModelWritesEveryKeyInDeclaredOrder) {
    EXPECT_EQ(ToJson(SampleUser()),
              R"({"id":9007199254740993,"name":"Mia \"chomp\" Lee","gold":5000000000,"unlocked_stage":12,)"
              R"("unlocked_extreme_stage":3,"save_id":"aB3dE5gH7jK9mN1p",)"
              R"("updated_at":"2024-03-05T15:07:09.1234567+08:00",)"
              R"("user_identities":[{"id":77,"masked_platform_user_id":"+86-138****1234"}],)"
              R"("user_equips":[{"equip_id":1001,"is_equipped":true},{"equip_id":1002,"is_equipped":false}],)"
              R"("stage_bests":[{"mode":1,"stage":2,"score":48}],"gift_day":"2024-03-05","gift_streak":3})");
    EXPECT_EQ(ToJson(UserModel{}),
              R"({"id":0,"name":"","gold":0,"unlocked_stage":0,"unlocked_extreme_stage":0,"save_id":"",)"
              R"("updated_at":"","user_identities":[],"user_equips":[],"stage_bests":[],"gift_day":"",)"
              R"("gift_streak":0})");
}

TEST(RecordJson, UserModelRoundTripKeepsSixtyFourBitValuesExactly) {
    UserModel user = SampleUser();
    auto back = ParseRecord<UserModel>(ToJson(user));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, user);

    // Both ends of the range. INT64_MIN is the harder one: its magnitude, 9223372036854775808, is
    // one more than INT64_MAX, so a reader that parses the digits as a signed value and then
    // negates would overflow.
    user.id = INT64_MAX;
    user.gold = INT64_MIN;
    back = ParseRecord<UserModel>(ToJson(user));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->id, INT64_MAX);
    EXPECT_EQ(back->gold, INT64_MIN);
}

// A missing key, an explicit null and an empty value all end in the same record, so a caller can't
// tell them apart afterwards. The last text adds whitespace around and inside the object.
TEST(RecordJson, AbsentNullAndEmptyValuesAllReadAsDefaults) {
    for (const char* text : {
             "{}",
             R"({"id":null,"name":null,"gold":null,"unlocked_stage":null,"unlocked_extreme_stage":null,)"
             R"("save_id":null,"updated_at":null,"user_identities":null,"user_equips":null})",
             R"({"name":"","save_id":"","updated_at":"","user_identities":[],"user_equips":[]})",
             " \n{ }\t",
         }) {
        SCOPED_TRACE(text);
        const auto user = ParseRecord<UserModel>(text);
        ASSERT_TRUE(user) << user.error().message;
        EXPECT_EQ(*user, UserModel{});
        EXPECT_TRUE(user->user_equips.empty());
    }
}

// Unknown keys are skipped at the top level and inside array elements alike. The element here has
// no is_equipped, which therefore reads as false.
TEST(RecordJson, UnknownKeysAreIgnoredAndNotWrittenBack) {
    const auto user = ParseRecord<UserModel>(
        R"({"gold":10,"vip":{"level":[1,2,{"x":null}]},"created_at":"2020","user_equips":[{"equip_id":5,"colour":"red"}]})");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->gold, 10);
    ASSERT_EQ(user->user_equips.size(), 1u);
    EXPECT_EQ(user->user_equips[0], (UserEquipModel{5, false}));
    // The record has nowhere to hold unknown keys, so reading and writing back loses them.
    const std::string out = ToJson(*user);
    EXPECT_EQ(out.find("vip"), std::string::npos);
    EXPECT_EQ(out.find("created_at"), std::string::npos);
    EXPECT_EQ(out.find("colour"), std::string::npos);
}

// A parser that recursed once per bracket would need 200,000 stack frames and crash the whole test
// program rather than fail one test. Reading gold after the nested value shows that parsing
// carries on correctly behind it.
TEST(RecordJson, DeeplyNestedValuesUnderUnknownKeysDoNotExhaustTheStack) {
    const std::string text = "{\"x\":" + std::string(200000, '[') + std::string(200000, ']') + ",\"gold\":3}";
    const auto user = ParseRecord<UserModel>(text);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->gold, 3);
}

TEST(RecordJson, BodiesThatAreNotAnObjectGiveAnErrorAndNoRecord) {
    struct Case {
        const char* text;
        const char* expected;  // fragment of the error
    };
    // The whole text must be a single JSON value, so "{} {}" fails although each half is valid.
    // Valid JSON of another type gets its own error, which names the type found.
    for (const Case& c : {
             Case{"", "not valid JSON"},
             Case{"not json", "not valid JSON"},
             Case{R"({"gold":12)", "not valid JSON"},  // truncated
             Case{R"({"gold":12,})", "not valid JSON"},
             Case{"{\"name\":\"\xff\"}", "not valid JSON"},  // broken UTF-8
             Case{"{} {}", "not valid JSON"},
             Case{R"({"gold":1e400})", "not valid JSON"},  // too big for a double
             Case{"[]", "expected a JSON object, got array"},
             Case{R"([{"gold":1}])", "expected a JSON object, got array"},
             Case{"null", "expected a JSON object, got null"},
             Case{"42", "expected a JSON object, got number"},
             Case{R"("{}")", "expected a JSON object, got string"},
         }) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseRecord<UserModel>(c.text);
        EXPECT_FALSE(parsed);
        const RecordError error = parsed.error();
        EXPECT_NE(error.message.find(c.expected), std::string::npos) << error.message;
        // The expected kind is derived from the expected fragment, so a new row for malformed text
        // must begin with exactly "not valid JSON"; any other fragment is taken to mean
        // NotAnObject.
        EXPECT_EQ(error.kind, std::string_view(c.expected).starts_with("not valid JSON")
                                  ? RecordError::Kind::NotJson
                                  : RecordError::Kind::NotAnObject);
        // The same bodies are refused for a second record type, so the refusal doesn't depend on
        // UserModel's fields.
        EXPECT_FALSE(ParseRecord<NetworkError>(c.text));
    }
}

// One bad value rejects the record even when the rest is fine. The message gives the path to it:
// keys joined by dots, with array positions counted from 0 in brackets, as in
// user_equips[0].is_equipped.
TEST(RecordJson, WrongTypedValuesFailTheWholeReadNamingTheKey) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : {
             // The range rows sit one step outside the field's type: 2147483648 is INT32_MAX + 1
             // and 9223372036854775808 is INT64_MAX + 1. 1e300 fits a double, so it parses and
             // fails here as out of range, whereas 1e400 already fails as invalid JSON. A null
             // array element is an error, although null under a key reads as the default.
             Case{R"({"gold":"100"})", "gold: expected an integer, got string"},
             Case{R"({"gold":""})", "gold: expected an integer, got string"},
             Case{R"({"gold":true})", "gold: expected an integer, got boolean"},
             Case{R"({"gold":1.5})", "gold: expected a whole number"},
             Case{R"({"gold":9223372036854775808})", "gold: number out of range"},
             Case{R"({"gold":1e300})", "gold: number out of range"},
             Case{R"({"unlocked_stage":2147483648})", "unlocked_stage: number out of range"},
             Case{R"({"unlocked_extreme_stage":-2147483649})", "unlocked_extreme_stage: number out of range"},
             Case{R"({"save_id":123})", "save_id: expected a string, got number"},
             Case{R"({"user_equips":{}})", "user_equips: expected an array, got object"},
             Case{R"({"user_equips":[{"equip_id":1},7]})", "user_equips[1]: expected an object, got number"},
             Case{R"({"user_equips":[null]})", "user_equips[0]: expected an object, got null"},
             Case{R"({"user_equips":[{"equip_id":1,"is_equipped":1}]})",
                  "user_equips[0].is_equipped: expected true or false, got number"},
             Case{R"({"user_identities":[{"id":"x"}]})", "user_identities[0].id: expected an integer"},
         }) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseRecord<UserModel>(c.text);
        EXPECT_FALSE(parsed);
        const RecordError error = parsed.error();
        EXPECT_NE(error.message.find(c.expected), std::string::npos) << error.message;
        EXPECT_EQ(error.kind, RecordError::Kind::WrongValue);
    }
}

TEST(RecordJson, ARequiredKeyAbsentOrNullIsMissingAndNamed) {
    // Naming keys here turns off the default for them: absent and null both become Missing. Both
    // texts supply expire, so token is the one key that can be reported.
    constexpr std::string_view REQUIRED[] = {"token", "expire"};
    for (const char* text : {R"({"expire":"2027-01-01T00:00:00Z"})", R"({"token":null,"expire":"x"})"}) {
        SCOPED_TRACE(text);
        const auto parsed = ParseRecord<TokenModel>(text, REQUIRED);
        EXPECT_FALSE(parsed);
        const RecordError error = parsed.error();
        EXPECT_EQ(error.kind, RecordError::Kind::Missing);
        EXPECT_EQ(error.message, "token: missing");
    }
    // Required means present, not well formed: "x" is accepted as an expire value.
    EXPECT_TRUE(ParseRecord<TokenModel>(R"({"token":"t","expire":"x"})", REQUIRED));
}

TEST(RecordJson, WholeNumbersWrittenAsFloatsAreAccepted) {
    const auto user = ParseRecord<UserModel>(R"({"gold":250.0,"unlocked_stage":-2147483648.0,"id":-9.0})");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->gold, 250);
    EXPECT_EQ(user->unlocked_stage, INT32_MIN);
    EXPECT_EQ(user->id, -9);
}

// A repeated key is not an error; the later value replaces the earlier one.
TEST(RecordJson, LastOfDuplicateKeysWins) {
    const auto user = ParseRecord<UserModel>(R"({"gold":1,"gold":2})");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->gold, 2);
}

TEST(RecordJson, TextsWithControlCharactersAndEmojiRoundTrip) {
    UserModel user;
    user.name = "line\nbreak\ttab \x01 \xF0\x9F\x8D\x94 \xE4\xB8\xAD";
    const auto back = ParseRecord<UserModel>(ToJson(user));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, user.name);
}

// The byte 0xFF never occurs in UTF-8. Writing turns it into U+FFFD, the bytes EF BF BD, so that
// one character is lost but the record stays readable; the reader, by contrast, refuses such a
// byte.
TEST(RecordJson, InvalidUtf8IsReplacedOnWriteInsteadOfFailing) {
    UserModel user;
    user.name = "bad\xff";
    user.gold = 7;
    const std::string out = ToJson(user);
    const auto back = ParseRecord<UserModel>(out);
    ASSERT_TRUE(back) << out;
    EXPECT_EQ(back->name, "bad\xEF\xBF\xBD");
    EXPECT_EQ(back->gold, 7);
}

TEST(RecordJson, VersionAbsentOrNullIsNotTheSameAsEmpty) {
    struct Case {
        const char* text;
        std::optional<std::string> version;
    };
    for (const Case& c : {
             Case{"{}", std::nullopt},
             Case{R"({"version":null})", std::nullopt},
             Case{R"({"version":""})", std::string()},
             Case{R"({"version":"1.2.3"})", std::string("1.2.3")},
         }) {
        SCOPED_TRACE(c.text);
        const auto response = ParseRecord<VersionResponse>(c.text);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->version, c.version);
        EXPECT_EQ(ParseRecord<VersionResponse>(ToJson(*response)), *response);
    }
    EXPECT_EQ(ToJson(VersionResponse{}), R"({"version":null,"server_time":""})");
    EXPECT_EQ(ToJson(VersionResponse{"", "2027-01-02T06:40:00Z"}),
              R"({"version":"","server_time":"2027-01-02T06:40:00Z"})");
    EXPECT_FALSE(ParseRecord<VersionResponse>(R"({"version":1.2})"));
}

// The records are filled by position, so swapping two fields of the same type would still compile;
// the expected texts catch it.
TEST(RecordJson, RequestAndResponseRecordsUseTheirKeysInOrder) {
    EXPECT_EQ(ToJson(LoginParams{"mobile", "86-13800000000", "1234"}),
              R"({"platform":"mobile","platform_user_id":"86-13800000000","pin":"1234"})");
    EXPECT_EQ(ToJson(SendPhonePinParams{"1-5551234567"}), R"({"phone":"1-5551234567"})");
    EXPECT_EQ(ToJson(TokenModel{200, "2030-01-01T00:00:00Z", "abc"}),
              R"({"code":200,"expire":"2030-01-01T00:00:00Z","token":"abc"})");
    EXPECT_EQ(ToJson(LoginResponse{1, "0000"}), R"({"status":1,"pin":"0000"})");
    EXPECT_EQ(ToJson(NetworkError{401, "user_unauthorized"}),
              R"({"err_code":401,"message":"user_unauthorized"})");
    EXPECT_EQ(ToJson(CountryCodeModel{{3}, "Bahamas", "1242", "BS", "x"}),
              R"({"id":3,"name":"Bahamas","dial_code":"1242","code":"BS","flag":"x"})");

    // Keys may arrive in any order and are matched by name, not position.
    const auto token = ParseRecord<TokenModel>(R"({"token":"t","expire":"2030-01-01","code":0,"extra":1})");
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, (TokenModel{0, "2030-01-01", "t"}));
    const auto error = ParseRecord<NetworkError>(R"({"err_code":401})");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, (NetworkError{401, ""}));
}

TEST(RecordJson, CountryCodeListIsReadByWrappingTheBareArray) {
    const auto list =
        ParseCountryCodeList(R"([{"id":1,"name":"Canada","dial_code":"1","code":"CA","flag":"f"},)"
                             R"( {"dial_code":"44"},)"
                             R"( {"dial_code":"20","unknown":true}])");
    ASSERT_TRUE(list) << list.error().message;
    ASSERT_EQ(list->array.size(), 3u);
    EXPECT_EQ(list->array[0], (CountryCodeModel{{1}, "Canada", "1", "CA", "f"}));
    EXPECT_EQ(list->array[1].dial_code, "44");
    EXPECT_EQ(list->array[2].dial_code, "20");

    const auto empty = ParseCountryCodeList("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->array.empty());

    // Each text must fail despite the wrapping: empty, cut short, an object instead of an array,
    // elements that aren't objects, and text after the array.
    for (const char* text : {"", "[{\"dial_code\":\"1\"}", "{\"dial_code\":\"1\"}", "[1,2]", "[] garbage"}) {
        SCOPED_TRACE(text);
        const auto parsed = ParseCountryCodeList(text);
        EXPECT_FALSE(parsed);
        EXPECT_FALSE(parsed.error().message.empty());
    }
}

// Reads a data file as raw bytes, from CHOMPCHAIN_DATA_DIR if it is set and otherwise from the
// source tree. A file that can't be opened gives an empty string and no error, so the caller has
// to check for that.
std::string ReadDataFile(const std::string& name) {
    const char* dir = std::getenv("CHOMPCHAIN_DATA_DIR");
    const std::string root = dir ? dir : CHOMPCHAIN_SOURCE_DIR "/data";
    std::ifstream in(root + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RecordJson, TheShippedCountryCodeListReadsWithRealEntries) {
    const std::string text = ReadDataFile("country_codes.json");
    ASSERT_FALSE(text.empty());
    const auto list = ParseCountryCodeList(text);
    ASSERT_TRUE(list) << list.error().message;
    // A lower bound, so entries can be added to the list without changing the test.
    ASSERT_GE(list->array.size(), 176u);

    bool hasUs = false, hasChina = false, hasBahamas = false;
    for (const CountryCodeModel& entry : list->array) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(entry.name.empty());
        EXPECT_EQ(entry.code.size(), 2u);
        EXPECT_FALSE(entry.flag.empty());
        // An empty code would slip through both checks below: find_first_not_of returns npos for
        // it, and its [0] is the terminator, not '0'.
        ASSERT_FALSE(entry.dial_code.empty());
        EXPECT_EQ(entry.dial_code.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_NE(entry.dial_code[0], '0');
        // Country and dial code must match within one entry, since dial code "1" alone could
        // belong to another country such as Canada. Once set, a flag stays set for the rest of the
        // loop.
        hasUs |= entry.code == "US" && entry.dial_code == "1";
        hasChina |= entry.code == "CN" && entry.dial_code == "86";
        hasBahamas |= entry.code == "BS" && entry.dial_code == "1242";
    }
    EXPECT_TRUE(hasUs);
    EXPECT_TRUE(hasChina);
    EXPECT_TRUE(hasBahamas);
}

}  // namespace
}  // namespace game
