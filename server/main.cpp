#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "server/ServerApp.h"
#include "server/ServerCommandLine.h"
#include "server/ServerDatabase.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = server::ServerCommandLine::Parse(args);
    if (!parsed) {
        std::fprintf(stderr, "chompchain-server: %s\n", parsed.error().message.c_str());
        return 2;
    }
    if (parsed->help) {
        std::fputs(server::ServerCommandLine::UsageText().c_str(), stdout);
        return 0;
    }

    // Ctrl-C and SIGTERM are taken by a waiting thread, so the server stops between requests and closes the
    // database cleanly instead of dying inside a write. Blocked before any thread starts so all inherit it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    server::ServerApp app(parsed->config);
    if (const engine::Status started = app.Start(); !started) {
        std::fprintf(stderr, "chompchain-server: %s\n", started.error().message.c_str());
        return 1;
    }
    std::fprintf(stderr, "chompchain-server %s listening on http://%s:%d (database %s, PINs in %s)\n",
                 CHOMPCHAIN_VERSION, parsed->config.host.c_str(), app.Port(),
                 server::ServerDatabase::Printable(parsed->config.dbPath).c_str(), app.OutboxPath().c_str());

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "chompchain-server: stopping\n");
        app.Stop();
    });
    app.Run();
    // Run only returns on its own if listening failed; wake the waiting thread so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
