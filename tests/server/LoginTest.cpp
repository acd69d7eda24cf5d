/*
 * These tests drive phone login over HTTP, from asking for a PIN to using the token it buys. A
 * post to the login or resend route puts a PIN in the outbox file, the test reads it there as the
 * phone's owner would read an SMS, and the auth route trades it for a token that opens the
 * profile. Each test starts its own server, so send budgets, accounts and log lines begin empty.
 * Expiry and send limits are reached by moving the server's clock with Advance, not by waiting.
 * Sends count against a limit for each phone, so adding one to a test can turn a later 200 into a
 * 429.
 */
#include <sys/stat.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/profile/records/RecordJson.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// Dial code, one hyphen, then the number. The resend requests below spell the same phone out in
// raw JSON, and the masked form expected in the profile ends in its last three digits, so all of
// them must change together.
constexpr const char* PHONE = "886-912345678";

// Walks the whole path once, and each step feeds the next: the outbox gives the PIN, the PIN gives
// the token, the token opens the profile.
TEST(ServerLogin, PinFromTheOutboxLogsInAndCreatesTheAccountOnce) {
    ServerHarness server;
    const HttpReply start = server.Post("/api/v1/users/login", LoginBody(PHONE));
    ASSERT_EQ(start.status, 200) << start.body;
    const auto response = game::ParseRecord<game::LoginResponse>(start.body);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->pin, "") << "the PIN travels only by SMS";

    const std::string pin = server.LastPinFor(PHONE);
    // Counted in characters, not by value: a PIN below 100000 must keep its leading zeros.
    ASSERT_EQ(pin.size(), 6u);
    EXPECT_EQ(pin.find_first_not_of("0123456789"), std::string::npos);

    struct stat info {};
    // The outbox holds PINs that still work, so only its owner may read or write it. The mask 0777
    // drops the file type bits that st_mode also carries.
    ASSERT_EQ(::stat(server.outboxPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const HttpReply auth = server.Post("/api/v1/auth", LoginBody(PHONE, pin));
    ASSERT_EQ(auth.status, 200) << auth.body;
    const auto token = game::ParseRecord<game::TokenModel>(auth.body);
    ASSERT_TRUE(token);
    // The body repeats the HTTP status in a field of its own, and both have to say 200.
    EXPECT_EQ(token->code, 200);
    EXPECT_EQ(token->token.size(), 64u);
    // Thirty days ahead, written with its UTC offset.
    ASSERT_EQ(token->expire.size(), 25u) << token->expire;
    // Ten characters of date, a T and eight of time make 19, so the offset starts at index 19 and
    // its six characters bring the total to 25. The length is asserted first because substr would
    // throw on a text shorter than 19.
    EXPECT_EQ(token->expire.substr(19), "+00:00");

    const HttpReply me = server.Get("/api/v1/me", token->token);
    ASSERT_EQ(me.status, 200) << me.body;
    const auto profile = game::ParseRecord<game::UserModel>(me.body);
    ASSERT_TRUE(profile);
    EXPECT_NE(profile->id, 0);
    ASSERT_EQ(profile->user_identities.size(), 1u);
    // The profile shows four stars and the last three digits: 912345678 becomes "****678", without
    // the dial code.
    EXPECT_EQ(profile->user_identities[0].masked_platform_user_id, "****678");

    // A PIN is good for one login only.
    EXPECT_EQ(server.Post("/api/v1/auth", LoginBody(PHONE, pin)).status, 400);

    // Logging in again with the same phone reaches the same account.
    const std::string again = server.Login(PHONE);
    // Login asks for a PIN of its own, as the first one is spent. It is this phone's second send,
    // within the limit of three.
    ASSERT_FALSE(again.empty());
    const auto second = game::ParseRecord<game::UserModel>(server.Get("/api/v1/me", again).body);
    ASSERT_TRUE(second);
    // The profile id was checked to be non-zero above, so equal ids here mean one stored account
    // and not two empty records.
    EXPECT_EQ(second->id, profile->id);
}

// A phone has one valid PIN at a time: the resend makes the first one useless, even though its
// line stays in the outbox.
TEST(ServerLogin, ResendReplacesTheEarlierPin) {
    ServerHarness server;
    ASSERT_EQ(server.Post("/api/v1/users/login", LoginBody(PHONE)).status, 200);
    const std::string first = server.LastPinFor(PHONE);
    ASSERT_EQ(server.Post("/api/v1/users/phone_pin", R"({"phone":"886-912345678"})").status, 200);
    const std::string second = server.LastPinFor(PHONE);
    EXPECT_EQ(server.OutboxLinesFor(PHONE), 2);
    // One draw in a million repeats the PIN; the old one is then indistinguishable from the new.
    if (first != second) {
        // This counts as one wrong try against the new PIN at most, well below the five that would
        // kill it.
        EXPECT_EQ(server.Post("/api/v1/auth", LoginBody(PHONE, first)).status, 400);
    }
    EXPECT_EQ(server.Post("/api/v1/auth", LoginBody(PHONE, second)).status, 200);
}

// Different answers would tell a stranger which phones have an account, so status and body must
// both match on both routes.
TEST(ServerLogin, RegisteredAndUnregisteredPhonesGetTheSameAnswer) {
    ServerHarness server;
    ASSERT_FALSE(server.Login(PHONE).empty());
    const HttpReply known = server.Post("/api/v1/users/login", LoginBody(PHONE));
    const HttpReply unknown = server.Post("/api/v1/users/login", LoginBody("1-5550001234"));
    EXPECT_EQ(known.status, unknown.status);
    EXPECT_EQ(known.body, unknown.body);
    // This is the third send for PHONE, after the one inside Login and the one above, so it just
    // fits the limit. One more before it would bring a 429 here and break the comparison.
    const HttpReply knownResend = server.Post("/api/v1/users/phone_pin", R"({"phone":"886-912345678"})");
    // A third number, which has asked for nothing before: a resend without an earlier login
    // request must not stand out either.
    const HttpReply unknownResend = server.Post("/api/v1/users/phone_pin", R"({"phone":"44-7700900123"})");
    EXPECT_EQ(knownResend.status, unknownResend.status);
    EXPECT_EQ(knownResend.body, unknownResend.body);
}

TEST(ServerLogin, FiveWrongTriesKillThePin) {
    ServerHarness server;
    ASSERT_EQ(server.Post("/api/v1/users/login", LoginBody(PHONE)).status, 200);
    const std::string pin = server.LastPinFor(PHONE);
    // Picks a PIN sure to differ from the real one, even when the real one happens to be all
    // zeros.
    const std::string wrong = pin == "000000" ? "111111" : "000000";
    // All five wrong tries get the plain 400. The lock shows from the sixth try on, and it is met
    // even with the right PIN.
    for (int i = 0; i < 5; ++i) {
        const HttpReply reply = server.Post("/api/v1/auth", LoginBody(PHONE, wrong));
        EXPECT_EQ(reply.status, 400) << "try " << i;
        const auto error = game::ParseRecord<game::NetworkError>(reply.body);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->err_code, 400);
        EXPECT_FALSE(error->message.empty());
    }
    const HttpReply locked = server.Post("/api/v1/auth", LoginBody(PHONE, pin));
    EXPECT_EQ(locked.status, 429) << "the right PIN no longer opens anything";
    // A new PIN starts afresh.
    ASSERT_EQ(server.Post("/api/v1/users/phone_pin", R"({"phone":"886-912345678"})").status, 200);
    EXPECT_EQ(server.Post("/api/v1/auth", LoginBody(PHONE, server.LastPinFor(PHONE))).status, 200);
}

