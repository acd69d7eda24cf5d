/*
 * Checks over HTTP how the server keeps a player's profile: storing and merging uploads, refusing
 * bad ones, guarding access by token and deleting the account. All tests but the deletion one use
 * a fixture that logs one phone in and holds the token its helper reads the profile with, so a
 * test that obtains a new token has to put it there. Uploads are read back through a separate
 * request, which shows what was stored and not just what was answered. Tests that depend on a
 * token's age stop the harness's clock before logging in, then move it by hand. The deletion test
 * starts its own server and also queries the database directly.
 */
#include <string>

#include <gtest/gtest.h>

#include "game/profile/records/RecordJson.h"
#include "server/ServerDatabase.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

constexpr const char* PHONE = "886-912345678";

// Googletest builds a new fixture object for each test, so each has its own harness and logs the
// same phone in anew. Several tests count on that account starting with gold 0.
class ServerProfile : public ::testing::Test {
  protected:
    void SetUp() override {
        token = server.Login(PHONE);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with an
        // empty token.
        ASSERT_FALSE(token.empty());
    }

    // Reads the profile over HTTP with the current token. ASSERT_ macros need a function returning
    // void, so a failure here is only recorded and an empty model returned; the caller then goes
    // on and compares against that.
    game::UserModel Me() {
        const HttpReply reply = server.Get("/api/v1/me", token);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return game::ParseRecord<game::UserModel>(reply.body).value_or(game::UserModel{});
    }

    ServerHarness server;
    // Me() sends whatever is stored here at the time of the call. Once the token has been rotated
    // or has expired, Me() reports a failure until a live one is assigned.
    std::string token;
};

TEST_F(ServerProfile, PutStoresTheGameFieldsAndAnswersTheStoredRecord) {
    // Taken before the upload: it shows that the account starts empty, and it supplies the
    // server-owned values that the expected record needs below.
    const game::UserModel before = Me();
    EXPECT_EQ(before.gold, 0);
    EXPECT_TRUE(before.user_equips.empty());

    game::UserModel sent;
    sent.id = 999;  // the server's own fields are not the client's to change
    sent.name = "Mallory";
    sent.user_identities = {{{7}, "****000"}};
    sent.gold = 6'000'000'000'123;  // beyond 2^32 (and 2^53 would be lost to a double)
    sent.unlocked_stage = 41;
    sent.unlocked_extreme_stage = 2;
    sent.save_id = "aB3dE5gH7jK9mN1p";
    sent.updated_at = "2026-12-23T14:05:09.1234567+08:00";
    sent.user_equips = {{12, true}, {5, false}, {30, true}};
    sent.stage_bests = {{0, 3, 42}, {1, 0, 7}};
    sent.gift_day = "2026-12-22";
    sent.gift_streak = 4;

    const HttpReply put = server.Put("/api/v1/me", game::ToJson(sent), token);
    ASSERT_EQ(put.status, 200) << put.body;
    const auto answered = game::ParseRecord<game::UserModel>(put.body);
    ASSERT_TRUE(answered);

    // What should come back is the upload with id, name and identities put back to the values from
    // before it. Comparing whole records also catches a field that was dropped on the way.
    game::UserModel expected = sent;
    expected.id = before.id;
    expected.name = before.name;
    expected.user_identities = before.user_identities;
    // The PUT's answer and a later GET are both compared, because an answer alone could repeat the
    // request without anything having been stored.
    EXPECT_EQ(*answered, expected);
    EXPECT_EQ(Me(), expected);
    EXPECT_NE(put.body.find("6000000000123"), std::string::npos) << "gold travels as an exact integer";

    // Equipment is replaced, not merged: an empty list empties it.
    sent.user_equips.clear();
    ASSERT_EQ(server.Put("/api/v1/me", game::ToJson(sent), token).status, 200);
    EXPECT_TRUE(Me().user_equips.empty());
}

