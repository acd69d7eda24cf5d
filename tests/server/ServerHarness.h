#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerConfig.h"

namespace server {
class ServerApp;
}

namespace servertest {

struct HttpReply {
    int status = 0;  // 0: no answer at all
    std::string body;
    std::string retryAfter;  // the Retry-After header, when there is one
};

/// A development backend on a free loopback port with its own database folder, a clock the test moves, and
/// the request log collected. Requests go through httplib::Client, one connection each.
class ServerHarness {
  public:
    explicit ServerHarness(const std::function<void(server::ServerConfig&)>& tweak = {});
    ~ServerHarness();

    int port() const { return port_; }
    const std::string& dir() const { return dir_; }
    std::string outboxPath() const { return dir_ + "/sms-outbox.txt"; }
    /// The database it keeps its data in (an SQLite file or a PostgreSQL URI), for a second server on it.
    const std::string& storage() const { return storage_; }

    HttpReply Get(const std::string& path, const std::string& token = {});
    HttpReply Put(const std::string& path, const std::string& body, const std::string& token = {});
    HttpReply Post(const std::string& path, const std::string& body);
    /// A PUT whose body goes out chunked, with no length announced.
    HttpReply PutChunked(const std::string& path, const std::string& body, const std::string& token);
    /// Any request with the given headers, for what the helpers above cannot say.
    HttpReply Send(const std::string& method, const std::string& path, const std::string& body,
                   const std::vector<std::pair<std::string, std::string>>& headers);

    /// Stops the server now, keeping its database for a later one; the destructor does it too.
    void Stop();

    void Advance(std::chrono::seconds by) { offsetSeconds_ += by.count(); }
    /// From now on the server's clock moves only by Advance: for checks one second either side of a limit,
    /// which a second ticking over between two requests would otherwise tip (the server keeps whole seconds).
    void StopTheClock() {
        stoppedAt_ = std::chrono::system_clock::now().time_since_epoch().count();
        clockStopped_ = true;
    }

    /// The PIN of the last outbox line for `phone`; empty when there is none.
    std::string LastPinFor(const std::string& phone) const;
    int OutboxLinesFor(const std::string& phone) const;
    /// Login start, PIN from the outbox, PIN check: the token, or empty when any step failed.
    std::string Login(const std::string& phone);

    /// The request log once it has `count` lines (a line is written just after its answer), or after 2 s.
    std::vector<std::string> WaitForLogLines(std::size_t count) const;

  private:
    std::string dir_;
    std::string storage_;
    int port_ = -1;
    std::atomic<long long> offsetSeconds_{0};
    std::atomic<bool> clockStopped_{false};
    std::atomic<std::chrono::system_clock::rep> stoppedAt_{0};
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
    std::unique_ptr<server::ServerApp> app_;
    std::thread thread_;
};

std::string LoginBody(const std::string& phone, const std::string& pin = {});
/// A raw TCP connection to the server on loopback, made from the loopback address `from`; -1 when it cannot
/// be made. For clients that misbehave at the socket level.
int ConnectFrom(int port, const char* from = "127.0.0.1");
/// Whatever the server has sent on `fd` within `wait`, until it closes (`closed`) or the wait is over.
std::string ReadFor(int fd, std::chrono::milliseconds wait, bool* closed = nullptr);
/// A top-level text field of a JSON object, for the token; empty when absent.
std::string JsonText(const std::string& json, const std::string& key);

}  // namespace servertest