// A PIN stops working when it is exactly 300 seconds old. PHONE's own PIN is not tried at 299
// seconds, because a successful login would use it up before the last check.
TEST(ServerLogin, PinExpiresAfterFiveMinutes) {
    ServerHarness server;
    ASSERT_EQ(server.Post("/api/v1/users/login", LoginBody(PHONE)).status, 200);
    server.Advance(std::chrono::seconds(299));
    ASSERT_EQ(server.Post("/api/v1/users/login", LoginBody("1-5550001234")).status, 200);
    // Shows that login as such works at this moment, so the refusal below comes from the PIN's
    // age.
    EXPECT_EQ(
        server.Post("/api/v1/auth", LoginBody("1-5550001234", server.LastPinFor("1-5550001234"))).status, 200)
        << "a fresh PIN works";

    const std::string pin = server.LastPinFor(PHONE);
    server.Advance(std::chrono::seconds(1));
    EXPECT_EQ(server.Post("/api/v1/auth", LoginBody(PHONE, pin)).status, 400) << "300 s old";
}

// The limit looks back over a sliding ten minutes and is shared by the login and resend routes.
// Sends are made at 0, 60 and 60 seconds, and the fourth, also at 60, is refused.
TEST(ServerLogin, AtMostThreeSendsPerPhoneInTenMinutes) {
    ServerHarness server;
    EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody(PHONE)).status, 200);
    server.Advance(std::chrono::seconds(60));
    EXPECT_EQ(server.Post("/api/v1/users/phone_pin", R"({"phone":"886-912345678"})").status, 200);
    EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody(PHONE)).status, 200);
    const HttpReply fourth = server.Post("/api/v1/users/phone_pin", R"({"phone":"886-912345678"})");
    EXPECT_EQ(fourth.status, 429);
    EXPECT_EQ(server.OutboxLinesFor(PHONE), 3) << "a refused send sends nothing";
    // Other phones are not affected.
    EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody("1-5550001234")).status, 200);
    // Ten minutes after the first send, one send is free again, and only one.
    server.Advance(std::chrono::seconds(540));
    // The clock now stands at 600 seconds: the send at 0 has left the window and the two at 60 are
    // still in it, which leaves room for one. Had the refused fourth request counted, there would
    // be three at 60 and this one would fail.
    EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody(PHONE)).status, 200);
    EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody(PHONE)).status, 429);
}