// An upload from a build that knows neither best scores nor the daily gift, or from a copy behind the
// server's, takes nothing of them away: bests keep the better of the two, the later gift stands.
TEST_F(ServerProfile, BestScoresOnlyGrowAndTheLaterDailyGiftStands) {
    game::UserModel sent;
    sent.stage_bests = {{0, 3, 42}, {0, 4, 10}};
    sent.gift_day = "2026-12-22";
    sent.gift_streak = 3;
    ASSERT_EQ(server.Put("/api/v1/me", game::ToJson(sent), token).status, 200);

    // An older build's upload: neither key.
    const HttpReply older = server.Put("/api/v1/me", R"({"gold":70,"unlocked_stage":5})", token);
    ASSERT_EQ(older.status, 200) << older.body;
    // The older upload still replaces what it does carry, so gold becomes 70, while the keys it
    // leaves out keep their stored values.
    game::UserModel me = Me();
    EXPECT_EQ(me.gold, 70);
    EXPECT_EQ(me.stage_bests, sent.stage_bests);
    EXPECT_EQ(me.gift_day, "2026-12-22");
    EXPECT_EQ(me.gift_streak, 3);
    EXPECT_EQ(game::ParseRecord<game::UserModel>(older.body)->stage_bests, sent.stage_bests)
        << "answered too";

    // A copy with one better and one worse best, and an earlier gift.
    game::UserModel behind;
    // Bests are matched by mode and stage, the first two numbers; the third is the score. This
    // copy is worse on stage 3 (40 against 42), better on stage 4 (15 against 10) and brings a new
    // entry for mode 1.
    behind.stage_bests = {{0, 3, 40}, {0, 4, 15}, {1, 0, 2}};
    behind.gift_day = "2026-12-20";
    behind.gift_streak = 1;
    ASSERT_EQ(server.Put("/api/v1/me", game::ToJson(behind), token).status, 200);
    me = Me();
    // The better score is chosen entry by entry: 42 stays over 40, 15 replaces 10, and the new {1,
    // 0, 2} is added. The vectors are compared in order, so the order of the answer counts too.
    EXPECT_EQ(me.stage_bests, (std::vector<game::StageBestModel>{{0, 3, 42}, {0, 4, 15}, {1, 0, 2}}));
    // Day and streak move together: the upload's 2026-12-20 is earlier than the stored 2026-12-22,
    // so its streak of 1 is dropped along with its day.
    EXPECT_EQ(me.gift_day, "2026-12-22");
    EXPECT_EQ(me.gift_streak, 3);

    // A later gift is taken.
    behind.gift_day = "2026-12-23";
    behind.gift_streak = 4;
    ASSERT_EQ(server.Put("/api/v1/me", game::ToJson(behind), token).status, 200);
    EXPECT_EQ(Me().gift_day, "2026-12-23");
    EXPECT_EQ(Me().gift_streak, 4);
}

// Two accounts on one server: an upload to the first must leave the second at its starting gold,
// and the second login must not touch the first one's 77.
TEST_F(ServerProfile, ProfilesAreKeptPerAccount) {
    ASSERT_EQ(server.Put("/api/v1/me", R"({"gold":77})", token).status, 200);
    const std::string other = server.Login("1-5550001234");
    ASSERT_FALSE(other.empty());
    const auto otherMe = game::ParseRecord<game::UserModel>(server.Get("/api/v1/me", other).body);
    ASSERT_TRUE(otherMe);
    EXPECT_EQ(otherMe->gold, 0);
    EXPECT_NE(otherMe->id, Me().id);
    EXPECT_EQ(Me().gold, 77);
}

