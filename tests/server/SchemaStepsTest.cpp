// A database made by an older server is brought up to this one's schema as it starts, keeping its data.
#include <string>

#include <gtest/gtest.h>

#include "game/profile/records/RecordJson.h"
#include "server/ServerCrypto.h"
#include "server/ServerDatabase.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/TestData.h"
#include "tests/support/ThrowawayPostgres.h"

namespace servertest {
namespace {

// Fills a database that stopped at the first schema step, lets go of it, and starts a server on
// the same storage. The profile is then read over HTTP, so the upgrade is tested the way a player
// would meet it.
TEST(SchemaSteps, AnOlderServersDatabaseIsUpgradedWithItsProfilesWhole) {
    testsupport::TempDataDir dir;
    const std::string storage = testsupport::TestStorage((dir.path() / "old.db").string());
    const std::string token(64, 'a');
    {
        // What the first schema held: a player, their items one row each, a token.
        auto old = server::ServerDatabase::For(storage);
        // Must come before Open, which applies the schema steps; afterwards the old layout would
        // already be gone.
        old->StopAtSchemaStep(1);
        std::string error;
        const engine::Status opened = old->Open(storage);
        ASSERT_TRUE(opened) << opened.error().message;
        ASSERT_EQ(old->schemaVersion(), 1);
        server::ServerDatabase::Transaction tx(*old);
        std::int64_t id = 0;
        {
            // The block ends the statement once the id is read, so it is not left open across the
            // other inserts and the commit.
            auto user = old->Prepare(
                "INSERT INTO users (name, gold, unlocked_stage, unlocked_extreme_stage, save_id, updated_at) "
                "VALUES ('Player 1', 5000000000, 17, 3, 'save-1', '2026-12-23T12:00:00+08:00') RETURNING id");
            ASSERT_TRUE(user.Step());
            id = user.Int64(0);
        }
        // Not in id order, so only the position column can restore the sequence. 3000000001 is
        // above 2147483647, the most a signed 32-bit integer holds.
        const std::int64_t items[][2] = {{907, 0}, {12, 1}, {3000000001, 0}};
        for (int position = 0; position < 3; ++position)
            ASSERT_TRUE(old->Prepare("INSERT INTO user_equips (user_id, position, equip_id, is_equipped) "
                                     "VALUES (?, ?, ?, ?)")
                            .Bind(1, id)
                            .Bind(2, position)
                            .Bind(3, items[position][0])
                            .Bind(4, items[position][1])
                            .Run());
        // The table keeps the token's SHA-256 hash, while the request below sends the token
        // itself. The expiry must lie ahead of the server's clock, or that request would get a
        // 401.
        ASSERT_TRUE(old->Prepare("INSERT INTO tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)")
                        .BindBlob(1, server::ServerCrypto::AsText(server::ServerCrypto::Sha256(token)))
                        .Bind(2, id)
                        .Bind(3, 4102444800)
                        .Run());
        ASSERT_TRUE(tx.Commit());
    }

    ServerHarness server([&](server::ServerConfig& config) { config.dbPath = storage; });
    const HttpReply me = server.Get("/api/v1/me", token);
    ASSERT_EQ(me.status, 200) << me.body;
    const auto profile = game::ParseRecord<game::UserModel>(me.body);
    ASSERT_TRUE(profile) << me.body;
    // Above 2^32, so an upgrade that squeezed gold into 32 bits would show here.
    EXPECT_EQ(profile->gold, 5000000000);
    EXPECT_EQ(profile->unlocked_stage, 17);
    EXPECT_EQ(profile->save_id, "save-1");
    const std::vector<game::UserEquipModel> expected{{907, false}, {12, true}, {3000000001, false}};
    EXPECT_EQ(profile->user_equips, expected) << "the items in their order, with what is worn";

    auto current = server::ServerDatabase::For(storage);
    std::string error;
    const engine::Status opened = current->Open(storage);
    ASSERT_TRUE(opened) << opened.error().message;
    // At least 2 rather than an exact number, so the test still holds when further steps are
    // added.
    EXPECT_GE(current->schemaVersion(), 2);
}

TEST(SchemaSteps, ADatabaseOfANewerServerIsRefused) {
    testsupport::TempDataDir dir;
    const std::string storage = testsupport::TestStorage((dir.path() / "newer.db").string());
    {
        auto db = server::ServerDatabase::For(storage);
        std::string error;
        const engine::Status opened = db->Open(storage);
        ASSERT_TRUE(opened) << opened.error().message;
        // Recorded as if a later server had applied step 999. The handle is released at the end of
        // the block, and the check falls to the next Open.
        ASSERT_TRUE(db->Prepare("INSERT INTO schema_migrations (version) VALUES (?)").Bind(1, 999).Run());
    }
    auto db = server::ServerDatabase::For(storage);
    const engine::Status opened = db->Open(storage);
    EXPECT_FALSE(opened);
    const std::string& error = opened.error().message;
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

}  // namespace
}  // namespace servertest
