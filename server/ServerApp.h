#pragma once

#include <memory>
#include <string>

#include "engine/Result.h"
#include "server/ServerConfig.h"

namespace server {

/// The development backend: the HTTP endpoints of the game's backend on one loopback port.
///
///   ServerApp app(config);
///   if (!app.Start()) ...;         // opens the database, binds the port
///   app.Run();                     // serves until Stop(), from any other thread
class ServerApp {
  public:
    static constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;

    explicit ServerApp(ServerConfig config);
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    /// Opens the database and binds the listening socket.
    engine::Status Start();
    /// The bound port (the chosen one when the config asked for 0); -1 before a successful Start.
    int Port() const;
    /// Where "sent" PINs are written: sms-outbox.txt beside the database.
    const std::string& OutboxPath() const;

    /// Serves requests on the calling thread until Stop().
    void Run();
    /// Ends Run() after the connections in progress; safe from any thread, also before Run() began.
    void Stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