TEST_F(ServerProfile, BadBodiesAreRefusedAndNothingIsStored) {
    game::UserModel good;
    good.gold = 500;
    good.save_id = "keepThisSaveId00";
    good.user_equips = {{3, true}};
    ASSERT_EQ(server.Put("/api/v1/me", game::ToJson(good), token).status, 200);
    // Read back from the server rather than taken from good, so it includes the server's own
    // fields and can be compared whole after the refusals.
    const game::UserModel stored = Me();

    // From bodies that are no complete JSON, through a wrong top-level type, to single values of
    // the wrong type or size, such as 4294967296 (2^32), one more than 32 bits hold. Several put a
    // valid gold of 100 before the bad part: a server that wrote fields as it read them would turn
    // the stored 500 into 100.
    const char* bodies[] = {
        "",
        "not json",
        R"({"gold":100,)",
        R"([{"gold":100}])",
        R"("gold")",
        R"({"gold":"100"})",
        R"({"gold":1.5})",
        R"({"gold":1e30})",
        R"({"gold":100,"unlocked_stage":4294967296})",
        R"({"gold":100,"save_id":12})",
        R"({"gold":100,"user_equips":{"equip_id":1}})",
        R"({"gold":100,"user_equips":[{"equip_id":1,"is_equipped":true},7]})",
        R"({"gold":100,"user_equips":[{"equip_id":1,"is_equipped":"yes"}]})",
        R"({"gold":100,"user_equips":[{"equip_id":"1","is_equipped":true}]})",
    };
    for (const char* body : bodies) {
        const HttpReply reply = server.Put("/api/v1/me", body, token);
        EXPECT_EQ(reply.status, 400) << body;
        const auto error = game::ParseRecord<game::NetworkError>(reply.body);
        // Fatal, since the next checks dereference the parsed error. The refusal must itself be a
        // readable record that repeats the HTTP status in err_code.
        ASSERT_TRUE(error) << reply.body;
        EXPECT_EQ(error->err_code, 400);
        EXPECT_FALSE(error->message.empty());
    }
    // One comparison after the loop is enough, as a change made by any of the refused bodies would
    // still show here.
    EXPECT_EQ(Me(), stored);
}

// A profile the game could never have made is refused, naming the field, and nothing of it is written.
TEST_F(ServerProfile, ImpossibleProfilesAreRefusedNamingTheField) {
    game::UserModel good;
    good.gold = 500;
    good.save_id = "keepThisSaveId00";
    good.updated_at = "2026-12-23T14:05:09.1234567+08:00";
    ASSERT_EQ(server.Put("/api/v1/me", game::ToJson(good), token).status, 200);
    const game::UserModel stored = Me();
    // Each body parses and has the right types, but holds a value out of range or out of form. The
    // gold limit is probed at 9007199254740992, which is 2^53, and the stage at 1000000. Two
    // entries for the same mode and stage are refused as well, although each would be fine alone.
    const struct {
        const char* body;
        const char* field;
    } cases[] = {
        {R"({"gold":-5,"save_id":"a"})", "gold"},
        {R"({"gold":9007199254740992,"save_id":"a"})", "gold"},
        {R"({"gold":5,"unlocked_stage":-1,"save_id":"a"})", "unlocked_stage"},
        {R"({"gold":5,"unlocked_stage":1000000,"save_id":"a"})", "unlocked_stage"},
        {R"({"gold":5,"unlocked_extreme_stage":-3,"save_id":"a"})", "unlocked_extreme_stage"},
        {R"({"gold":5,"save_id":"a","updated_at":"yesterday"})", "updated_at"},
        {R"({"gold":5,"save_id":"a","updated_at":"2026-12-23T14:05:09"})", "updated_at"},
        {R"({"gold":5,"save_id":"a","updated_at":"2026-12-23 14:05:09Z"})", "updated_at"},
        {R"({"gold":5,"save_id":"a b"})", "save_id"},
        {R"({"gold":5,"save_id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})",
         "save_id"},
        {R"({"gold":5,"stage_bests":[{"mode":2,"stage":1,"score":3}]})", "stage_bests"},
        {R"({"gold":5,"stage_bests":[{"mode":0,"stage":-1,"score":3}]})", "stage_bests"},
        {R"({"gold":5,"stage_bests":[{"mode":0,"stage":1,"score":-3}]})", "stage_bests"},
        {R"({"gold":5,"stage_bests":[{"mode":0,"stage":1,"score":3},{"mode":0,"stage":1,"score":2}]})",
         "stage_bests"},
        {R"({"gold":5,"gift_day":"soon"})", "gift_day"},
        {R"({"gold":5,"gift_day":"2026-12-22","gift_streak":-1})", "gift_streak"},
    };
    for (const auto& c : cases) {
        const HttpReply reply = server.Put("/api/v1/me", c.body, token);
        EXPECT_EQ(reply.status, 400) << c.body;
        const auto error = game::ParseRecord<game::NetworkError>(reply.body);
        ASSERT_TRUE(error) << reply.body;
        // The whole message is compared, so it must name exactly the offending field, for example
        // "Invalid profile field: gold" for a gold of -5.
        EXPECT_EQ(error->message, std::string("Invalid profile field: ") + c.field) << c.body;
    }
    // Has to come before the valid uploads below, which do change the profile.
    EXPECT_EQ(Me(), stored);
    // Times in UTC and with an offset, and a profile never saved (no time), are all fine.
    for (const char* body :
         {R"({"gold":7,"save_id":"s-1_x","updated_at":"2026-12-23T06:05:09Z"})",
          R"({"gold":8,"save_id":"s","updated_at":"2026-12-23T06:05:09-05:00"})", R"({"gold":9})"})
        EXPECT_EQ(server.Put("/api/v1/me", body, token).status, 200) << body;
}

