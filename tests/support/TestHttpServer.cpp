/*
 * Serves scripted HTTP replies to tests from a background thread. Tests set routes from their own
 * thread while the server's threads run Handle, which records the request, copies the matching
 * route and may wait before replying. The routes, the received list and the hold counters are
 * shared between these threads under one mutex. One condition variable wakes waiting handlers,
 * both for a release and for shutdown.
 */
#include "tests/support/TestHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

struct TestHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::string, Response> routes;
    std::vector<Request> received;
    std::uint64_t heldArrivals = 0;
    std::uint64_t released = 0;

    void Handle(const httplib::Request& in, httplib::Response& out) {
        Request request{in.method, in.path, in.body, {}};
        for (const auto& [name, value] : in.headers)
            request.headers.emplace(Lower(name), value);
        Response answer;
        {
            std::unique_lock lock(mutex);
            // Recorded before the route lookup and before any wait, so requests() also shows
            // unknown, hung and held requests.
            received.push_back(request);
            auto it = routes.find(in.method + " " + in.path);
            if (it == routes.end()) {
                answer.status = 404;
                answer.body = "not found";
                answer.contentType = "text/plain";
            } else {
                // A copy, so a later Answer for the same route does not change a request already
                // waiting.
                answer = it->second;
            }
            if (answer.hang) {
                // The wait gives up the mutex, so other requests are still handled meanwhile.
                stopping.wait(lock, [this] { return stopped; });
                return;
            }
            if (answer.held) {
                // Turns count from 0: the first held request goes once released is 1, the second
                // once it is 2. A ReleaseOne that comes early is kept, and the next held request
                // then passes without waiting.
                const std::uint64_t turn = heldArrivals++;
                stopping.wait(lock, [this, turn] { return stopped || released > turn; });
                if (stopped) return;
            }
        }
        // Runs after the mutex is let go, so bodyFrom may itself call Answer or requests() without
        // deadlock.
        if (answer.bodyFrom) answer.body = answer.bodyFrom(request);
        out.status = answer.status;
        if (!answer.location.empty()) out.set_header("Location", answer.location);
        out.set_content(answer.body, answer.contentType.c_str());
    }
};

std::string TestHttpServer::Request::Header(const std::string& name) const {
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}

bool TestHttpServer::Request::HasHeader(const std::string& name) const {
    return headers.count(Lower(name)) > 0;
}

TestHttpServer::TestHttpServer() : impl_(std::make_unique<Impl>()) {
    auto handler = [this](const httplib::Request& in, httplib::Response& out) { impl_->Handle(in, out); };
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->server.Put(".*", handler);
    impl_->server.Delete(".*", handler);
    // One request per connection: a kept-alive connection would hold the server's stop for seconds.
    impl_->server.set_keep_alive_max_count(1);
    // Bound before the thread starts, so the port is already known when the constructor returns.
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() is ignored until the loop runs; requests meanwhile would only wait in the listen backlog.
    while (!impl_->server.is_running())
        std::this_thread::yield();
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(impl_->mutex);
        // Must come before the join, which would otherwise wait on handlers still hung or held.
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string TestHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}
int TestHttpServer::port() const {
    return impl_->port;
}

void TestHttpServer::Answer(const std::string& method, const std::string& path, Response response) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[method + " " + path] = std::move(response);
}

void TestHttpServer::ReleaseOne() {
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->released;
    }
    // Wakes all waiters, since a single wake-up could reach a handler whose turn has not come.
    impl_->stopping.notify_all();
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

}  // namespace testsupport
