#include "tests/server/ServerHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/ServerApp.h"
#include "tests/support/ThrowawayPostgres.h"

namespace servertest {

ServerHarness::ServerHarness(const std::function<void(server::ServerConfig&)>& tweak) {
    std::string pattern = (std::filesystem::temp_directory_path() / "chompchain-server-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    dir_ = pattern;

    server::ServerConfig config;
    config.port = 0;
    config.dbPath = testsupport::TestStorage(dir_ + "/test.db");
    config.outboxPath = outboxPath();
    config.workerThreads = 4;
    config.maxConnections = 16;
    config.clock = [this] {
        const auto now = clockStopped_ ? std::chrono::system_clock::time_point(
                                             std::chrono::system_clock::duration(stoppedAt_.load()))
                                       : std::chrono::system_clock::now();
        return now + std::chrono::seconds(offsetSeconds_.load());
    };
    config.logSink = [this](std::string_view line) {
        std::lock_guard lock(logMutex_);
        log_.emplace_back(line);
    };
    if (tweak) tweak(config);
    storage_ = config.dbPath;

    app_ = std::make_unique<server::ServerApp>(config);
    if (const engine::Status started = app_->Start(); !started) {
        ADD_FAILURE() << "server did not start: " << started.error().message;
        return;
    }
    port_ = app_->Port();
    thread_ = std::thread([this] { app_->Run(); });
}

ServerHarness::~ServerHarness() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void ServerHarness::Stop() {
    if (!app_) return;
    app_->Stop();
    if (thread_.joinable()) thread_.join();
    app_.reset();
}

HttpReply ServerHarness::Send(const std::string& method, const std::string& path, const std::string& body,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::seconds(10));
    httplib::Headers h;
    for (const auto& [key, value] : headers)
        h.emplace(key, value);
    auto result = [&] {
        if (method == "PUT") return client.Put(path, h, body, "application/json");
        if (method == "POST") return client.Post(path, h, body, "application/json");
        if (method == "DELETE") return client.Delete(path, h, body, "application/json");
        return client.Get(path, h);
    }();
    if (!result) return {};
    return {result->status, result->body, result->get_header_value("Retry-After")};
}

HttpReply ServerHarness::PutChunked(const std::string& path, const std::string& body,
                                    const std::string& token) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::seconds(10));
    const httplib::Headers headers{{"Authorization", "Bearer " + token}};
    auto result = client.Put(
        path, headers,
        [&body](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            const std::size_t piece = std::min<std::size_t>(8192, body.size() - offset);
            return sink.write(body.data() + offset, piece);
        },
        "application/json");
    if (!result) return {};
    return {result->status, result->body, result->get_header_value("Retry-After")};
}

HttpReply ServerHarness::Get(const std::string& path, const std::string& token) {
    if (token.empty()) return Send("GET", path, {}, {});
    return Send("GET", path, {}, {{"Authorization", "Bearer " + token}});
}

HttpReply ServerHarness::Put(const std::string& path, const std::string& body, const std::string& token) {
    if (token.empty()) return Send("PUT", path, body, {});
    return Send("PUT", path, body, {{"Authorization", "Bearer " + token}});
}

HttpReply ServerHarness::Post(const std::string& path, const std::string& body) {
    return Send("POST", path, body, {});
}

std::string ServerHarness::LastPinFor(const std::string& phone) const {
    std::ifstream in(outboxPath());
    std::string line, pin;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string time, linePhone, linePin;
        if (words >> time >> linePhone >> linePin && linePhone == phone) pin = linePin;
    }
    return pin;
}

int ServerHarness::OutboxLinesFor(const std::string& phone) const {
    std::ifstream in(outboxPath());
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        count += line.find(" " + phone + " ") != std::string::npos;
    return count;
}

std::string ServerHarness::Login(const std::string& phone) {
    if (Post("/api/v1/users/login", LoginBody(phone)).status != 200) return {};
    const std::string pin = LastPinFor(phone);
    if (pin.empty()) return {};
    const HttpReply auth = Post("/api/v1/auth", LoginBody(phone, pin));
    return auth.status == 200 ? JsonText(auth.body, "token") : std::string();
}

std::vector<std::string> ServerHarness::WaitForLogLines(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        {
            std::lock_guard lock(logMutex_);
            if (log_.size() >= count || std::chrono::steady_clock::now() > deadline) return log_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ConnectFrom(int port, const char* from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string ReadFor(int fd, std::chrono::milliseconds wait, bool* closed) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + wait;
    if (closed) *closed = false;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(1, left))) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

std::string LoginBody(const std::string& phone, const std::string& pin) {
    nlohmann::json body{{"platform", "mobile"}, {"platform_user_id", phone}};
    if (!pin.empty()) body["pin"] = pin;
    return body.dump();
}

std::string JsonText(const std::string& json, const std::string& key) {
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object() || !doc.contains(key) || !doc[key].is_string()) return {};
    return doc[key].get<std::string>();
}

}  // namespace servertest