TEST_F(ServerProfile, BodiesOverSixtyFourKibAreRefusedWith413) {
    const game::UserModel stored = Me();
    // A well-formed profile padded past the limit, so only its size is wrong.
    const auto padded = [](int gold, std::size_t size) {
        const std::string head = R"({"gold":)" + std::to_string(gold) + R"(,"name":")";
        // Fills up to exactly size bytes: the 2 stands for the closing quote and brace. With gold
        // 1 the head has 18 characters, so 65536 gives 18 + 65516 + 2. A size smaller than the
        // head plus 2 would wrap around, as the arithmetic is unsigned.
        return head + std::string(size - head.size() - 2, 'x') + R"("})";
    };
    // Exactly 65536 bytes are still accepted; the next body is one byte longer and is refused,
    // which pins the limit to the byte.
    const std::string justFits = padded(1, 64 * 1024);
    EXPECT_EQ(server.Put("/api/v1/me", justFits, token).status, 200);

    const std::string tooBig = padded(2, 64 * 1024 + 1);
    const HttpReply sized = server.Put("/api/v1/me", tooBig, token);
    EXPECT_EQ(sized.status, 413);
    const auto error = game::ParseRecord<game::NetworkError>(sized.body);
    ASSERT_TRUE(error) << sized.body;
    EXPECT_EQ(error->err_code, 413);

    // A chunked body announces no length; the limit must hold all the same.
    const HttpReply chunked = server.PutChunked("/api/v1/me", tooBig, token);
    EXPECT_EQ(chunked.status, 413) << chunked.body;
    // Each upload carries its own gold, so the value tells which one was stored last: 1 is the
    // body that just fitted, 2 would be one of the refused ones.
    EXPECT_EQ(Me().gold, 1);
    EXPECT_EQ(server.PutChunked("/api/v1/me", padded(3, 1000), token).status, 200)
        << "chunked is fine as such";
    EXPECT_EQ(Me().gold, 3);
}

TEST_F(ServerProfile, MeNeedsAValidToken) {
    const std::string unauthorized = R"({"err_code":401,"message":"user_unauthorized"})";
    const std::string unknown(64, 'a');
    // Each case spoils the Authorization header in a different way; two of them carry the real
    // token, but without the Bearer scheme. The truncated one loses its first character.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> headers;
    } cases[] = {
        {"no header", {}},
        {"unknown token", {{"Authorization", "Bearer " + unknown}}},
        {"no Bearer prefix", {{"Authorization", token}}},
        {"other scheme", {{"Authorization", "Basic " + token}}},
        {"truncated", {{"Authorization", "Bearer " + token.substr(1)}}},
        {"empty", {{"Authorization", "Bearer "}}},
    };
    for (const auto& c : cases) {
        for (const char* method : {"GET", "PUT"}) {
            // The body would be valid with a proper token, so the 401 can only come from the
            // header. GET and PUT must both give the same error text, whichever way the header is
            // wrong.
            const HttpReply reply = server.Send(method, "/api/v1/me", R"({"gold":1})", c.headers);
            EXPECT_EQ(reply.status, 401) << c.what << " " << method;
            EXPECT_EQ(reply.body, unauthorized) << c.what << " " << method;
        }
        const HttpReply refresh = server.Send("GET", "/api/v1/refresh_token", {}, c.headers);
        EXPECT_EQ(refresh.status, 401) << c.what;
        EXPECT_EQ(refresh.body, unauthorized) << c.what;
    }
    // A refused request stores nothing.
    EXPECT_EQ(Me().gold, 0);
}

