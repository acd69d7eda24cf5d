// Two backends on one database, as several server instances behind one address run: what must happen once
// happens once, whichever of them the requests reach.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/profile/records/RecordJson.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

class TwoServers : public ::testing::Test {
  protected:
    TwoServers()
        : second([this](server::ServerConfig& config) {
              config.dbPath = first.storage();
              config.outboxPath = first.outboxPath();
          }) {}

    /// Runs `request` from `count` threads at once, alternating between the two servers; the statuses.
    template <typename Request>
    std::vector<int> AtOnce(int count, Request request) {
        std::vector<int> statuses(static_cast<std::size_t>(count));
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                ServerHarness& server = i % 2 ? second : first;
                ++ready;
                while (ready.load() < count)
                    std::this_thread::yield();
                statuses[static_cast<std::size_t>(i)] = request(server, i);
            });
        for (std::thread& t : threads)
            t.join();
        return statuses;
    }

    ServerHarness first;
    ServerHarness second;
};

int Count(const std::vector<int>& statuses, int status) {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
}

TEST_F(TwoServers, APinOpensOneSessionAndARefreshRotatesOnceWhicheverServerIsAsked) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string phone = "1-555010" + std::to_string(round);
        ASSERT_EQ(second.Post("/api/v1/users/login", LoginBody(phone)).status, 200);
        const std::string pin = first.LastPinFor(phone);
        ASSERT_FALSE(pin.empty());
        const auto logins = AtOnce(8, [&](ServerHarness& server, int) {
            return server.Post("/api/v1/auth", LoginBody(phone, pin)).status;
        });
        EXPECT_EQ(Count(logins, 200), 1) << "a PIN was used more than once";
        EXPECT_EQ(Count(logins, 400), 7);

        const std::string token = first.Login(phone);
        ASSERT_FALSE(token.empty());
        // One rotation, and the grace's one more answer with the same successor; everyone else is refused.
        std::vector<std::string> bodies(8);
        const auto refreshes = AtOnce(8, [&](ServerHarness& server, int i) {
            HttpReply reply = server.Get("/api/v1/refresh_token", token);
            bodies[static_cast<std::size_t>(i)] = reply.body;
            return reply.status;
        });
        EXPECT_EQ(Count(refreshes, 200), 2) << "a token was rotated more than once or its grace used twice";
        EXPECT_EQ(Count(refreshes, 401), 6);
        std::vector<std::string> successors;
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (refreshes[i] == 200) successors.push_back(JsonText(bodies[i], "token"));
        ASSERT_EQ(successors.size(), 2u);
        EXPECT_EQ(successors[0], successors[1]);
        EXPECT_EQ(second.Get("/api/v1/me", token).status, 401) << "the old token still opens the account";
        EXPECT_EQ(first.Get("/api/v1/me", successors[0]).status, 200);
    }
}

TEST_F(TwoServers, ProfileWritesFromBothServersLeaveOneWholeProfile) {
    const std::string token = first.Login("1-5550200");
    ASSERT_FALSE(token.empty());
    auto profile = [](int n) {
        game::UserModel user;
        user.gold = 1000 + n;
        user.unlocked_stage = n;
        user.unlocked_extreme_stage = n % 7;
        user.save_id = "save-" + std::to_string(n);
        for (int i = 0; i < 20; ++i)
            user.user_equips.push_back({n * 100 + i, i == n % 20});
        return user;
    };
    for (int round = 0; round < 5; ++round) {
        const auto puts = AtOnce(8, [&](ServerHarness& server, int i) {
            return server.Put("/api/v1/me", game::ToJson(profile(round * 8 + i)), token).status;
        });
        EXPECT_EQ(Count(puts, 200), 8);
        const HttpReply me = second.Get("/api/v1/me", token);
        const auto stored = game::ParseRecord<game::UserModel>(me.body);
        ASSERT_TRUE(stored) << me.body;
        // Whichever write came last, all of the stored profile is that write's.
        const game::UserModel expected = profile(stored->unlocked_stage);
        EXPECT_EQ(stored->gold, expected.gold);
        EXPECT_EQ(stored->save_id, expected.save_id);
        ASSERT_EQ(stored->user_equips.size(), expected.user_equips.size());
        for (std::size_t i = 0; i < expected.user_equips.size(); ++i)
            EXPECT_EQ(stored->user_equips[i].equip_id, expected.user_equips[i].equip_id);
    }
}

}  // namespace
}  // namespace servertest
