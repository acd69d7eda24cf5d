#include "server/ServerApp.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>
#include <sys/socket.h>

#include "server/BackendService.h"

namespace server {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Per worker thread: the thread serves one request at a time, so these describe the request in progress.
thread_local bool tRejecting = false;
thread_local SteadyClock::time_point tRequestStart{};

constexpr std::string_view BUSY_MESSAGE = "Server is busy; try again shortly";
constexpr std::size_t REJECT_QUEUE_LIMIT = 64;
constexpr int LISTEN_BACKLOG = 512;

// httplib's own pool queues connections without limit. This one keeps at most `workers + maxPending`
// connections in hand; any more are answered 503 by a separate thread (or, if even that one is swamped, by
// the accepting thread itself), so a flood costs bounded memory instead of an ever-growing queue.
class BoundedTaskQueue final : public httplib::TaskQueue {
  public:
    BoundedTaskQueue(std::size_t workers, std::size_t maxPending) : capacity_(workers + maxPending) {
        for (std::size_t i = 0; i < workers; ++i)
            threads_.emplace_back([this] { Work(jobs_, false); });
        threads_.emplace_back([this] { Work(rejects_, true); });
    }

    ~BoundedTaskQueue() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        {
            std::unique_lock lock(mutex_);
            if (!shutdown_) {
                if (inHand_ < capacity_) {
                    ++inHand_;
                    jobs_.push_back(std::move(fn));
                    cond_.notify_all();
                    return;
                }
                if (rejects_.size() < REJECT_QUEUE_LIMIT) {
                    rejects_.push_back(std::move(fn));
                    cond_.notify_all();
                    return;
                }
            }
        }
        // The connection still has to be answered and closed; the accepting thread does it.
        tRejecting = true;
        fn();
        tRejecting = false;
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (shutdown_) return;
            shutdown_ = true;
        }
        cond_.notify_all();
        for (auto& t : threads_)
            t.join();
    }

  private:
    void Work(std::deque<std::function<void()>>& queue, bool rejecting) {
        tRejecting = rejecting;
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                cond_.wait(lock, [&] { return shutdown_ || !queue.empty(); });
                // Queued connections are still served on shutdown: dropping them would leak their sockets.
                if (queue.empty()) return;
                fn = std::move(queue.front());
                queue.pop_front();
            }
            fn();
            if (!rejecting) {
                std::lock_guard lock(mutex_);
                --inHand_;
            }
        }
    }

    const std::size_t capacity_;
    std::size_t inHand_ = 0;
    bool shutdown_ = false;
    std::deque<std::function<void()>> jobs_;
    std::deque<std::function<void()>> rejects_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable cond_;
};

void Reply(httplib::Response& res, const ApiResult& result) {
    res.status = result.status;
    res.set_content(result.body, "application/json");
}

std::string_view DefaultMessage(int status) {
    switch (status) {
        case 400:
            return "Bad request";
        case 404:
            return "Not found";
        case 405:
            return "Method not allowed";
        case 413:
            return "Request body is too large";
        case 414:
            return "Request path is too long";
        case 415:
            return "Unsupported request body encoding";
        case 503:
            return BUSY_MESSAGE;
        default:
            return status >= 500 ? "Internal server error" : "Request failed";
    }
}