// Every spelling of one number shares one PIN budget and one account.
TEST(ServerLogin, LeadingZerosSpellTheSameNumber) {
    ServerHarness server;
    // Leading zeros are dropped on both sides of the hyphen, so all three spellings come down to
    // 65-90000003 and use up its three sends.
    for (const char* spelling : {"65-90000003", "065-90000003", "65-090000003"})
        EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody(spelling)).status, 200) << spelling;
    EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody("0065-0090000003")).status, 429)
        << "a fourth send within ten minutes, however it is written";
    EXPECT_EQ(server.OutboxLinesFor("65-90000003"), 3) << "the outbox names the one spelling";

    // Eleven minutes empty the ten-minute window. Login needs a send of its own and would
    // otherwise be refused.
    server.Advance(std::chrono::seconds(11 * 60));
    const std::string first = server.Login("65-90000003");
    ASSERT_FALSE(first.empty());
    server.Advance(std::chrono::seconds(11 * 60));
    // Another spelling: the PIN arrives for the number, and logging in with that spelling finds the account.
    ASSERT_EQ(server.Post("/api/v1/users/login", LoginBody("065-090000003")).status, 200);
    const std::string pin = server.LastPinFor("65-90000003");
    const HttpReply auth = server.Post("/api/v1/auth", LoginBody("065-090000003", pin));
    ASSERT_EQ(auth.status, 200) << auth.body;
    const std::string second = JsonText(auth.body, "token");
    ASSERT_FALSE(second.empty());
    // Gives 0 when the profile cannot be read. That is why the id is checked against 0 before the
    // two are compared: two failed reads would otherwise pass as one account.
    const auto idOf = [&server](const std::string& token) {
        const auto me = game::ParseRecord<game::UserModel>(server.Get("/api/v1/me", token).body);
        return me ? me->id : 0;
    };
    EXPECT_NE(idOf(first), 0);
    EXPECT_EQ(idOf(first), idOf(second)) << "one account";
    // Nothing is left of the number once its zeros are dropped, so length is judged after that
    // step.
    EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody("65-0000")).status, 400)
        << "too short without its zeros";
}