TEST_F(ServerProfile, RefreshIssuesANewTokenAndTheOldOneOnlyRefreshesOnceMoreWithinTheGrace) {
    server.StopTheClock();
    // Logs in again because SetUp's token was issued while the clock was still running; from here
    // on, the time since a token was issued or rotated is exactly what Advance adds.
    token = server.Login(PHONE);
    const HttpReply refresh = server.Get("/api/v1/refresh_token", token);
    ASSERT_EQ(refresh.status, 200) << refresh.body;
    const auto renewed = game::ParseRecord<game::TokenModel>(refresh.body);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->code, 200);
    EXPECT_NE(renewed->token, token);
    EXPECT_FALSE(renewed->expire.empty());
    EXPECT_EQ(server.Get("/api/v1/me", token).status, 401) << "a rotated token opens nothing";

    // A second device racing with the same token, just inside the grace, gets the very same successor: both
    // stay logged in. Only once.
    server.Advance(std::chrono::seconds(29));
    const HttpReply again = server.Get("/api/v1/refresh_token", token);
    ASSERT_EQ(again.status, 200) << again.body;
    // The whole body is compared, so the second device receives the same token and the same expiry
    // as the first, not a second successor.
    EXPECT_EQ(again.body, refresh.body);
    EXPECT_EQ(server.Get("/api/v1/refresh_token", token).status, 401) << "the grace answers once";
    EXPECT_EQ(server.Get("/api/v1/me", token).status, 401);
    // The second refresh used up the grace but did not rotate the successor, which therefore still
    // opens the profile.
    token = renewed->token;
    EXPECT_EQ(server.Get("/api/v1/me", token).status, 200);
}

TEST_F(ServerProfile, TheGraceEndsAfterThirtySecondsAndWithTheSuccessor) {
    server.StopTheClock();
    token = server.Login(PHONE);
    // The cases run in order and pass the token on: the live token one case ends with is the old
    // one the next case rotates. A reordered or added case must leave a working token behind.
    struct Case {
        const char* what;
        int advance;
        bool rotateSuccessor;
        int status;
    } cases[] = {
        {"at 30 s", 30, false, 401},
        {"the successor was refreshed on meanwhile", 1, true, 401},
        {"within the grace", 1, false, 200},
    };
    for (const Case& c : cases) {
        const std::string old = token;
        const HttpReply first = server.Get("/api/v1/refresh_token", old);
        ASSERT_EQ(first.status, 200) << c.what;
        token = JsonText(first.body, "token");
        // Refreshes a second time, so old is now two rotations back. It is refused after 1 second,
        // although the 30 seconds are far from over.
        if (c.rotateSuccessor) {
            const HttpReply next = server.Get("/api/v1/refresh_token", token);
            ASSERT_EQ(next.status, 200) << c.what;
            token = JsonText(next.body, "token");
        }
        // The grace excludes its end: exactly 30 seconds after the rotation gives 401, while the
        // test above still gets an answer at 29.
        server.Advance(std::chrono::seconds(c.advance));
        EXPECT_EQ(server.Get("/api/v1/refresh_token", old).status, c.status) << c.what;
        EXPECT_EQ(server.Get("/api/v1/me", token).status, 200) << c.what << ": the live token still works";
    }
}

