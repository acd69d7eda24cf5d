#include "server/ServerApp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "server/BackendService.h"
#include "server/ServerMetrics.h"

namespace server {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view BUSY_MESSAGE = "Server is busy; try again shortly";
constexpr int LISTEN_BACKLOG = 512;
// A refused connection is kept a moment after its 503, so the answer is not lost to a reset when the client's
// request arrives after the close; at most this many at a time, each for at most REFUSED_LINGER.
constexpr std::size_t MAX_REFUSED_LINGERING = 256;
constexpr auto REFUSED_LINGER = std::chrono::seconds(1);
// How often the accepting thread looks for requests past their deadline.
constexpr int SWEEP_MILLISECONDS = 100;
// How long a stopping server lets the requests in progress finish.
constexpr auto DRAIN_TIME = std::chrono::seconds(10);
// Seconds a client is asked to wait after a 503 of a request the server read.
constexpr const char* STORAGE_RETRY_AFTER = "2";

std::string_view DefaultMessage(int status) {
    switch (status) {
        case 400:
            return "Bad request";
        case 404:
            return "Not found";
        case 413:
            return "Request body is too large";
        case 503:
            return BUSY_MESSAGE;
        default:
            return status >= 500 ? "Internal server error" : "Request failed";
    }
}

/// One open connection, from its accept to its close. `peerFd` is our own duplicate of the socket, so a
/// connection past its deadline can be shut down from the accepting thread without racing the event loop
/// closing (and the system reusing) the descriptor it owns.
struct Connection {
    int peerFd = -1;
    std::string client;  // the address bytes, for the per-client cap
    SteadyClock::time_point deadline;
    std::size_t requests = 0;
    bool shutDown = false;
    // A connection between requests (or before its first) has sent no whole head since `waitingSince`; when
    // the server is full, the one waiting longest makes room for a newcomer.
    bool inRequest = false;
    SteadyClock::time_point waitingSince;
    // The target of the request whose head is being read did not decode (see DecodeTarget); only the
    // connection's event-loop thread touches it.
    bool badTarget = false;
};

/// One request while it is read: its body, bounded, and when its head had arrived.
struct Request {
    std::string body;
    bool tooLarge = false;
    SteadyClock::time_point start;
    std::string method;
    std::string path;
    std::size_t route = 0;  // as the metrics count it
    int status = 0;
    // An upload waits for its commit with its connection suspended; the writing thread leaves the answer
    // here and resumes the connection, whose event loop then sends it.
    bool waiting = false;
    bool last = false;
    bool answeredHere = false;  // written to the socket directly, the connection to be closed
    std::mutex answerMutex;
    BackendService::Answer answer;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Decodes a request target's %XX escapes in place; false (the text then undefined) for a target no client
/// should send: a broken escape, a space, or a control character, a byte beyond ASCII or a NUL, escaped or
/// not.
bool DecodeTarget(char* text, std::size_t& length) {
    std::size_t out = 0;
    for (std::size_t in = 0; text[in] != '\0'; ++in) {
        auto c = static_cast<unsigned char>(text[in]);
        if (c == ' ') return false;
        if (c == '%') {
            const int high = HexDigit(text[in + 1]);
            const int low = high < 0 ? -1 : HexDigit(text[in + 2]);
            if (low < 0) return false;
            c = static_cast<unsigned char>(high * 16 + low);
            in += 2;
        }
        if (c < 0x20 || c >= 0x7f) return false;
        text[out++] = static_cast<char>(c);
    }
    text[out] = '\0';
    length = out;
    return true;
}

/// What is wrong with a request head's fields for a server that must frame requests exactly as any proxy in
/// front of it does, or empty. Two framings in one request, or a length that is not one plain number, is how
/// one request hides another behind a proxy; such a request is refused and its connection closed.
std::string_view HeadFault(MHD_Connection* c, bool http11) {
    struct Fields {
        int lengths = 0;
        int codings = 0;
        int hosts = 0;
        bool badLength = false;
        bool badCoding = false;
        bool badName = false;
        bool badValue = false;
    } f;
    MHD_get_connection_values_n(
        c, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, std::size_t keySize, const char* value,
           std::size_t valueSize) {
            Fields& f = *static_cast<Fields*>(cls);
            const std::string_view name(key, keySize);
            const std::string_view text(value ? value : "", value ? valueSize : 0);
            if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) f.badName = true;
            for (const char ch : text)
                if (ch == '\0' || ch == '\r' || ch == '\n') f.badValue = true;
            const auto is = [&](std::string_view wanted) {
                return name.size() == wanted.size() &&
                       std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) == b;
                       });
            };
            if (is("content-length")) {
                ++f.lengths;
                if (text.empty() || text.size() > 18 ||
                    !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                    f.badLength = true;
            } else if (is("transfer-encoding")) {
                ++f.codings;
                // Only one coding is understood here, and it must be the only one.
                std::string lower(text);
                for (char& ch : lower)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                if (lower != "chunked") f.badCoding = true;
            } else if (is("host")) {
                ++f.hosts;
            }
            return MHD_YES;
        },
        &f);
    if (f.badName) return "Malformed header field name";
    if (f.badValue) return "Malformed header field value";
    if (f.codings > 0 && f.lengths > 0) return "Both Content-Length and Transfer-Encoding";
    if (f.lengths > 1 || f.badLength) return "Invalid Content-Length";
    if (f.codings > 1 || f.badCoding) return "Unsupported Transfer-Encoding";
    if (f.hosts > 1 || (http11 && f.hosts == 0)) return "A request needs exactly one Host";
    return {};
}