// Each body breaks one rule of the phone's form, the platform, the JSON shape or a field's type: a
// phone or PIN sent as a JSON number is refused as well. The answer must be a readable error
// record, not just a status.
TEST(ServerLogin, MalformedLoginRequestsAreRefusedWithoutSending) {
    ServerHarness server;
    const struct {
        const char* path;
        const char* body;
    } cases[] = {
        {"/api/v1/users/login", R"({"platform":"mobile","platform_user_id":"886912345678"})"},    // no hyphen
        {"/api/v1/users/login", R"({"platform":"mobile","platform_user_id":"886-9123-45678"})"},  // two
        {"/api/v1/users/login", R"({"platform":"mobile","platform_user_id":"-912345678"})"},  // no dial code
        {"/api/v1/users/login",
         R"({"platform":"mobile","platform_user_id":"88612-912345678"})"},                 // dial code 5
        {"/api/v1/users/login", R"({"platform":"mobile","platform_user_id":"886-123"})"},  // too short
        {"/api/v1/users/login",
         R"({"platform":"mobile","platform_user_id":"886-1234567890123"})"},  // 16 digits
        {"/api/v1/users/login", R"({"platform":"mobile","platform_user_id":"886-91234567a"})"},
        {"/api/v1/users/login", R"({"platform":"mobile","platform_user_id":"886-912 345678"})"},
        {"/api/v1/users/login", R"({"platform":"mobile","platform_user_id":""})"},
        {"/api/v1/users/login", R"({"platform":"email","platform_user_id":"886-912345678"})"},
        {"/api/v1/users/login", R"({"platform":"mobile","platform_user_id":886912345678})"},
        {"/api/v1/users/login", R"(["mobile"])"},
        {"/api/v1/users/login", "platform=mobile"},
        {"/api/v1/users/phone_pin", R"({"phone":"+886-912345678"})"},
        {"/api/v1/users/phone_pin", R"({"phone":null})"},
        {"/api/v1/auth", R"({"platform":"mobile","platform_user_id":"886 912345678","pin":"123456"})"},
        {"/api/v1/auth", R"({"platform":"mobile","platform_user_id":"886-912345678","pin":123456})"},
    };
    for (const auto& c : cases) {
        const HttpReply reply = server.Post(c.path, c.body);
        EXPECT_EQ(reply.status, 400) << c.path << " " << c.body;
        const auto error = game::ParseRecord<game::NetworkError>(reply.body);
        ASSERT_TRUE(error) << reply.body;
        EXPECT_EQ(error->err_code, 400);
        EXPECT_FALSE(error->message.empty());
    }
    // The refused spellings differ in what stands before the number, so the count asks for the
    // bare number.
    EXPECT_EQ(server.OutboxLinesFor("912345678"), 0);
}

// Login makes two requests and the PUT is the third; reading the PIN from the outbox makes none.
// So three lines are expected, in the order of the requests.
TEST(ServerLogin, LogLinesNameTheRequestButNeverThePinOrToken) {
    ServerHarness server;
    const std::string token = server.Login(PHONE);
    ASSERT_FALSE(token.empty());
    const std::string pin = server.LastPinFor(PHONE);
    // The save id is a marker: finding it in the log would mean that request bodies are written
    // there.
    ASSERT_EQ(server.Put("/api/v1/me", R"({"save_id":"secretSaveId1234"})", token).status, 200);

    // One JSON object a line, for log tools to read.
    const auto lines = server.WaitForLogLines(3);
    ASSERT_EQ(lines.size(), 3u);
    const char* expected[][2] = {
        {"POST", "/api/v1/users/login"}, {"POST", "/api/v1/auth"}, {"PUT", "/api/v1/me"}};
    for (std::size_t i = 0; i < 3; ++i) {
        // With exceptions turned off, a line that is not JSON parses to a discarded value, which
        // is no object, so the next check fails and prints the line.
        const auto entry = nlohmann::json::parse(lines[i], nullptr, false);
        ASSERT_TRUE(entry.is_object()) << lines[i];
        EXPECT_EQ(entry.value("method", ""), expected[i][0]) << lines[i];
        EXPECT_EQ(entry.value("path", ""), expected[i][1]) << lines[i];
        EXPECT_EQ(entry.value("status", 0), 200) << lines[i];
        // The key must be tested first: reading a missing key from a const JSON object with [] is
        // undefined.
        EXPECT_TRUE(entry.contains("ms") && entry["ms"].is_number()) << lines[i];
        EXPECT_EQ(entry.value("client", ""), "127.0.0.1") << lines[i];
        EXPECT_TRUE(entry.value("time", "").ends_with("Z")) << lines[i];
    }
    // Searches the raw text of each line, so a secret is found in whatever field it might turn up.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(pin), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(PHONE), std::string::npos) << line;
        EXPECT_EQ(line.find("secretSaveId"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace servertest
