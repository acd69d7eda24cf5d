#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"

namespace engine {

enum class HttpMethod { Get, Post, Put, Delete };

/// One request: method, absolute http or https URL, extra headers and, for POST and PUT, a body (a DELETE has
/// none).
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// Sent as "Content-Type" with a POST or PUT body.
    std::string contentType = "application/json";
    /// Logs the method, URL, status and timing at debug level. Bodies and headers are never logged.
    bool enableDebug = false;
};

/// The outcome of a request. A success is a response with a status below 400; anything else is a failure
/// with a reason in `error`. An error status keeps the body the server sent; a transport failure (refused,
/// timed out, cut off, too large, refused protocol) has status 0 or the partial status and an empty body.
struct HttpResponse {
    int status = 0;  // 0 when no response arrived
    std::string body;
    std::string error;  // empty for a success

    bool succeeded() const { return error.empty(); }
};

/// The caller's side of a request in flight. Callbacks run on the main thread inside HttpClient::Poll, never
/// inside the call that sent the request, so they may be attached right after sending. One attached after
/// completion runs at once. A callback may send new requests; they complete in a later poll.
///
/// A Then callback that throws hands the exception to Catch as a failure with an empty body, as a promise
/// chain does.
class HttpPromise {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    /// Runs on success.
    HttpPromise& Then(Callback onResolved);
    /// Runs on failure.
    HttpPromise& Catch(Callback onRejected);
    /// Runs after either, last.
    HttpPromise& Finally(Callback onSettled);

    bool settled() const;
    /// Identifies the request for HttpClient::Cancel; 0 for an empty promise.
    std::uint64_t id() const;

    struct State;  // shared with the client; opaque to callers

  private:
    friend class HttpClient;
    explicit HttpPromise(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

/// Transfer limits; the defaults suit small JSON exchanges with a backend over a phone's network.
struct HttpClientOptions {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    /// A transfer slower than this many bytes per second for lowSpeedTimeSeconds is aborted, so a server that
    /// trickles cannot hold a request open.
    long lowSpeedLimitBytesPerSecond = 32;
    long lowSpeedTimeSeconds = 10;
    /// Larger responses are aborted as they arrive.
    std::size_t maxResponseBytes = 1024 * 1024;
    /// Proxy URL; empty means none. Proxies named by the environment are ignored.
    std::string proxy;
};

/// An HTTP client on libcurl's multi interface, without threads: requests progress and complete only inside
/// Poll, which the frame loop calls once per frame (BeginFrame). Redirects are not followed, HTTPS
/// certificates and host names are verified, only http and https are allowed. Destroying the client cancels
/// every request in flight without running its callbacks. Main thread only.
class HttpClient : public SceneSystem {
  public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpPromise Send(HttpRequest request);
    HttpPromise Get(std::string url, std::vector<std::pair<std::string, std::string>> headers = {});
    HttpPromise Post(std::string url, std::string body,
                     std::vector<std::pair<std::string, std::string>> headers = {});
    HttpPromise Put(std::string url, std::string body,
                    std::vector<std::pair<std::string, std::string>> headers = {});

    /// Drops a request in flight; its callbacks never run. Unknown or finished ids are ignored.
    void Cancel(std::uint64_t id);
    /// Drops every request in flight.
    void CancelAll();

    /// Advances every transfer without blocking and runs the callbacks of those that finished.
    void Poll();
    void BeginFrame(float deltaTime) override;

    /// Requests sent and not yet delivered.
    std::size_t pendingCount() const;
    const HttpClientOptions& options() const { return options_; }

    /// True for "http://" or "https://" followed by a host (case-insensitive scheme).
    static bool IsHttpUrl(const std::string& url);

    /// A request in flight as the transport keeps it; each transport (desktop, browser) defines its own.
    struct Transfer;

  private:
    static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* transfer);
    static std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* transfer);
    void Deliver(std::vector<std::unique_ptr<Transfer>>& finished);

    HttpClientOptions options_;
    void* multi_ = nullptr;  // CURLM*, kept out of the header
    std::vector<std::unique_ptr<Transfer>> active_;
    std::vector<std::unique_ptr<Transfer>> refused_;     // failed before starting; delivered at the next poll
    std::vector<std::unique_ptr<Transfer>> delivering_;  // finished, callbacks running
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