/// The path of a request target: an absolute-form target ("http://host/path") is routed by its path.
std::string PathOf(std::string_view target) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (target.size() >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), target.begin(),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
            const std::size_t slash = target.find('/', scheme.size());
            return slash == std::string_view::npos ? "/" : std::string(target.substr(slash));
        }
    }
    return std::string(target);
}

/// Whether the client has closed its sending side: it reads on, waiting for its answer.
bool PeerHalfClosed(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP)) != 0;
}

/// An answer as it goes on the wire, the connection closed after it.
std::string RawAnswer(const ApiResult& result) {
    const char* reason = MHD_get_reason_phrase_for(static_cast<unsigned>(result.status));
    std::string raw =
        "HTTP/1.1 " + std::to_string(result.status) + " " + (reason ? reason : "") +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(result.body.size()) +
        "\r\nConnection: close\r\n";
    if (result.status == 503) raw += std::string("Retry-After: ") + STORAGE_RETRY_AFTER + "\r\n";
    return raw + "\r\n" + result.body;
}

/// Writes all of `bytes` to a non-blocking socket, waiting a little for room; false when it cannot.
bool SendWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        pollfd p{fd, POLLOUT, 0};
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || ::poll(&p, 1, 1000) <= 0) return false;
    }
    return true;
}

/// A log line's time: UTC to the millisecond.
std::string LogTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms));
    return text;
}

/// Text as a JSON string's contents.
std::string JsonEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

/// The client address as text, from its bytes as the connection keeps them.
std::string AddressText(const std::string& key) {
    char text[INET6_ADDRSTRLEN] = "-";
    if (key.size() == 4 || key.size() == 16)
        ::inet_ntop(key.size() == 4 ? AF_INET : AF_INET6, key.data(), text, sizeof text);
    return text;
}

bool IsLoopback(const std::string& key) {
    static const unsigned char V6_LOOPBACK[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char V4_MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (key.size() == 4) return static_cast<unsigned char>(key[0]) == 127;
    if (key.size() != 16) return false;
    if (std::memcmp(key.data(), V6_LOOPBACK, 16) == 0) return true;
    return std::memcmp(key.data(), V4_MAPPED, 12) == 0 && static_cast<unsigned char>(key[12]) == 127;
}

std::string AddressKey(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return std::string(reinterpret_cast<const char*>(&v4.sin_addr), sizeof v4.sin_addr);
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        return std::string(reinterpret_cast<const char*>(&v6.sin6_addr), sizeof v6.sin6_addr);
    }
    return {};
}

