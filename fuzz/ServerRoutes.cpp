// The development backend through its real HTTP routes, as a client on loopback reaches it: the input picks
// the method and the route, and gives the header lines and the body. "@@" in a header stands for a valid
// token, so the routes behind the login are reached too. Every request gets one whole HTTP answer, and the
// server answers the next one. A first byte from 0xF0 sends the rest as it is, on one connection closed for
// sending after it: however the bytes frame, the server answers no more requests than a strict reading of
// them finds, so no request hidden inside another ever runs.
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
#include <vector>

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
std::string Exchange(const std::string& request, bool halfClose = false) {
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
    if (halfClose) shutdown(fd, SHUT_WR);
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

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// How many requests a strict reading of `bytes` finds whole, the way a proxy in front of the server would
// pass them on: a head ends at its blank line; a request framed two ways, by a length that is not one plain
// number or by a coding other than a lone "chunked" is the last one read (the server refuses it and closes),
// and so is one that asks to close; a body is its length or its chunks. This reading takes more than the
// server does (any line ends, any field shape), so the server answering more is a request it made up.
std::size_t StrictRequests(std::string_view bytes) {
    std::size_t count = 0;
    while (!bytes.empty()) {
        std::size_t headEnd = std::string_view::npos, skip = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            if (bytes[i] != '\n') continue;
            if (bytes[i + 1] == '\n') {
                headEnd = i, skip = 2;
                break;
            }
            if (bytes[i + 1] == '\r' && i + 2 < bytes.size() && bytes[i + 2] == '\n') {
                headEnd = i, skip = 3;
                break;
            }
        }
        if (headEnd == std::string_view::npos) return count;
        const std::string head = Lower(bytes.substr(0, headEnd));
        bytes.remove_prefix(headEnd + skip);
        ++count;
        int lengths = 0, codings = 0;
        std::string length, coding;
        bool closes = false;
        for (std::size_t start = head.find('\n'); start != std::string::npos;) {
            const std::size_t end = head.find('\n', start + 1);
            std::string line =
                head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            start = end;
            std::erase(line, '\r');
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon), value = line.substr(colon + 1);
            std::erase_if(name, [](char c) { return c == ' ' || c == '\t'; });
            std::erase_if(value, [](char c) { return c == ' ' || c == '\t'; });
            if (name == "content-length") ++lengths, length = value;
            if (name == "transfer-encoding") ++codings, coding = value;
            if (name == "connection" && value.find("close") != std::string::npos) closes = true;
        }
        if (closes || (lengths && codings) || lengths > 1 || codings > 1) return count;
        if (codings) {
            if (coding != "chunked") return count;
            for (;;) {
                const std::size_t eol = bytes.find('\n');
                if (eol == std::string_view::npos) return count;
                char* end = nullptr;
                const std::string sizeText(bytes.substr(0, eol));
                const unsigned long long size = std::strtoull(sizeText.c_str(), &end, 16);
                if (end == sizeText.c_str() || size > bytes.size()) return count;
                bytes.remove_prefix(eol + 1);
                if (size == 0) break;
                if (bytes.size() < size + 1) return count;
                bytes.remove_prefix(size);
                bytes.remove_prefix(bytes.starts_with("\r\n") ? 2 : bytes.starts_with("\n") ? 1 : 0);
            }
            // Trailer lines up to a blank one.
            while (!bytes.empty() && !bytes.starts_with("\r\n") && !bytes.starts_with("\n")) {
                const std::size_t eol = bytes.find('\n');
                if (eol == std::string_view::npos) return count;
                bytes.remove_prefix(eol + 1);
            }
            bytes.remove_prefix(bytes.starts_with("\r\n") ? 2 : bytes.starts_with("\n") ? 1 : 0);
        } else if (lengths) {
            if (length.empty() || length.size() > 18 ||
                !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return count;
            const unsigned long long size = std::stoull(length);
            if (size > bytes.size()) return count;
            bytes.remove_prefix(size);
        }
    }
    return count;
}

// The statuses of the whole answers a reply holds, each framed by its Content-Length.
std::vector<int> Answers(std::string_view reply) {
    std::vector<int> statuses;
    while (reply.starts_with("HTTP/1.")) {
        const std::size_t headEnd = reply.find("\r\n\r\n");
        if (headEnd == std::string_view::npos) break;
        const std::string head = Lower(reply.substr(0, headEnd));
        const std::size_t at = head.find("\r\ncontent-length: ");
        const std::size_t length =
            at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + 18, nullptr, 10);
        if (reply.size() < headEnd + 4 + length) break;
        statuses.push_back(std::atoi(head.c_str() + 9));
        reply.remove_prefix(headEnd + 4 + length);
    }
    return statuses;
}

// The library's own refusals of what it cannot read as a request at all.
bool IsRefusal(int status) {
    return status == 400 || status == 413 || status == 414 || status == 431 || status == 501 || status == 505;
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
    if (data[0] >= 0xF0) {
        std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
        // NUL bytes are left out: the event loop's library ends a head at a line that starts with one, before
        // the server sees the bytes (a known gap; a proxy in front refuses them). One answer to such a head
        // is no smuggling, but this strict reading would count it as a request made up.
        std::erase(bytes, '\0');
        for (auto at = bytes.find("@@"); at != std::string::npos; at = bytes.find("@@"))
            bytes.replace(at, 2, token);
        const std::string reply = Exchange(bytes, true);
        // One answer beyond the whole requests may refuse what is left when the client stops sending.
        const std::vector<int> answers = Answers(reply);
        const std::size_t allowed = StrictRequests(bytes);
        const bool framed =
            answers.size() <= allowed || (answers.size() == allowed + 1 && IsRefusal(answers.back()));
        if (!framed)
            std::fprintf(stderr, "%zu answers to %zu requests:\n%s\n", answers.size(), allowed,
                         reply.c_str());
        FUZZ_CHECK(framed);
        FUZZ_CHECK(IsWholeAnswer(Exchange(Request("GET", "/api/v1/app/version/android", "", ""))));
        return 0;
    }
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