TEST_F(ServerProfile, TokensExpireAfterThirtyDays) {
    // Thirty days to the second from the login: a token made with the clock stopped, which then moves by
    // hand.
    server.StopTheClock();
    token = server.Login(PHONE);
    ASSERT_FALSE(token.empty());
    // One second short of 30 days, which is 2,592,000 seconds, the token still works. The single
    // second added below brings its age to exactly 30 days, and it is refused: the expiry moment
    // itself no longer counts as valid.
    server.Advance(std::chrono::hours(24 * 30) - std::chrono::seconds(1));
    EXPECT_EQ(server.Get("/api/v1/me", token).status, 200);
    server.Advance(std::chrono::seconds(1));
    const HttpReply expired = server.Get("/api/v1/me", token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.body, R"({"err_code":401,"message":"user_unauthorized"})");
    // An expired token cannot be exchanged for a new one either, so the player has to log in
    // again.
    EXPECT_EQ(server.Get("/api/v1/refresh_token", token).status, 401);
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// An account deleted, as the phone stores require: nothing of it is left to open, and the phone starts
// afresh.
TEST(ServerAccountDeletion, RemovesTheAccountItsTokensPinsAndProfileAndNothingElse) {
    ServerHarness server;
    const std::string phone = "886-912000111";
    const std::string token = server.Login(phone);
    // A second login does not end the first, so the account now has two live tokens, and deleting
    // with one must end both.
    const std::string second = server.Login(phone);  // another device of the same player
    const std::string other = server.Login("1-5550009999");
    ASSERT_FALSE(token.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_EQ(server.Put("/api/v1/me", R"({"gold":500,"unlocked_stage":9})", token).status, 200);
    ASSERT_EQ(server.Put("/api/v1/me", R"({"gold":7})", other).status, 200);
    // The id has to be read now: no token opens the profile after the deletion, and the database
    // checks below search by it.
    const auto before = game::ParseRecord<game::UserModel>(server.Get("/api/v1/me", token).body);
    ASSERT_TRUE(before);
    // Asks for a PIN without using it, so one is pending when the account goes. With the two
    // logins above this is the phone's third PIN send.
    ASSERT_EQ(server.Post("/api/v1/users/login", LoginBody(phone)).status, 200);
    const std::string pendingPin = server.LastPinFor(phone);

    EXPECT_EQ(server.Send("DELETE", "/api/v1/me", {}, {}).status, 401) << "only with the account's token";
    const HttpReply deleted = server.Send("DELETE", "/api/v1/me", {}, {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(deleted.status, 204);
    EXPECT_TRUE(deleted.body.empty()) << deleted.body;

    // The token used for the deletion and the one from the other device must fail alike on every
    // request tried here, a repeated deletion included.
    for (const std::string& gone : {token, second}) {
        EXPECT_EQ(server.Get("/api/v1/me", gone).status, 401);
        EXPECT_EQ(server.Get("/api/v1/refresh_token", gone).status, 401);
        EXPECT_EQ(server.Put("/api/v1/me", R"({"gold":1})", gone).status, 401);
        EXPECT_EQ(server.Send("DELETE", "/api/v1/me", {}, {{"Authorization", "Bearer " + gone}}).status, 401);
    }
    EXPECT_EQ(server.Post("/api/v1/auth", LoginBody(phone, pendingPin)).status, 400)
        << "the pending PIN went too";

    // Looks into the storage itself, since a 401 shows only that the token is refused and not that
    // the rows are gone.
    auto db = server::ServerDatabase::For(server.storage());
    ASSERT_TRUE(db->OpenReader(server.storage()));
    for (const char* sql :
         {"SELECT COUNT(*) FROM users WHERE id = ?", "SELECT COUNT(*) FROM tokens WHERE user_id = ?",
          "SELECT COUNT(*) FROM user_identities WHERE user_id = ?"}) {
        auto rows = db->Prepare(sql);
        rows.Bind(1, before->id);
        // COUNT(*) gives one row even when nothing matches, so a failing Step means a broken query
        // and not an empty table. The parameter is bound from 1, while the column is read from 0.
        ASSERT_TRUE(rows.Step()) << sql;
        EXPECT_EQ(rows.Int64(0), 0) << sql;
    }

    // The other player keeps everything; the phone logs in again to a new, empty account (once its three PIN
    // sends of the last ten minutes, which deleting does not undo, have passed).
    const auto kept = game::ParseRecord<game::UserModel>(server.Get("/api/v1/me", other).body);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->gold, 7);
    server.Advance(std::chrono::minutes(11));
    const std::string again = server.Login(phone);
    ASSERT_FALSE(again.empty());
    const auto fresh = game::ParseRecord<game::UserModel>(server.Get("/api/v1/me", again).body);
    ASSERT_TRUE(fresh);
    // A different id shows that a new account was created and the deleted one was not revived.
    EXPECT_NE(fresh->id, before->id);
    EXPECT_EQ(fresh->gold, 0);
    EXPECT_EQ(fresh->unlocked_stage, 0);
}

}  // namespace
}  // namespace servertest