// The answer to a connection refused for capacity, written before anything is read from it.
std::string BusyAnswer() {
    const std::string body = BackendService::Error(503, BUSY_MESSAGE).body;
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\nRetry-After: 1\r\n\r\n" + body;
}

// Each connection needs a descriptor in the event loop and a duplicate here; the usual soft limit of 1024
// would refuse a busy server long before its connection cap.
void RaiseDescriptorLimit(std::size_t connections) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // Open ones and their duplicates, and as many again dropped for newcomers and not yet closed.
    const rlim_t wanted = static_cast<rlim_t>(connections) * 3 + MAX_REFUSED_LINGERING + 64;
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

struct ServerApp::Impl {
    explicit Impl(ServerConfig c)
        : config(std::move(c)),
          service(config, [this](std::string line) { LogEvent(line); }),
          busyAnswer(BusyAnswer()) {}

    // The request log, written by a thread of its own so an answer never waits for the terminal or a sink.
    // -----------------------------------------------------------------------------------------------------
    // The writer is woken by the first line of a burst only: while it writes, more lines queue up behind it
    // without waking anyone, so a busy server does not pay a wake-up per request.
    void Log(std::string line) {
        bool wake = false;
        {
            std::lock_guard lock(logMutex);
            wake = logQueue.empty() && !logWriting;
            logQueue.push_back(std::move(line));
        }
        if (wake) logReady.notify_one();
    }

    void WriteLog() {
        std::unique_lock lock(logMutex);
        for (;;) {
            logReady.wait(lock, [&] { return logStopping || !logQueue.empty(); });
            if (logQueue.empty()) return;
            std::deque<std::string> lines;
            lines.swap(logQueue);
            logWriting = true;
            lock.unlock();
            for (const std::string& line : lines) {
                if (config.logSink) {
                    config.logSink(line);
                } else {
                    std::fprintf(stderr, "%s\n", line.c_str());
                }
            }
            lock.lock();
            logWriting = false;
        }
    }

