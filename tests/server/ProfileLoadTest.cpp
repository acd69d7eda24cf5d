// Many phones uploading at once while a third of the uploads lose their connection half-way: every stored
// profile is one an account sent in full.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/profile/records/RecordJson.h"
#include "tests/server/ServerHarness.h"

using servertest::HttpReply;
using servertest::ServerHarness;

namespace {

constexpr int PHONES = 16;
constexpr int ROUNDS = 60;

// Every field from one counter, so a profile mixed from two uploads, or cut short, cannot pass for a sent
// one.
game::UserModel ProfileFor(int k) {
    char padded[16];
    std::snprintf(padded, sizeof padded, "%08d", k);
    game::UserModel m;
    m.gold = k;
    m.unlocked_stage = k % 1000;
    m.unlocked_extreme_stage = k % 7;
    m.save_id = std::string("save") + padded;
    m.updated_at = std::string("2026-01-01T00:00:00.") + padded + "Z";
    m.user_equips = {{k % 97 + 1, true}, {k % 89 + 100, false}, {k, k % 2 == 0}};
    return m;
}

bool SameGameFields(const game::UserModel& a, const game::UserModel& b) {
    return a.gold == b.gold && a.unlocked_stage == b.unlocked_stage &&
           a.unlocked_extreme_stage == b.unlocked_extreme_stage && a.save_id == b.save_id &&
           a.updated_at == b.updated_at && a.user_equips == b.user_equips;
}

// A PUT whose connection drops after the headers and half the announced body.
void CutOffPut(int port, const std::string& token, const std::string& body) {
    const int s = servertest::ConnectFrom(port);
    if (s >= 0) {
        const std::string head =
            "PUT /api/v1/me HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n";
        const std::string bytes = head + body.substr(0, body.size() / 2);
        [[maybe_unused]] const ssize_t sent = ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::close(s);
    }
}

}  // namespace

TEST(ProfileLoad, UploadsCutOffUnderLoadNeverLeaveAMixedOrHalfProfile) {
    // Four event-loop threads for sixteen phones: uploads waiting for their commit must not hold them.
    ServerHarness server([](server::ServerConfig& config) { config.maxConnections = 64; });
    std::vector<std::string> tokens(PHONES);
    // The last profile each phone sent whole and had accepted.
    std::vector<std::optional<int>> lastWhole(PHONES);
    std::vector<std::string> failures(PHONES);
    std::vector<int> cutCount(PHONES, 0);

    std::vector<std::thread> phones;
    for (int p = 0; p < PHONES; ++p) {
        phones.emplace_back([&, p] {
            char number[16];
            std::snprintf(number, sizeof number, "555%07d", p);
            tokens[p] = server.Login(std::string("1-") + number);
            if (tokens[p].empty()) {
                failures[p] = "login failed";
                return;
            }
            std::mt19937 random(static_cast<std::uint32_t>(p + 1));
            for (int round = 0; round < ROUNDS; ++round) {
                const int k = p * 1000 + round + 1;
                const std::string body = game::ToJson(ProfileFor(k));
                if (random() % 3 == 0) {
                    CutOffPut(server.port(), tokens[p], body);
                    ++cutCount[p];
                    continue;
                }
                const HttpReply reply = server.Put("/api/v1/me", body, tokens[p]);
                if (reply.status != 200) {
                    failures[p] = "upload " + std::to_string(k) + " answered " +
                                  std::to_string(reply.status) + ": " + reply.body;
                    return;
                }
                lastWhole[p] = k;
            }
        });
    }
    for (std::thread& t : phones)
        t.join();

    for (int p = 0; p < PHONES; ++p) {
        SCOPED_TRACE("phone " + std::to_string(p));
        ASSERT_EQ(failures[p], "");
        ASSERT_TRUE(lastWhole[p]);
        EXPECT_GT(cutCount[p], 0) << "no cut-off upload: the case was not exercised";
        const HttpReply me = server.Get("/api/v1/me", tokens[p]);
        ASSERT_EQ(me.status, 200) << "the server stopped answering";
        const auto stored = game::ParseRecord<game::UserModel>(me.body);
        ASSERT_TRUE(stored) << me.body;
        // One phone's uploads follow each other, so the stored copy is its last whole one, not just any.
        EXPECT_TRUE(SameGameFields(*stored, ProfileFor(*lastWhole[p])))
            << "stored " << me.body << "\nlast sent whole " << game::ToJson(ProfileFor(*lastWhole[p]));
    }
}

// The server stopped while uploads wait for their commit: the stop does not hang on them, and every upload
// that was answered 200 is in the database the next server opens.
TEST(ProfileLoad, StoppingMidUploadsKeepsEveryAnsweredOne) {
    ServerHarness first([](server::ServerConfig& config) { config.maxConnections = 64; });
    std::vector<std::string> tokens(PHONES);
    for (int p = 0; p < PHONES; ++p) {
        char number[16];
        std::snprintf(number, sizeof number, "555%07d", p);
        tokens[p] = first.Login(std::string("1-") + number);
        ASSERT_FALSE(tokens[p].empty());
    }
    std::vector<int> lastAnswered(PHONES, 0);
    std::vector<std::thread> phones;
    for (int p = 0; p < PHONES; ++p)
        phones.emplace_back([&, p] {
            for (int k = p * 100000 + 1;; ++k) {
                if (first.Put("/api/v1/me", game::ToJson(ProfileFor(k)), tokens[p]).status != 200) return;
                lastAnswered[p] = k;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto stopping = std::chrono::steady_clock::now();
    first.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3));
    for (std::thread& t : phones)
        t.join();

    ServerHarness second([&](server::ServerConfig& config) { config.dbPath = first.storage(); });
    for (int p = 0; p < PHONES; ++p) {
        SCOPED_TRACE("phone " + std::to_string(p));
        ASSERT_GT(lastAnswered[p], 0) << "no upload was answered before the stop";
        const HttpReply me = second.Get("/api/v1/me", tokens[p]);
        ASSERT_EQ(me.status, 200);
        const auto stored = game::ParseRecord<game::UserModel>(me.body);
        ASSERT_TRUE(stored) << me.body;
        // The upload in flight at the stop may have been committed with its answer lost; none before it.
        EXPECT_TRUE(SameGameFields(*stored, ProfileFor(lastAnswered[p])) ||
                    SameGameFields(*stored, ProfileFor(lastAnswered[p] + 1)))
            << "stored " << me.body << "\nlast answered " << lastAnswered[p];
    }
}
