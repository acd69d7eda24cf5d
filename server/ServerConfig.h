#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace server {

/// Everything the development backend can be told at start-up. Tests replace the clock and the log sink.
struct ServerConfig {
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using LogSink = std::function<void(std::string_view line)>;

    std::string host = "127.0.0.1";
    int port = 9003;  // 0 picks a free port; ServerApp::Port() tells which
    std::string dbPath = "chompchain-dev.db";
    std::string minVersion = CHOMPCHAIN_VERSION;  // lowest client version the version endpoint answers

    // Each open connection holds a worker for its whole life (keep-alive included), so there are enough
    // workers for a busy phone farm; beyond workers + maxPendingConnections new connections get 503.
    std::size_t workerThreads = 64;
    std::size_t maxPendingConnections = 256;
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds writeTimeout{5};
    std::chrono::seconds keepAliveTimeout{5};
    std::size_t keepAliveMaxRequests = 100;

    Clock clock;      // empty: the system clock
    LogSink logSink;  // empty: one line each to stderr
};

}  // namespace server
