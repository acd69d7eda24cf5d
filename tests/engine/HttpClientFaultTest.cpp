// The HTTP client against servers that break the protocol: cut-off status lines and headers, bodies shorter
// than announced, endless bodies. A plain socket server says exactly the bytes each case needs.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"

using engine::HttpClient;
using engine::HttpClientOptions;
using engine::HttpResponse;

namespace {

// Serves one connection at a time on a free loopback port: reads the request head, then hands the socket to
// `script`, then closes it.
class RawServer {
  public:
    using Script = std::function<void(int socket)>;

    explicit RawServer(Script script) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "the raw server could not listen";
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

  private:
    void Serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            script_(client);
            ::close(client);
        }
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Sends all of `bytes`; false once the peer has gone.
bool SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

struct Outcome {
    std::optional<HttpResponse> resolved;
    std::optional<HttpResponse> rejected;
};

Outcome Fetch(HttpClient& client, const std::string& url) {
    Outcome outcome;
    bool settled = false;
    client.Get(url)
        .Then([&](const HttpResponse& r) { outcome.resolved = r; })
        .Catch([&](const HttpResponse& r) { outcome.rejected = r; })
        .Finally([&](const HttpResponse&) { settled = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!settled && std::chrono::steady_clock::now() < end) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(settled) << "no outcome within 10 s";
    return outcome;
}

}  // namespace

TEST(HttpClientFaults, AResponseCutOffAnywhereFailsWithoutAPartialBody) {
    struct Case {
        const char* name;
        std::string bytes;  // everything the server says before it closes
    } cases[] = {
        {"nothing at all", ""},
        {"half a status line", "HTTP/1.1 20"},
        {"half the headers", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Le"},
        {"10 of 1000 announced bytes",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"gold\":1,"},
        {"chunks without the last one",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n{\"gold\":1,\r\n"},
        {"no status line, only a body", "{\"gold\":1}"},
        // Found by the response fuzzer: a mangled status line gave a success with no status at all.
        {"a status line without a status",
         "HTTP/2+1 500\xff"
         "Co\n\r\n{\"e}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server([&](int socket) { SendAll(socket, c.bytes); });
        HttpClient client;
        const Outcome outcome = Fetch(client, server.url());
        EXPECT_FALSE(outcome.resolved) << "reported as a success: '" << outcome.resolved->body << "'";
        ASSERT_TRUE(outcome.rejected);
        EXPECT_FALSE(outcome.rejected->error.empty());
        EXPECT_TRUE(outcome.rejected->body.empty()) << outcome.rejected->body;
    }
}

TEST(HttpClientFaults, AnEndlessBodyIsCutAtTheCapAndTheConnectionDropped) {
    constexpr std::size_t TEN_MIB = 10 * 1024 * 1024;
    std::atomic<std::size_t> accepted{0};
    std::atomic<bool> finished{false};
    // No length announced, so only the running count can stop it.
    RawServer server([&](int socket) {
        const int small = 64 * 1024;
        ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        if (!SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n")) return;
        std::string garbage(64 * 1024, '\0');
        for (std::size_t i = 0; i < garbage.size(); ++i)
            garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::size_t total = 0;
        while (total < TEN_MIB && SendAll(socket, garbage))
            total += garbage.size();
        accepted = total;
        finished = true;
    });
    HttpClient client;  // the default 1 MiB cap
    const Outcome outcome = Fetch(client, server.url());
    EXPECT_FALSE(outcome.resolved);
    ASSERT_TRUE(outcome.rejected);
    EXPECT_NE(outcome.rejected->error.find("larger than 1048576 bytes"), std::string::npos)
        << outcome.rejected->error;
    EXPECT_TRUE(outcome.rejected->body.empty());
    // The client hung up rather than draining the rest: the server could not hand all of it over.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!finished && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(finished);
    EXPECT_LT(accepted.load(), TEN_MIB);
}
