#include "server/ServerApp.h"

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
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "server/BackendService.h"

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
};

/// One request while it is read: its body, bounded, and when its head had arrived.
struct Request {
    std::string body;
    bool tooLarge = false;
    SteadyClock::time_point start;
    std::string method;
    std::string path;
    int status = 0;
    // An upload waits for its commit with its connection suspended; the writing thread leaves the answer
    // here and resumes the connection, whose event loop then sends it.
    bool waiting = false;
    bool last = false;
    std::mutex answerMutex;
    BackendService::Answer answer;
};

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
    const rlim_t wanted = static_cast<rlim_t>(connections) * 2 + MAX_REFUSED_LINGERING + 64;
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

struct ServerApp::Impl {
    explicit Impl(ServerConfig c)
        : config(std::move(c)),
          service(config, [this](std::string line) { Log(std::move(line)); }),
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

    void LogRequest(const Request& request) {
        const double ms =
            std::chrono::duration<double, std::milli>(SteadyClock::now() - request.start).count();
        char line[512];
        std::snprintf(line, sizeof line, "%s %s %d %.2f ms",
                      request.method.empty() ? "-" : request.method.c_str(),
                      request.path.empty() ? "-" : request.path.substr(0, 200).c_str(), request.status, ms);
        Log(line);
    }

    // Answers
    // -----------------------------------------------------------------------------------------------------
    static MHD_Result Answer(MHD_Connection* c, Request& request, const ApiResult& result, bool close) {
        request.status = result.status;
        MHD_Response* response = MHD_create_response_from_buffer(
            result.body.size(), const_cast<char*>(result.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, "Content-Type", "application/json");
        if (close) MHD_add_response_header(response, "Connection", "close");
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

    ApiResult Route(MHD_Connection* c, const Request& request) {
        const std::string& path = request.path;
        const std::string& method = request.method;
        static const std::regex VERSION_PATH(R"(/api/v1/app/version/([A-Za-z0-9_-]{1,32}))");
        std::smatch version;
        if (method == "GET") {
            if (path == "/api/v1/me") return service.GetMe(Header(c, "Authorization"));
            if (path == "/api/v1/refresh_token") return service.RefreshToken(Header(c, "Authorization"));
            if (std::regex_match(path, version, VERSION_PATH)) return service.GetVersion(version[1].str());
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

    MHD_Result OnRequest(MHD_Connection* c, const char* url, const char* method, const char* uploadData,
                         std::size_t* uploadSize, void** requestContext) {
        auto* request = static_cast<Request*>(*requestContext);
        if (request && request->waiting) {
            BackendService::Answer answer;
            {
                std::lock_guard lock(request->answerMutex);
                answer = std::move(request->answer);
            }
            return Answer(c, *request, answer(), request->last);
        }
        if (!request) {
            // The head has arrived: the request starts here. A body that is plainly unwelcome is refused
            // before it is read.
            request = new Request;
            request->start = SteadyClock::now();
            request->method = method ? method : "";
            request->path = url ? url : "";
            *requestContext = request;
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
            MHD_suspend_connection(c);
            service.PutMe(Header(c, "Authorization"), request->body,
                          [c, request](BackendService::Answer answer) {
                              {
                                  std::lock_guard lock(request->answerMutex);
                                  request->answer = std::move(answer);
                              }
                              MHD_resume_connection(c);
                          });
            return MHD_YES;
        }
        return Answer(c, *request, Route(c, *request), last);
    }

    void OnRequestDone(MHD_Connection* c, void** requestContext) {
        auto* request = static_cast<Request*>(*requestContext);
        *requestContext = nullptr;
        if (!request) return;
        if (request->status != 0) LogRequest(*request);
        delete request;
        // The next request on this connection has its own time from now.
        if (Connection* connection = ConnectionOf(c)) {
            std::lock_guard lock(connectionsMutex);
            connection->deadline = SteadyClock::now() + config.requestDeadline;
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
        connection->deadline = SteadyClock::now() + config.requestDeadline;
        bool admitted = false;
        {
            std::lock_guard lock(connectionsMutex);
            std::size_t& fromClient = perClient[client];
            if (open.size() < config.maxConnections && fromClient < config.maxConnectionsPerClient) {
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
            Refuse(fd);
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

    void Refuse(int fd) {
        ::send(fd, busyAnswer.data(), busyAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        if (refused.size() >= MAX_REFUSED_LINGERING) {
            ::close(fd);
            return;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        refused.push_back({fd, SteadyClock::now() + REFUSED_LINGER});
        Log("- - 503 0.00 ms");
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

    void SweepDeadlines() {
        const auto now = SteadyClock::now();
        std::lock_guard lock(connectionsMutex);
        for (Connection* connection : open)
            if (!connection->shutDown && connection->deadline <= now) {
                // The event loop sees the end of the stream and closes the connection itself.
                ::shutdown(connection->peerFd, SHUT_RDWR);
                connection->shutDown = true;
            }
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
            [](void* self, MHD_Connection* c, const char* url, const char* method, const char*,
               const char* data, std::size_t* size, void** context) {
                return static_cast<Impl*>(self)->OnRequest(c, url, method, data, size, context);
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
            this, MHD_OPTION_END);
        if (!daemon) {
            return engine::Fail("cannot start the HTTP event loop");
        }
        logger = std::thread([this] { WriteLog(); });
        return {};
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
    std::map<int, Connection*> starting;  // handed to the event loop, not yet started there
    std::map<std::string, std::size_t> perClient;
    std::vector<Refused> refused;  // the accepting thread's own

    std::mutex logMutex;
    std::condition_variable logReady;
    std::deque<std::string> logQueue;
    bool logStopping = false;
    bool logWriting = false;  // the writer is busy and looks at the queue again before it waits
    std::thread logger;

    std::mutex shutdownMutex;
    bool shutDown = false;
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
    if (engine::Status opened = impl_->service.Open(); !opened) return opened;
    engine::Status listening = impl_->Listen();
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
    impl_->Shutdown();
}

}  // namespace server
