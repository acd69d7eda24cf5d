// The HTTP client's handling of what a server sends back: a loopback server answers each request with the
// input's bytes and closes. Whatever arrives ends in one settled promise, a success only for a complete
// answer below 400, never a body above the size limit.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/QuietLog.h"

namespace {

// A detached thread plays the server while the fuzzing thread plays the client. Each input is
// stored as the answer first, then requested with a GET, and the client is polled until its
// promise settles or a deadline passes. The two threads share the answer under a mutex, and the
// listening socket is ready before the thread starts.
constexpr std::size_t MAX_BODY = 4096;

// Both are set before the server thread starts and only read afterwards, so they need no lock.
int listener = -1;
int port = 0;
std::mutex answerMutex;
std::string answer;

// Accepts a connection, reads the request head, writes the current answer and closes.
void Serve() {
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::string head;
        char buffer[1024];
        // The search covers all bytes so far, so a blank line split across two reads is still
        // found.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        std::string reply;
        {
            // Copied under the lock and sent outside it, so a slow send never blocks the thread
            // storing the next input.
            std::lock_guard lock(answerMutex);
            reply = answer;
        }
        for (std::size_t sent = 0; sent < reply.size();) {
            // send may take only part of the bytes, hence the loop; without MSG_NOSIGNAL, a client
            // that hung up early would end the process with SIGPIPE.
            const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLog();
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    FUZZ_CHECK(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    FUZZ_CHECK(listen(listener, 16) == 0);
    // The port was left at zero, so the system chose a free one at bind; this reads it back.
    FUZZ_CHECK(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    port = ntohs(address.sin_port);
    std::thread(Serve).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::lock_guard lock(answerMutex);
        answer.assign(reinterpret_cast<const char*>(data), size);
    }
    engine::HttpClientOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 3000;
    options.maxResponseBytes = MAX_BODY;
    // Static, so one client serves all inputs and the options of the first call stay in force.
    static engine::HttpClient client(options);
    bool settled = false;
    engine::HttpResponse seen;
    // The callback writes to locals by reference; the settled check below aborts before they could
    // go out of scope with the promise still open.
    client.Get("http://127.0.0.1:" + std::to_string(port) + "/api/v1/me")
        .Finally([&](const engine::HttpResponse& response) {
            settled = true;
            seen = response;
        });
    // Longer than the client's total timeout of 3 seconds, which leaves it 2 seconds to report
    // that timeout as an error.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!settled && std::chrono::steady_clock::now() < end) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    FUZZ_CHECK(settled);
    FUZZ_CHECK(seen.body.size() <= MAX_BODY);
    if (seen.succeeded()) {
        FUZZ_CHECK(seen.status >= 100 && seen.status < 400);
    } else {
        FUZZ_CHECK(!seen.error.empty());
    }
    return 0;
}
