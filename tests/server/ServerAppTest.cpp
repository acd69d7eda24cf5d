#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/profile/records/RecordJson.h"
#include "server/ServerCommandLine.h"
#include "server/ServerDatabase.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

TEST(ServerApp, VersionEndpointAnswersTheConfiguredMinimum) {
    ServerHarness server([](server::ServerConfig& config) { config.minVersion = "1.4.2"; });
    for (const char* platform : {"android", "ios"}) {
        const HttpReply reply = server.Get(std::string("/api/v1/app/version/") + platform);
        ASSERT_EQ(reply.status, 200) << platform;
        const auto version = game::ParseRecord<game::VersionResponse>(reply.body);
        ASSERT_TRUE(version);
        EXPECT_EQ(version->version, "1.4.2");
    }
    EXPECT_EQ(server.Get("/api/v1/app/version/").status, 404);
    const HttpReply unknown = server.Get("/api/v1/app/version/symbian");
    EXPECT_EQ(unknown.status, 404) << "a platform the server does not serve";
    EXPECT_TRUE(game::ParseRecord<game::NetworkError>(unknown.body)) << unknown.body;
}

TEST(ServerApp, UnknownPathsAndWrongMethodsGetANetworkErrorBody) {
    ServerHarness server;
    const struct {
        const char* method;
        const char* path;
        int status;
    } cases[] = {{"GET", "/", 404},
                 {"GET", "/api/v2/me", 404},
                 {"GET", "/api/v1/users/login", 405},
                 {"POST", "/api/v1/me", 405}};
    for (const auto& c : cases) {
        const HttpReply reply = server.Send(c.method, c.path, "{}", {});
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
        const auto error = game::ParseRecord<game::NetworkError>(reply.body);
        ASSERT_TRUE(error) << reply.body;
        EXPECT_EQ(error->err_code, c.status);
    }
}

TEST(ServerApp, ConnectionsBeyondTheCapGet503WithRetryAfter) {
    ServerHarness server([](server::ServerConfig& config) {
        config.workerThreads = 2;
        config.maxConnections = 4;
        config.idleTimeout = std::chrono::seconds(20);
    });
    // Four silent connections fill the cap: a newcomer is refused at once (dropping the longest silent one
    // for it is off, see ServerApp).
    std::vector<int> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(ConnectFrom(server.port()));
        ASSERT_GE(silent.back(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.Get("/api/v1/app/version/android").status, 503);
    for (int fd : silent)
        ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Four requests in progress (their heads in, their bodies not) are never dropped: a fifth is refused.
    const std::string head = "PUT /api/v1/me HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n";
    std::vector<int> busy;
    for (int i = 0; i < 4; ++i) {
        busy.push_back(ConnectFrom(server.port()));
        ASSERT_EQ(::send(busy.back(), head.data(), head.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(head.size()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const HttpReply refused = server.Get("/api/v1/app/version/android");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.retryAfter, "1");
    const auto error = game::ParseRecord<game::NetworkError>(refused.body);
    ASSERT_TRUE(error) << refused.body;
    EXPECT_EQ(error->err_code, 503);
    for (int fd : busy)
        ::close(fd);
    // Once they are gone, the server serves again.
    HttpReply after;
    for (int attempt = 0; attempt < 200 && after.status != 200; ++attempt) {
        after = server.Get("/api/v1/app/version/android");
        if (after.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(after.status, 200);
}

TEST(ServerCommandLine, FlagsAndTheirErrors) {
    using server::ServerCommandLine;
    const auto defaults = ServerCommandLine::Parse({});
    EXPECT_TRUE(defaults.error().message.empty());
    EXPECT_EQ(defaults->config.port, 9003);
    EXPECT_EQ(defaults->config.host, "127.0.0.1");
    EXPECT_EQ(defaults->config.dbPath, "chompchain-dev.db");
    EXPECT_EQ(defaults->config.minVersion, CHOMPCHAIN_VERSION);

    const auto set = ServerCommandLine::Parse({"--port", "9100", "--db=/tmp/x.db", "--min-version", "2.0"});
    EXPECT_TRUE(set.error().message.empty()) << set.error().message;
    EXPECT_EQ(set->config.port, 9100);
    EXPECT_EQ(set->config.dbPath, "/tmp/x.db");
    EXPECT_EQ(set->config.minVersion, "2.0");
    EXPECT_TRUE(ServerCommandLine::Parse({"--help"})->help);
    const auto shared =
        ServerCommandLine::Parse({"--db", "postgresql://game:secret@db.internal:5432/chompchain",
                                  "--outbox=/tmp/pins.txt", "--client-connections", "4000"});
    EXPECT_TRUE(shared.error().message.empty()) << shared.error().message;
    EXPECT_EQ(shared->config.dbPath, "postgresql://game:secret@db.internal:5432/chompchain");
    EXPECT_EQ(shared->config.outboxPath, "/tmp/pins.txt");
    EXPECT_EQ(shared->config.maxConnectionsPerClient, 4000u);
    // What the server prints of where its data is never shows a password.
    EXPECT_EQ(server::ServerDatabase::Printable(shared->config.dbPath),
              "postgresql://game:***@db.internal:5432/chompchain");
    EXPECT_EQ(server::ServerDatabase::Printable(
                  "postgresql://db.internal/chompchain?user=game&password=secret&x=1"),
              "postgresql://db.internal/chompchain?user=game&password=***&x=1");
    EXPECT_EQ(server::ServerDatabase::Printable("/srv/chompchain-dev.db"), "/srv/chompchain-dev.db");

    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } bad[] = {
        {{"--port"}, "--port"},
        {{"--port", "65536"}, "--port"},
        {{"--port", "-1"}, "--port"},
        {{"--port", "90a"}, "--port"},
        {{"--db", ""}, "--db"},
        {{"--min-version", "1"}, "--min-version"},
        {{"--min-version", "1.2.3.4.5"}, "--min-version"},
        {{"--min-version", "1..2"}, "--min-version"},
        {{"--min-version", "v1.2"}, "--min-version"},
        {{"--min-version", "1.2."}, "--min-version"},
        {{"--verbose"}, "--verbose"},
        {{"--help=yes"}, "--help=yes"},
        {{"--port", "9100", "--port=9200"}, "--port is given twice"},
        {{"--db", "/nonexistent-folder/x.db"}, "/nonexistent-folder"},
        {{"--outbox", "/nonexistent-folder/pins.txt"}, "/nonexistent-folder"},
        {{"--client-connections", "0"}, "--client-connections"},
        {{"--port", " 9100"}, "--port"},
        {{"--port", "0x10"}, "--port"},
    };
    for (const auto& c : bad) {
        const auto result = ServerCommandLine::Parse(c.args);
        EXPECT_NE(result.error().message.find(c.mentions), std::string::npos)
            << c.args[0] << ": " << result.error().message;
    }
}

}  // namespace
}  // namespace servertest
