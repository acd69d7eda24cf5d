// The development backend through its real HTTP routes, as a client on loopback reaches it: the input picks
// the method and the route, and gives the header lines and the body. "@@" in a header stands for a valid
// token, so the routes behind the login are reached too. Every request gets one whole HTTP answer, and the
// server answers the next one.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/FuzzCheck.h"
#include "server/ServerApp.h"
#include "server/ServerCrypto.h"

namespace {

constexpr std::array<std::string_view, 6> METHODS{"GET", "PUT", "POST", "DELETE", "HEAD", "OPTIONS"};
constexpr std::array<std::string_view, 8> ROUTES{
    "/api/v1/app/version/android", "/api/v1/refresh_token", "/api/v1/me",  "/api/v1/users/login",
    "/api/v1/users/phone_pin",     "/api/v1/auth",          "/api/v1/app", "/"};

std::filesystem::path folder;
std::unique_ptr<server::ServerApp> app;
std::string token;

void Stop() {
    if (app) app->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Sends one request on a new connection and returns everything the server wrote before it closed.
std::string Exchange(const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    FUZZ_CHECK(fd >= 0);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Closed with a reset: tens of thousands of connections a minute would otherwise use up the loopback
    // ports in TIME_WAIT.
    linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(app->Port()));
    FUZZ_CHECK(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return reply;
}

std::string Request(std::string_view method, std::string_view path, const std::string& headers,
                    const std::string& body) {
    return std::string(method) + " " + std::string(path) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string BodyOf(const std::string& reply) {
    const auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

// The text of "key":"value" in a JSON answer; enough for the login's token.
std::string Field(const std::string& json, const std::string& key) {
    const std::string marker = "\"" + key + "\":\"";
    const auto at = json.find(marker);
    if (at == std::string::npos) return {};
    const auto end = json.find('"', at + marker.size());
    return json.substr(at + marker.size(), end - at - marker.size());
}

std::string LastPin() {
    std::ifstream in(app->OutboxPath());
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last.substr(last.rfind(' ') + 1);
}

bool IsWholeAnswer(const std::string& reply) {
    return reply.size() >= 12 && reply.starts_with("HTTP/1.") &&
           std::isdigit(static_cast<unsigned char>(reply[9])) && reply.find("\r\n\r\n") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = std::filesystem::temp_directory_path() / ("chompchain-fuzz-routes-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    server::ServerConfig config;
    config.port = 0;
    config.dbPath = (folder / "dev.db").string();
    config.workerThreads = 4;
    config.logSink = [](std::string_view) {};
    app = std::make_unique<server::ServerApp>(config);
    FUZZ_CHECK(app->Start().ok());
    std::thread([] { app->Run(); }).detach();
    // The crypto library cleans up at exit too, and exit handlers run last-registered first: started here,
    // before Stop is registered, it is cleaned up after the server's threads have ended and freed their
    // per-thread random generators, instead of leaving them behind.
    FUZZ_CHECK(server::ServerCrypto::RandomBytes(1));
    std::atexit(Stop);

    const std::string phone = R"({"platform":"mobile","platform_user_id":"1-5550100")";
    Exchange(Request("POST", "/api/v1/users/login", "", phone + "}"));
    const std::string reply =
        Exchange(Request("POST", "/api/v1/auth", "", phone + R"(,"pin":")" + LastPin() + "\"}"));
    token = Field(BodyOf(reply), "token");
    if (token.empty()) std::fprintf(stderr, "login failed: %s\n", reply.c_str());
    FUZZ_CHECK(!token.empty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view method = METHODS[data[0] % METHODS.size()];
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    // The second byte picks a route; a high one takes the first input line as the path itself.
    std::string_view path = ROUTES[data[1] % ROUTES.size()];
    std::string_view rest = input;
    std::string ownPath;
    if (data[1] >= 0xC0) {
        const auto eol = rest.find('\n');
        ownPath = std::string(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        std::erase_if(ownPath, [](char c) { return c == '\r' || c == ' ' || c == '\0'; });
        if (ownPath.empty() || ownPath[0] != '/') ownPath.insert(0, "/");
        path = ownPath;
    }
    // Header lines up to a blank line, then the body. The framing stays the harness's own, so every
    // request is complete and the server's answer can be waited for.
    const auto blank = rest.find("\n\n");
    const std::string_view headerText = rest.substr(0, blank);
    const std::string body =
        blank == std::string_view::npos ? std::string() : std::string(rest.substr(blank + 2));
    std::string headers;
    std::size_t start = 0;
    while (start < headerText.size()) {
        std::size_t end = headerText.find('\n', start);
        if (end == std::string_view::npos) end = headerText.size();
        std::string line(headerText.substr(start, end - start));
        start = end + 1;
        std::erase_if(line, [](char c) { return c == '\r' || c == '\0'; });
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (line.find(':') == std::string::npos || lower.starts_with("content-length") ||
            lower.starts_with("transfer-encoding") || lower.starts_with("connection") ||
            lower.starts_with("expect"))
            continue;
        for (auto at = line.find("@@"); at != std::string::npos; at = line.find("@@"))
            line.replace(at, 2, token);
        headers += line + "\r\n";
    }
    const std::string reply = Exchange(Request(method, path, headers, body));
    FUZZ_CHECK(IsWholeAnswer(reply));
    // The server is still there for the next client.
    FUZZ_CHECK(IsWholeAnswer(Exchange(Request("GET", "/api/v1/app/version/android", "", ""))));
    return 0;
}
