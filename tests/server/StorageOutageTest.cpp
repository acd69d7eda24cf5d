// The storage failing under a running server: every answer that needs it is a 503 the client may retry, and
// the log says once when the outage began, in the database's own words, and once when it ended.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "server/ServerDatabase.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/ThrowawayPostgres.h"

namespace servertest {
namespace {

class StorageOutage : public ::testing::Test {
  protected:
    // PostgreSQL: the test's database takes no connections and the server's are ended, as in a restart of
    // the database. SQLite: another program holds the write lock past the server's wait for it.
    void Break() {
        if (testsupport::TestsUsePostgres()) {
            const std::string& uri = server.storage();
            name = uri.substr(uri.rfind('/') + 1);
            admin = server::ServerDatabase::For(uri);
            const std::string adminUri = uri.substr(0, uri.rfind('/') + 1) + "postgres";
            ASSERT_TRUE(admin->OpenReader(adminUri));
            ASSERT_TRUE(admin->Execute(("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false").c_str()));
            ASSERT_TRUE(admin->Execute(
                ("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'")
                    .c_str()));
            words = "FATAL:";
        } else {
            admin = server::ServerDatabase::For(server.storage());
            ASSERT_TRUE(admin->Open(server.storage()));
            ASSERT_TRUE(admin->Execute("BEGIN IMMEDIATE"));
            words = "database is locked";
        }
    }

    void Restore() {
        if (testsupport::TestsUsePostgres())
            ASSERT_TRUE(admin->Execute(("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true").c_str()));
        else
            ASSERT_TRUE(admin->Execute("ROLLBACK"));
    }

    // The log's lines holding `text`, once there are `expected` of them or after a while.
    int LinesWith(const std::string& text, int expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (;;) {
            const auto log = server.WaitForLogLines(0);
            const int count =
                static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
                    return line.find(text) != std::string::npos;
                }));
            if (count >= expected || std::chrono::steady_clock::now() > deadline) return count;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ServerHarness server;
    std::unique_ptr<server::ServerDatabase> admin;
    std::string name;
    std::string words;
};

TEST_F(StorageOutage, AnswersRetryLaterAndLogsTheOutageOnceAtEachEnd) {
    const std::string token = server.Login("1-5550100");
    ASSERT_FALSE(token.empty());
    Break();
    for (const char* phone : {"1-5550101", "1-5550102"}) {
        const HttpReply reply = server.Post("/api/v1/users/login", LoginBody(phone));
        EXPECT_EQ(reply.status, 503) << reply.body;
        EXPECT_EQ(reply.retryAfter, "2");
        EXPECT_NE(reply.body.find("storage"), std::string::npos) << reply.body;
    }
    // On PostgreSQL reads fail as well, and a token is not taken for unknown because its check failed.
    if (testsupport::TestsUsePostgres()) {
        EXPECT_EQ(server.Get("/api/v1/me", token).status, 503);
        EXPECT_EQ(server.Get("/api/v1/refresh_token", token).status, 503);
    }
    EXPECT_EQ(server.Get("/readyz").status, 503) << "not ready without its storage";
    EXPECT_EQ(server.Get("/healthz").status, 200) << "but alive";
    EXPECT_EQ(LinesWith("storage failed", 1), 1);
    EXPECT_EQ(LinesWith(words, 1), 1) << "the line gives the database's own words";
    EXPECT_EQ(LinesWith("storage works again", 0), 0);

    Restore();
    EXPECT_EQ(server.Post("/api/v1/users/login", LoginBody("1-5550103")).status, 200);
    EXPECT_EQ(server.Get("/api/v1/me", token).status, 200);
    EXPECT_EQ(server.Get("/readyz").status, 200);
    EXPECT_EQ(LinesWith("storage works again", 1), 1);
    EXPECT_EQ(LinesWith("storage failed", 1), 1);
}

}  // namespace
}  // namespace servertest