// Reads the body up to the limit without ever holding more: httplib's own limit only covers bodies that
// declare their length, not chunked or unterminated ones.
std::optional<std::string> ReadBody(const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
    if (req.is_multipart_form_data()) {
        Reply(res, BackendService::Error(400, "Request body must be JSON"));
        res.set_header("Connection", "close");
        return std::nullopt;
    }
    std::string body;
    bool tooLarge = false;
    const bool read = reader([&](const char* data, std::size_t length) {
        if (body.size() + length > ServerApp::MAX_BODY_BYTES) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (read) return body;
    const int status = tooLarge || res.status == 413 ? 413 : 400;
    Reply(res, BackendService::Error(status,
                                     status == 413 ? DefaultMessage(413) : "Request body could not be read"));
    res.set_header("Connection", "close");
    return std::nullopt;
}

}  // namespace

struct ServerApp::Impl {
    explicit Impl(ServerConfig c) : config(std::move(c)), service(config) {}

    void Log(const httplib::Request& req, const httplib::Response& res) {
        char line[512];
        const char* method = req.method.empty() ? "-" : req.method.c_str();
        const std::string path = req.path.empty() ? "-" : req.path.substr(0, 200);
        if (tRequestStart == SteadyClock::time_point{}) {
            std::snprintf(line, sizeof line, "%s %s %d - ms", method, path.c_str(), res.status);
        } else {
            const double ms =
                std::chrono::duration<double, std::milli>(SteadyClock::now() - tRequestStart).count();
            std::snprintf(line, sizeof line, "%s %s %d %.2f ms", method, path.c_str(), res.status, ms);
        }
        tRequestStart = {};
        if (config.logSink) {
            config.logSink(line);
        } else {
            std::lock_guard lock(logMutex);
            std::fprintf(stderr, "%s\n", line);
        }
    }

    void Configure() {
        const std::size_t workers = config.workerThreads == 0 ? 1 : config.workerThreads;
        const std::size_t pending = config.maxPendingConnections;
        http.new_task_queue = [workers, pending] { return new BoundedTaskQueue(workers, pending); };
        http.set_payload_max_length(MAX_BODY_BYTES);
        http.set_read_timeout(config.readTimeout);
        http.set_write_timeout(config.writeTimeout);
        http.set_keep_alive_timeout(config.keepAliveTimeout.count());
        http.set_keep_alive_max_count(config.keepAliveMaxRequests);
        http.set_tcp_nodelay(true);
        http.set_socket_options([this](socket_t sock) {
            listenSocket = sock;
            const int on = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        });
        http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });

        http.set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
            tRequestStart = SteadyClock::now();
            if (!tRejecting) return httplib::Server::HandlerResponse::Unhandled;
            Reply(res, BackendService::Error(503, BUSY_MESSAGE));
            res.set_header("Connection", "close");
            res.set_header("Retry-After", "1");
            return httplib::Server::HandlerResponse::Handled;
        });
        // Whatever httplib answers by itself (404, 413, a broken request line) still gets a NetworkError
        // body.
        http.set_error_handler(
            httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                Reply(res, BackendService::Error(res.status, DefaultMessage(res.status)));
                return httplib::Server::HandlerResponse::Handled;
            }));
        http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            Reply(res, BackendService::Error(500, DefaultMessage(500)));
        });

        http.Get(R"(/api/v1/app/version/([A-Za-z0-9_-]{1,32}))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     Reply(res, service.GetVersion(req.matches[1].str()));
                 });
        http.Get("/api/v1/refresh_token", [this](const httplib::Request& req, httplib::Response& res) {
            Reply(res, service.RefreshToken(req.get_header_value("Authorization")));
        });
        http.Get("/api/v1/me", [this](const httplib::Request& req, httplib::Response& res) {
            Reply(res, service.GetMe(req.get_header_value("Authorization")));
        });
        http.Put("/api/v1/me", [this](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
            if (const auto body = ReadBody(req, res, reader))
                Reply(res, service.PutMe(req.get_header_value("Authorization"), *body));
        });
        http.Post("/api/v1/users/login", [this](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& reader) {
            if (const auto body = ReadBody(req, res, reader)) Reply(res, service.StartLogin(*body));
        });
        http.Post("/api/v1/users/phone_pin", [this](const httplib::Request& req, httplib::Response& res,
                                                    const httplib::ContentReader& reader) {
            if (const auto body = ReadBody(req, res, reader)) Reply(res, service.SendPin(*body));
        });
        http.Post("/api/v1/auth", [this](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
            if (const auto body = ReadBody(req, res, reader)) Reply(res, service.Auth(*body));
        });
    }

    ServerConfig config;
    BackendService service;
    httplib::Server http;
    std::mutex logMutex;
    int port = -1;
    int listenSocket = -1;
    std::atomic<bool> runCalled{false};
    std::atomic<bool> runFinished{false};
    std::atomic<bool> stopRequested{false};
};

ServerApp::ServerApp(ServerConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

ServerApp::~ServerApp() {
    Stop();
}

bool ServerApp::Start(std::string* error) {
    if (!impl_->service.Open(error)) return false;
    impl_->Configure();
    const ServerConfig& config = impl_->config;
    impl_->port = config.port == 0 ? impl_->http.bind_to_any_port(config.host)
                  : impl_->http.bind_to_port(config.host, config.port) ? config.port
                                                                       : -1;
    if (impl_->port < 0) {
        if (error) *error = "cannot listen on " + config.host + ":" + std::to_string(config.port);
        return false;
    }
    // httplib listens with a backlog of 5: clients reconnecting at once (keep-alive limits, a phone farm)
    // overflow it and wait a second for the SYN to be retried. Listening again only widens the backlog.
    if (impl_->listenSocket >= 0) ::listen(impl_->listenSocket, LISTEN_BACKLOG);
    return true;
}

int ServerApp::Port() const {
    return impl_->port;
}

const std::string& ServerApp::OutboxPath() const {
    return impl_->service.outboxPath();
}

void ServerApp::Run() {
    impl_->runCalled = true;
    if (!impl_->stopRequested && impl_->port >= 0) impl_->http.listen_after_bind();
    impl_->runFinished = true;
}

void ServerApp::Stop() {
    impl_->stopRequested = true;
    if (!impl_->runCalled) return;
    // httplib ignores a stop that arrives before its accept loop is up, so wait for the loop first.
    while (!impl_->http.is_running() && !impl_->runFinished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->http.stop();
    while (!impl_->runFinished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace server