    // One JSON object a line: a request's, or an event's (the storage's outages, a stop).
    void LogRequest(const Request& request, const std::string& client) {
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - request.start).count();
        metrics.Count(request.route, request.status, seconds);
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "\",\"status\":%d,\"ms\":%.2f,\"client\":\"", request.status,
                      seconds * 1000);
        Log("{\"time\":\"" + LogTime() + "\",\"method\":\"" + JsonEscaped(request.method.substr(0, 16)) +
            "\",\"path\":\"" + JsonEscaped(request.path.substr(0, 200)) + numbers + AddressText(client) +
            "\"}");
    }

    void LogEvent(std::string_view event) {
        Log("{\"time\":\"" + LogTime() + "\",\"event\":\"" + JsonEscaped(event) + "\"}");
    }

    // Answers
    // -----------------------------------------------------------------------------------------------------
    static MHD_Result Answer(MHD_Connection* c, Request& request, const ApiResult& result, bool close,
                             const char* allow = nullptr) {
        request.status = result.status;
        MHD_Response* response = MHD_create_response_from_buffer(
            result.body.size(), const_cast<char*>(result.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        // Every answer is JSON but the metrics, which are in the text format their readers expect.
        MHD_add_response_header(response, "Content-Type",
                                request.path == "/metrics" && result.status == 200
                                    ? "text/plain; version=0.0.4"
                                    : "application/json");
        if (close) MHD_add_response_header(response, "Connection", "close");
        if (allow) MHD_add_response_header(response, "Allow", allow);
        // Busy, stopping or without its storage: each passes soon.
        if (result.status == 503) MHD_add_response_header(response, "Retry-After", STORAGE_RETRY_AFTER);
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(result.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    static std::string_view Header(MHD_Connection* c, const char* name) {
        const char* value = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
        return value ? std::string_view(value) : std::string_view();
    }

    /// The methods a known path takes, or null for a path that is not one of the API's.
    static const char* AllowedMethods(const std::string& path) {
        static const std::regex VERSION_PATH(R"(/api/v1/app/version/[A-Za-z0-9_-]{1,32})");
        if (path == "/api/v1/me") return "GET, HEAD, PUT, DELETE";
        if (path == "/api/v1/refresh_token" || std::regex_match(path, VERSION_PATH) || path == "/healthz" ||
            path == "/readyz" || path == "/metrics")
            return "GET, HEAD";
        if (path == "/api/v1/users/login" || path == "/api/v1/users/phone_pin" || path == "/api/v1/auth")
            return "POST";
        return nullptr;
    }

    ApiResult Route(MHD_Connection* c, const Request& request, const Connection* connection) {
        const std::string& path = request.path;
        // HEAD is answered as GET; the library sends the head of the answer without its body.
        const std::string& method = request.method == "HEAD" ? std::string("GET") : request.method;
        static const std::regex VERSION_PATH(R"(/api/v1/app/version/([A-Za-z0-9_-]{1,32}))");
        std::smatch version;
        if (method == "GET") {
            if (path == "/api/v1/me") return service.GetMe(Header(c, "Authorization"));
            if (path == "/healthz") return {200, R"({"status":"alive"})"};
            if (path == "/readyz")
                return draining ? BackendService::Error(503, "Server is stopping") : service.Ready();
            // Only for the machine itself, and not through a proxy that says whom it forwards for.
            if (path == "/metrics" && connection && IsLoopback(connection->client) &&
                Header(c, "X-Forwarded-For").empty()) {
                std::size_t openNow = 0;
                {
                    std::lock_guard lock(connectionsMutex);
                    openNow = open.size() - closing;
                }
                return {200, metrics.Text(openNow, service.storageFailures())};
            }
            if (path == "/api/v1/refresh_token") return service.RefreshToken(Header(c, "Authorization"));
            if (std::regex_match(path, version, VERSION_PATH)) return service.GetVersion(version[1].str());
        } else if (method == "DELETE") {
            if (path == "/api/v1/me") return service.DeleteMe(Header(c, "Authorization"));
        } else if (method == "POST") {
            if (path == "/api/v1/users/login") return service.StartLogin(request.body);
            if (path == "/api/v1/users/phone_pin") return service.SendPin(request.body);
            if (path == "/api/v1/auth") return service.Auth(request.body);
        }
        return BackendService::Error(404, DefaultMessage(404));
    }

    Connection* ConnectionOf(MHD_Connection* c) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    static bool Allows(std::string_view allowed, std::string_view method) {
        while (!allowed.empty()) {
            const std::size_t comma = std::min(allowed.find(", "), allowed.size());
            if (allowed.substr(0, comma) == method) return true;
            allowed.remove_prefix(std::min(comma + 2, allowed.size()));
        }
        return false;
    }

    MHD_Result OnRequest(MHD_Connection* c, const char* url, const char* method, const char* version,
                         const char* uploadData, std::size_t* uploadSize, void** requestContext) {
        auto* request = static_cast<Request*>(*requestContext);
        if (request && request->waiting) {
            if (request->answeredHere) return MHD_NO;
            BackendService::Answer answer;
            {
                std::lock_guard lock(request->answerMutex);
                answer = std::move(request->answer);
            }
            return Answer(c, *request, answer(), request->last || draining);
        }
        if (!request) {
            // The head has arrived: the request starts here. A body that is plainly unwelcome is refused
            // before it is read.
            request = new Request;
            request->start = SteadyClock::now();
            request->method = method ? method : "";
            request->path = PathOf(url ? url : "");
            request->route = ServerMetrics::RouteOf(request->path);
            *requestContext = request;
            Connection* connection = ConnectionOf(c);
            const bool badTarget = connection && connection->badTarget;
            if (connection) {
                connection->badTarget = false;
                std::lock_guard lock(connectionsMutex);
                connection->inRequest = true;
            }
            if (badTarget)
                return Answer(c, *request, BackendService::Error(400, "Malformed request target"), true);
            const std::string_view fault = HeadFault(c, version && std::string_view(version) == "HTTP/1.1");
            if (!fault.empty()) return Answer(c, *request, BackendService::Error(400, fault), true);
            if (const char* allow = AllowedMethods(request->path); allow && !Allows(allow, request->method))
                return Answer(c, *request, BackendService::Error(405, "Method not allowed"), true, allow);
            if (Header(c, "Content-Type").starts_with("multipart/form-data"))
                return Answer(c, *request, BackendService::Error(400, "Request body must be JSON"), true);
            const std::string_view length = Header(c, "Content-Length");
            std::size_t declared = 0;
            if (!length.empty() &&
                std::from_chars(length.data(), length.data() + length.size(), declared).ec == std::errc{} &&
                declared > MAX_BODY_BYTES)
                return Answer(c, *request, BackendService::Error(413, DefaultMessage(413)), true);
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // Never more than the limit is held: the rest of an oversized body is read and dropped.
            if (!request->tooLarge && request->body.size() + *uploadSize <= MAX_BODY_BYTES) {
                request->body.append(uploadData, *uploadSize);
            } else {
                request->tooLarge = true;
                request->body.clear();
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        if (request->tooLarge)
            return Answer(c, *request, BackendService::Error(413, DefaultMessage(413)), true);

        // The whole request is in: no deadline while it is answered; a keep-alive connection ends after its
        // last allowed request.
        bool last = false;
        if (Connection* connection = ConnectionOf(c)) {
            std::lock_guard lock(connectionsMutex);
            connection->deadline = SteadyClock::time_point::max();
            last = ++connection->requests >= config.keepAliveMaxRequests;
        }
        if (request->method == "PUT" && request->path == "/api/v1/me") {
            // The event loop goes on serving other connections while the upload waits for the disk.
            request->waiting = true;
            request->last = last;
            const Connection* connection = ConnectionOf(c);
            const int peerFd = connection ? connection->peerFd : -1;
            MHD_suspend_connection(c);
            service.PutMe(Header(c, "Authorization"), request->body,
                          [c, request, peerFd](BackendService::Answer answer) {
                              // The library drops the answer of a resumed connection whose client has
                              // stopped sending, though it still reads: that client is answered here, on the
                              // socket the library is not touching while the connection is suspended.
                              if (peerFd >= 0 && PeerHalfClosed(peerFd)) {
                                  const ApiResult result = answer();
                                  request->status = result.status;
                                  request->answeredHere = true;
                                  SendWhole(peerFd, RawAnswer(result));
                              } else {
                                  std::lock_guard lock(request->answerMutex);
                                  request->answer = std::move(answer);
                              }
                              MHD_resume_connection(c);
                          });
            return MHD_YES;
        }
        return Answer(c, *request, Route(c, *request, ConnectionOf(c)), last || draining);
    }

    void OnRequestDone(MHD_Connection* c, void** requestContext) {
        auto* request = static_cast<Request*>(*requestContext);
        *requestContext = nullptr;
        if (!request) return;
        if (request->status != 0) {
            const Connection* connection = ConnectionOf(c);
            LogRequest(*request, connection ? connection->client : std::string());
        }
        delete request;
        // The next request on this connection has its own time from now.
        if (Connection* connection = ConnectionOf(c)) {
            std::lock_guard lock(connectionsMutex);
            connection->waitingSince = SteadyClock::now();
            connection->deadline = connection->waitingSince + config.requestDeadline;
            connection->inRequest = false;
        }
    }

    void OnConnection(MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code) {
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (!info) return;
            std::lock_guard lock(connectionsMutex);
            const auto found = starting.find(info->connect_fd);
            if (found == starting.end()) return;
            *socketContext = found->second;
            starting.erase(found);
            return;
        }
        auto* connection = static_cast<Connection*>(*socketContext);
        *socketContext = nullptr;
        if (!connection) return;
        std::lock_guard lock(connectionsMutex);
        Forget(connection);
    }

    // Under connectionsMutex.
    void Forget(Connection* connection) {
        open.erase(connection);
        if (connection->shutDown) --closing;
        if (auto at = perClient.find(connection->client); at != perClient.end() && --at->second == 0)
            perClient.erase(at);
        ::close(connection->peerFd);
        delete connection;
    }

    // Accepting, refusing and the deadlines (the thread in Run)
    // -----------------------------------------------------------------------------------------------------
    struct Refused {
        int fd;
        SteadyClock::time_point until;
    };

    /// Takes one waiting connection; false when none is waiting.
    bool Accept() {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
        if (fd < 0) return errno == EINTR || errno == ECONNABORTED;
        const std::string client = AddressKey(address);
        auto* connection = new Connection;
        connection->client = client;
        connection->waitingSince = SteadyClock::now();
        connection->deadline = connection->waitingSince + config.requestDeadline;
        bool admitted = false;
        {
            std::lock_guard lock(connectionsMutex);
            std::size_t& fromClient = perClient[client];
            // A full server refuses the newcomer. Dropping the connection that has waited longest for it
            // instead (LongestWaiting) kept spread slow clients from locking players out, but under heavy
            // churn the event loop's library was seen to stop in a lock of its own; it stays off until
            // that is understood.
            if (open.size() - closing < config.maxConnections &&
                fromClient < config.maxConnectionsPerClient) {
                connection->peerFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                if (connection->peerFd >= 0) {
                    ++fromClient;
                    open.insert(connection);
                    starting[fd] = connection;
                    admitted = true;
                }
            }
            if (!admitted && fromClient == 0) perClient.erase(client);
        }
        if (!admitted) {
            delete connection;
            Refuse(fd, client);
            return true;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The event loop owns the socket from here, closing it also when it cannot take it.
        if (MHD_add_connection(daemon, fd, reinterpret_cast<sockaddr*>(&address), length) != MHD_YES) {
            std::lock_guard lock(connectionsMutex);
            if (starting.erase(fd) > 0) Forget(connection);
        }
        return true;
    }

    void Refuse(int fd, const std::string& client) {
        Request unread;
        unread.start = SteadyClock::now();
        unread.status = 503;
        unread.route = ServerMetrics::ROUTES.size() - 1;
        LogRequest(unread, client);
        ::send(fd, busyAnswer.data(), busyAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        if (refused.size() >= MAX_REFUSED_LINGERING) {
            ::close(fd);
            return;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        refused.push_back({fd, SteadyClock::now() + REFUSED_LINGER});
    }

    // A refused connection is closed once its client has closed its side or its moment is over; what it
    // sends meanwhile is dropped.
    void DrainRefused(std::size_t index, short events) {
        Refused& r = refused[index];
        bool done = SteadyClock::now() >= r.until;
        if (events & (POLLIN | POLLHUP | POLLERR)) {
            char sink[4096];
            for (;;) {
                const ssize_t n = ::recv(r.fd, sink, sizeof sink, MSG_DONTWAIT);
                if (n > 0) continue;
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) done = true;
                break;
            }
        }
        if (done) {
            ::close(r.fd);
            r.fd = -1;
        }
    }

    // Under connectionsMutex. The event loop sees the end of the stream and closes the connection itself;
    // until then it is counted as closing, not open.
    void ShutDown(Connection* connection) {
        ::shutdown(connection->peerFd, SHUT_RDWR);
        connection->shutDown = true;
        ++closing;
    }

    // Under connectionsMutex: the connection without a request in progress that has waited longest.
    Connection* LongestWaiting() const {
        Connection* idlest = nullptr;
        for (Connection* connection : open)
            if (!connection->inRequest && !connection->shutDown &&
                (!idlest || connection->waitingSince < idlest->waitingSince))
                idlest = connection;
        return idlest;
    }

    void SweepDeadlines() {
        const auto now = SteadyClock::now();
        std::lock_guard lock(connectionsMutex);
        for (Connection* connection : open)
            if (!connection->shutDown && connection->deadline <= now) ShutDown(connection);
    }

    void Serve() {
        std::vector<pollfd> fds;
        while (!stopRequested) {
            fds.clear();
            fds.push_back({listenFd, POLLIN, 0});
            fds.push_back({wakeFds[0], POLLIN, 0});
            for (const Refused& r : refused)
                fds.push_back({r.fd, POLLIN, 0});
            const int ready = ::poll(fds.data(), fds.size(), SWEEP_MILLISECONDS);
            // A burst of connections is taken in one go, up to a bound, so the lingering ones get their turn.
            if (ready > 0 && (fds[0].revents & POLLIN))
                for (int i = 0; i < 64 && Accept(); ++i) {
                }
            const std::size_t lingering = fds.size() - 2;
            for (std::size_t i = 0; i < lingering && i < refused.size(); ++i)
                DrainRefused(i, fds[i + 2].revents);
            std::erase_if(refused, [](const Refused& r) { return r.fd < 0; });
            SweepDeadlines();
        }
        for (const Refused& r : refused)
            ::close(r.fd);
        refused.clear();
    }

    engine::Status Listen() {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(config.port);
        if (::getaddrinfo(config.host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
            return engine::Fail("cannot listen on " + config.host + ":" + service + ": unknown host");
        }
        for (addrinfo* a = found; a && listenFd < 0; a = a->ai_next) {
            const int fd =
                ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (fd < 0) continue;
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, LISTEN_BACKLOG) == 0) {
                listenFd = fd;
            } else {
                ::close(fd);
            }
        }
        ::freeaddrinfo(found);
        if (listenFd < 0) {
            return engine::Fail("cannot listen on " + config.host + ":" + service + ": " +
                                std::strerror(errno));
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
        port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
        return {};
    }

    engine::Status StartLoop() {
        RaiseDescriptorLimit(config.maxConnections);
        if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
            return engine::Fail(std::string("cannot make a wake-up pipe: ") + std::strerror(errno));
        }
        const unsigned threads = static_cast<unsigned>(std::max<std::size_t>(1, config.workerThreads));
        // poll, not epoll: this library's epoll loop notices a client that closed an idle keep-alive
        // connection only at the idle timeout, so closed connections would hold their places until then.
        const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_NO_LISTEN_SOCKET |
                               MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME;
        daemon = MHD_start_daemon(
            flags, 0, nullptr, nullptr,
            [](void* self, MHD_Connection* c, const char* url, const char* method, const char* version,
               const char* data, std::size_t* size, void** context) {
                return static_cast<Impl*>(self)->OnRequest(c, url, method, version, data, size, context);
            },
            // The cap is the accepting thread's; the event loop's own limit only has to stay out of its way.
            this, MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_LIMIT,
            static_cast<unsigned>(config.maxConnections * 2 + 16), MHD_OPTION_CONNECTION_TIMEOUT,
            static_cast<unsigned>(config.idleTimeout.count()), MHD_OPTION_NOTIFY_COMPLETED,
            +[](void* self, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
                static_cast<Impl*>(self)->OnRequestDone(c, context);
            },
            this, MHD_OPTION_NOTIFY_CONNECTION,
            +[](void* self, MHD_Connection* c, void** context, MHD_ConnectionNotificationCode code) {
                static_cast<Impl*>(self)->OnConnection(c, context, code);
            },
            this, MHD_OPTION_UNESCAPE_CALLBACK,
            +[](void* self, MHD_Connection* c, char* text) -> std::size_t {
                std::size_t length = std::strlen(text);
                if (!DecodeTarget(text, length)) {
                    if (Connection* connection = static_cast<Impl*>(self)->ConnectionOf(c))
                        connection->badTarget = true;
                }
                return length;
            },
            this, MHD_OPTION_END);
        if (!daemon) {
            return engine::Fail("cannot start the HTTP event loop");
        }
        logger = std::thread([this] { WriteLog(); });
        return {};
    }

    /// Takes no more connections, closes the idle ones and lets the requests in progress finish (each then
    /// closes its connection), for at most DRAIN_TIME.
    void Drain() {
        std::size_t busy = 0;
        {
            std::lock_guard once(shutdownMutex);
            if (shutDown || draining) return;
            draining = true;
            if (listenFd >= 0) ::close(listenFd);
            listenFd = -1;
        }
        // Until every connection is closed, not only the requests answered: this library's stop can hang when
        // its threads are still closing many connections of their own as it begins.
        const auto until = SteadyClock::now() + DRAIN_TIME;
        for (bool first = true;; first = false) {
            busy = 0;
            bool anyOpen = false;
            {
                std::lock_guard lock(connectionsMutex);
                anyOpen = !open.empty();
                for (Connection* connection : open)
                    if (connection->inRequest)
                        ++busy;
                    else if (!connection->shutDown)
                        ShutDown(connection);
            }
            if (first) LogEvent("stopping: " + std::to_string(busy) + " requests in progress to finish");
            if (!anyOpen || SteadyClock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (busy > 0)
            LogEvent("stopping with " + std::to_string(busy) + " requests unfinished after the drain");
    }

    void Shutdown() {
        std::lock_guard once(shutdownMutex);
        if (shutDown) return;
        shutDown = true;
        // Uploads waiting for their commit are answered first: no connection may stay suspended when the
        // event loop stops. Every connection, idle keep-alive ones included, is then closed at once.
        service.StopWriting();
        if (daemon) MHD_stop_daemon(daemon);
        daemon = nullptr;
        {
            std::lock_guard lock(connectionsMutex);
            while (!open.empty())
                Forget(*open.begin());
            starting.clear();
        }
        if (listenFd >= 0) ::close(listenFd);
        listenFd = -1;
        for (int& fd : wakeFds)
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
        if (logger.joinable()) {
            {
                std::lock_guard lock(logMutex);
                logStopping = true;
            }
            logReady.notify_one();
            logger.join();
        }
    }

    ServerConfig config;
    BackendService service;
    const std::string busyAnswer;
    MHD_Daemon* daemon = nullptr;
    int listenFd = -1;
    int wakeFds[2] = {-1, -1};
    int port = -1;

    std::mutex connectionsMutex;
    std::unordered_set<Connection*> open;
    std::size_t closing = 0;  // of `open`, the ones shut down and waiting for the event loop to close them
    std::map<int, Connection*> starting;  // handed to the event loop, not yet started there
    std::map<std::string, std::size_t> perClient;
    std::vector<Refused> refused;  // the accepting thread's own

    std::mutex logMutex;
    std::condition_variable logReady;
    std::deque<std::string> logQueue;
    bool logStopping = false;
    bool logWriting = false;  // the writer is busy and looks at the queue again before it waits
    std::thread logger;

    ServerMetrics metrics;

    std::mutex shutdownMutex;
    bool shutDown = false;
    std::atomic<bool> draining{false};  // stopping: answers close their connections, /readyz says 503
    std::atomic<bool> started{false};
    std::atomic<bool> runCalled{false};
    std::atomic<bool> runFinished{false};
    std::atomic<bool> stopRequested{false};
};

ServerApp::ServerApp(ServerConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

ServerApp::~ServerApp() {
    Stop();
}

engine::Status ServerApp::Start() {
    // The port first: a start refused for a taken port leaves no database file behind.
    engine::Status listening = impl_->Listen();
    if (listening) listening = impl_->service.Open();
    if (listening) listening = impl_->StartLoop();
    if (!listening) {
        impl_->Shutdown();
        impl_->port = -1;
        return listening;
    }
    impl_->started = true;
    return {};
}

int ServerApp::Port() const {
    return impl_->port;
}

const std::string& ServerApp::OutboxPath() const {
    return impl_->service.outboxPath();
}

void ServerApp::Run() {
    impl_->runCalled = true;
    if (impl_->started && !impl_->stopRequested) impl_->Serve();
    impl_->runFinished = true;
}

void ServerApp::Stop() {
    impl_->stopRequested = true;
    if (impl_->wakeFds[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(impl_->wakeFds[1], &wake, 1);
    }
    // The accepting loop notices within a sweep; the connections it handed out close with the event loop.
    if (impl_->runCalled)
        while (!impl_->runFinished)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (impl_->started) impl_->Drain();
    impl_->Shutdown();
}

}  // namespace server
