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
    /// An SQLite file, or a PostgreSQL database as `postgresql://user@host:port/dbname`.
    std::string dbPath = "chompchain-dev.db";
    /// Where "sent" PINs are written; empty: sms-outbox.txt beside the SQLite file, or in the working folder.
    std::string outboxPath;
    std::string minVersion = CHOMPCHAIN_VERSION;  // lowest client version the version endpoint answers

    // A few event-loop threads serve every connection; an idle connection costs a little memory, not a
    // thread.
    std::size_t workerThreads = 4;
    /// Open connections at most; a connection beyond them is answered 503 at once, its request unread.
    std::size_t maxConnections = 1024;
    /// Open connections one client address may hold; more get 503 the same way.
    std::size_t maxConnectionsPerClient = 128;
    /// A request's head and body must have arrived this long after the connection was made or the previous
    /// answer was sent, however slowly they trickle in; otherwise the connection is closed.
    std::chrono::seconds requestDeadline{10};
    /// A connection with nothing to read or write for this long is closed (an idle keep-alive one too).
    std::chrono::seconds idleTimeout{5};
    std::size_t keepAliveMaxRequests = 100;

    Clock clock;      // empty: the system clock
    LogSink logSink;  // empty: one line each to stderr
};

}  // namespace server
