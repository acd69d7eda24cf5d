// Clients that hold connections without finishing requests: they must not take the server from others.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/ServerApp.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;

/// One GET on a keep-alive connection: the status, or 0 when no whole answer came within two seconds.
int GetOn(int fd, const std::string& path) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return 0;
    std::string answer;
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < end) {
        const std::size_t headEnd = answer.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::size_t at = answer.find("Content-Length: ");
            const std::size_t length = at == std::string::npos ? 0 : std::stoul(answer.substr(at + 16));
            if (answer.size() >= headEnd + 4 + length) return std::stoi(answer.substr(9, 3));
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return 0;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return 0;
}

TEST(AbusiveClients, HundredsOfIdleAndTricklingConnectionsFromOneAddressLeaveOthersServed) {
    ServerHarness server([](server::ServerConfig& config) {
        config.maxConnections = 1024;
        config.maxConnectionsPerClient = 64;
    });
    const int port = server.port();
    // 400 connections that never send anything, and 100 that send a request's head a byte a second.
    std::vector<int> idle;
    for (int i = 0; i < 400; ++i)
        idle.push_back(ConnectFrom(port));
    std::vector<int> trickling;
    for (int i = 0; i < 100; ++i)
        trickling.push_back(ConnectFrom(port));
    ASSERT_EQ(std::count(idle.begin(), idle.end(), -1) + std::count(trickling.begin(), trickling.end(), -1),
              0);

    // Connections beyond the address's share are refused at once with a 503, before they send anything.
    const std::string refused = ReadFor(idle.back(), std::chrono::milliseconds(1000));
    EXPECT_EQ(refused.rfind("HTTP/1.1 503", 0), 0u) << refused;
    EXPECT_NE(refused.find("\"err_code\":503"), std::string::npos) << refused;
    EXPECT_EQ(ReadFor(idle.front(), std::chrono::milliseconds(50)), "")
        << "the first ones are held, unanswered";

    // Meanwhile a player from another address gets every answer, on a fresh connection each time and on
    // one kept alive.
    const std::string head = "GET /api/v1/app/version/android HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    int answered = 0;
    int asked = 0;
    int kept = ConnectFrom(port, "127.0.0.2");
    ASSERT_GE(kept, 0);
    for (int second = 0; second < 3; ++second) {
        for (int fd : trickling)
            if (fd >= 0) ::send(fd, head.data() + second, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        for (int i = 0; i < 10; ++i) {
            const int fresh = ConnectFrom(port, "127.0.0.2");
            asked += 2;
            answered += GetOn(fresh, "/api/v1/app/version/android") == 200;
            answered += GetOn(kept, "/api/v1/app/version/android") == 200;
            ::close(fresh);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_EQ(answered, asked);
    ::close(kept);
    for (int fd : idle)
        ::close(fd);
    for (int fd : trickling)
        ::close(fd);
}

TEST(AbusiveClients, TwoThousandSlowConnectionsSpreadOverAddressesLeaveAPlayerServed) {
    // The client sockets here and the server's own share this process's descriptors.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 8192));
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 6000) GTEST_SKIP() << "too few descriptors here for 2,000 clients and the server";
    ServerHarness server([](server::ServerConfig& config) {
        config.maxConnections = 1024;
        config.maxConnectionsPerClient = 128;
        config.idleTimeout = std::chrono::seconds(30);
    });
    const int port = server.port();
    // 49 addresses, 41 connections each: every other one silent, the rest trickling a head a byte at a time;
    // whichever is dropped comes straight back, as an attacker's would.
    constexpr int ADDRESSES = 49, EACH = 41;
    struct Slow {
        std::string from;
        int fd = -1;
        std::size_t sent = 0;
    };
    std::vector<Slow> slow;
    for (int a = 0; a < ADDRESSES; ++a)
        for (int i = 0; i < EACH; ++i)
            slow.push_back({"127.0.1." + std::to_string(a + 1), -1, 0});
    const std::string head = "GET /api/v1/app/version/android HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    std::atomic<bool> stop{false};
    std::atomic<int> reconnects{0};
    std::thread attacker([&] {
        for (int round = 0; !stop; ++round) {
            for (std::size_t i = 0; i < slow.size() && !stop; ++i) {
                Slow& s = slow[i];
                if (s.fd >= 0) {
                    pollfd p{s.fd, POLLIN, 0};
                    char sink[512];
                    if (::poll(&p, 1, 0) > 0 && ::recv(s.fd, sink, sizeof sink, MSG_DONTWAIT) <= 0) {
                        ::close(s.fd);
                        s.fd = -1;
                        ++reconnects;
                    }
                }
                if (s.fd < 0) s.fd = ConnectFrom(port, s.from.c_str()), s.sent = 0;
                if (s.fd >= 0 && i % 2 && round % 8 == 0)
                    ::send(s.fd, head.data() + s.sent++ % head.size(), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));  // all 2,000 have come once

    int asked = 0, answered = 0;
    const auto end = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < end) {
        const int fd = ConnectFrom(port, "127.0.0.2");
        ++asked;
        answered += fd >= 0 && GetOn(fd, "/api/v1/app/version/android") == 200;
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    attacker.join();
    for (Slow& s : slow)
        if (s.fd >= 0) ::close(s.fd);
    EXPECT_GE(answered * 100, asked * 99) << answered << " of " << asked << " answered 200";
    EXPECT_GT(reconnects.load(), 900) << "the slow connections did fill the server past its cap";
}

TEST(AbusiveClients, ARequestTricklingInPastItsDeadlineIsCutOff) {
    ServerHarness server([](server::ServerConfig& config) {
        config.requestDeadline = std::chrono::seconds(1);
        config.idleTimeout = std::chrono::seconds(30);  // every byte would keep it alive by this measure
    });
    const int fd = ConnectFrom(server.port());
    ASSERT_GE(fd, 0);
    const std::string head = "GET /api/v1/app/version/android HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    bool closed = false;
    for (std::size_t i = 0; i < 40 && !closed; ++i) {
        ::send(fd, head.data() + i % head.size(), 1, MSG_NOSIGNAL);
        ReadFor(fd, std::chrono::milliseconds(200), &closed);
    }
    EXPECT_TRUE(closed) << "the server kept a request that took 8 s to trickle in";
    ::close(fd);

    // A connection kept alive between requests gets a fresh deadline for each of them.
    const int alive = ConnectFrom(server.port());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetOn(alive, "/api/v1/app/version/android"), 200) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    ::close(alive);
}

TEST(AbusiveClients, StopClosesIdleKeepAliveConnectionsAtOnce) {
    auto server = std::make_unique<ServerHarness>(
        [](server::ServerConfig& config) { config.idleTimeout = std::chrono::seconds(60); });
    const int fd = ConnectFrom(server->port());
    ASSERT_EQ(GetOn(fd, "/api/v1/app/version/android"), 200);
    const auto start = Clock::now();
    server.reset();  // stops the server while the connection idles
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "the stop waited for the idle connection";
    bool closed = false;
    ReadFor(fd, std::chrono::milliseconds(500), &closed);
    EXPECT_TRUE(closed);
    ::close(fd);
}

}  // namespace
}  // namespace servertest
