// Throughput and latency of the development backend's profile endpoints under load: 64 client threads, each
// with its own keep-alive connection and account, hammer GET or PUT /api/v1/me on loopback for a fixed time.
// The server runs in this process with its request log discarded (stderr would measure the terminal).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerApp.h"

namespace fs = std::filesystem;

namespace {

// Load also uses this as the index range for its tokens, so a token list that is not empty needs
// at least this many entries.
constexpr int CONNECTIONS = 64;
constexpr auto RUN_TIME = std::chrono::seconds(3);

// Reads the whole outbox and keeps the last match, so when a phone has several entries the newest
// appended one wins. The result is empty if the file cannot be read or has no line for the phone.
std::string PinFor(const fs::path& outbox, const std::string& phone) {
    std::ifstream in(outbox);
    std::string line, pin;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string time, p, value;
        // A line counts only if it has three words: a time, the phone and the pin. Shorter lines
        // are passed over.
        if (words >> time >> p >> value && p == phone) pin = value;
    }
    return pin;
}

// A plain text search in place of a JSON parser: it takes the 64 characters after the key, and
// relies on there being no space around the colon. An empty result tells the caller that the login
// failed.
std::string TokenOf(const std::string& body) {
    const std::string key = "\"token\":\"";
    const auto at = body.find(key);
    if (at == std::string::npos) return {};
    return body.substr(at + key.size(), 64);
}

// A profile of the size the game sends: about 1 KB with a few dozen owned items. `gold` differs between
// uploads, as it does between a player's saves: an upload that changed nothing would cost the database no
// write to the disk.
std::string ProfileBody(long long gold) {
    std::string body = R"({"gold":)";
    body.append(std::to_string(gold))
        .append(R"(,"unlocked_stage":17,"unlocked_extreme_stage":3,"save_id":"aB3dE5gH7jK9mN1p",)")
        .append(R"("updated_at":"2026-12-23T12:34:56.1234567+08:00","user_equips":[)");
    // Thirty items, with numbers 1000 to 1029; each one whose index divides by three is equipped,
    // which makes ten.
    for (int i = 0; i < 30; ++i) {
        if (i) body.append(",");
        body.append(R"({"equip_id":)").append(std::to_string(1000 + i)).append(R"(,"is_equipped":)");
        body.append(i % 3 ? "false}" : "true}");
    }
    return body.append("]}");
}

// 64 keep-alive connections, each sending `path` (GET, or PUT with the connection's body) as fast as
// answers come, for RUN_TIME; the counters say how many answers per second and how long each took.
void Load(benchmark::State& state, int port, bool put, const std::string& path,
          const std::vector<std::string>& tokens) {
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<long> failures{0};
        // Each client writes only to its own inner vector, so no lock is needed. The outer vector
        // has its full size before the first thread starts and is not resized while they run.
        std::vector<std::vector<double>> latencies(CONNECTIONS);
        std::vector<std::thread> clients;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < CONNECTIONS; ++i) {
            // The index is captured by value because the loop changes it while the threads run.
            // The rest is captured by reference and outlives the threads, which are joined within
            // this iteration.
            clients.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                // Without it the body's separate write waits for a delayed ACK (40 ms); curl sets it too.
                client.set_tcp_nodelay(true);
                httplib::Headers headers;
                // The json-server run passes no tokens, and its requests then go out without this
                // header.
                if (!tokens.empty()) headers.emplace("Authorization", "Bearer " + tokens[i]);
                // Each client counts up from its own start: client 0 from 5,000,000,000 and client
                // 1 from 5,001,000,000. The ranges stay apart as long as a client sends fewer than
                // a million uploads.
                long long gold = 5'000'000'000LL + i * 1'000'000LL;
                std::string body;
                // Room is reserved up front so that growing the vector does not disturb the
                // request loop. For a run of three seconds it covers about 66,000 requests a
                // second on one connection.
                latencies[i].reserve(200000);
                while (!stop.load(std::memory_order_relaxed)) {
                    // Built before the clock is read, so making the body is not part of the
                    // latency.
                    if (put) body = ProfileBody(++gold);
                    const auto t0 = std::chrono::steady_clock::now();
                    auto res =
                        put ? client.Put(path, headers, body, "application/json") : client.Get(path, headers);
                    const auto t1 = std::chrono::steady_clock::now();
                    // No answer and any status but 200 both count as failures. Their times are
                    // still recorded, so requests_per_s and the percentiles include them.
                    if (!res || res->status != 200) ++failures;
                    latencies[i].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                }
            });
        }
        std::this_thread::sleep_for(RUN_TIME);
        // Clients look at the flag between requests, so each one finishes the request it is
        // waiting for. The elapsed time is taken after the joins and covers these last requests
        // too, and only then are the latencies read.
        stop = true;
        for (auto& t : clients)
            t.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        std::vector<double> all;
        for (auto& l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        // Picks a sample by its position in the sorted list, without interpolation: with 200
        // samples, 0.99 gives index 198. The clamp keeps the index inside the list, and an empty
        // list gives 0.
        const auto pct = [&](double p) {
            return all.empty() ? 0.0
                               : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
        };
        state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_us"] = pct(0.50);
        state.counters["p90_us"] = pct(0.90);
        state.counters["p99_us"] = pct(0.99);
        state.counters["max_us"] = all.empty() ? 0.0 : all.back();
        state.counters["failures"] = static_cast<double>(failures.load());
    }
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

/// A PostgreSQL server of the benchmark's own in a temporary folder, with the default durability (every
/// commit synced, as a real deployment runs it), on a loopback port; stopped and removed with the object.
class BenchPostgres {
  public:
    BenchPostgres() {
        const std::string bin = Output("pg_config --bindir 2>/dev/null");
        if (bin.empty() || !fs::exists(bin + "/initdb")) return;
        dir_ = fs::temp_directory_path() / ("chompchain-benchpg-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string as = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
        if (::geteuid() == 0) std::system(("chown postgres " + dir_.string()).c_str());
        port_ = 30000 + getpid() % 20000;
        run_ = [as, bin, this](const std::string& program, const std::string& args) {
            return std::system(
                       (as + bin + "/" + program + " " + args + " >>" + (dir_ / "log").string() + " 2>&1")
                           .c_str()) == 0;
        };
        const std::string data = (dir_ / "data").string();
        if (!run_("initdb", "-D " + data + " -U chompchain -A trust -E UTF8") ||
            !run_("pg_ctl", "-D " + data + " -l " + (dir_ / "server.log").string() + " -w -t 30 -o \"-p " +
                                std::to_string(port_) + " -k " + dir_.string() +
                                " -c listen_addresses=127.0.0.1 -c max_connections=200\" start") ||
            !run_("createdb", "-h 127.0.0.1 -p " + std::to_string(port_) + " -U chompchain bench"))
            return;
        uri_ = "postgresql://chompchain@127.0.0.1:" + std::to_string(port_) + "/bench";
    }
    ~BenchPostgres() {
        if (run_) run_("pg_ctl", "-D " + (dir_ / "data").string() + " -m immediate -w stop");
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    /// The database's URI; empty when PostgreSQL is not installed or did not start.
    const std::string& uri() const { return uri_; }

  private:
    fs::path dir_;
    int port_ = 0;
    std::string uri_;
    std::function<bool(const std::string&, const std::string&)> run_;
};

void RunLoad(benchmark::State& state, bool put, bool postgres = false) {
    const fs::path dir = fs::temp_directory_path() / ("chompchain-serverbench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::unique_ptr<BenchPostgres> database;
    if (postgres) {
        database = std::make_unique<BenchPostgres>();
        if (database->uri().empty()) {
            state.SkipWithError("PostgreSQL is not installed or did not start (./dev installs it)");
            return;
        }
    }

    server::ServerConfig config;
    config.port = 0;
    config.dbPath = postgres ? database->uri() : (dir / "bench.db").string();
    config.outboxPath = (dir / "sms-outbox.txt").string();
    config.logSink = [](std::string_view) {};
    server::ServerApp app(config);
    if (const engine::Status started = app.Start(); !started) {
        state.SkipWithError(started.error().message.c_str());
        return;
    }
    std::thread serverThread([&] { app.Run(); });
    const int port = app.Port();

    std::vector<std::string> tokens;
    for (int i = 0; i < CONNECTIONS; ++i) {
        httplib::Client client("127.0.0.1", port);
        const std::string phone = "1-555" + std::to_string(1000000 + i);
        const std::string login = R"({"platform":"mobile","platform_user_id":")" + phone + "\"";
        client.Post("/api/v1/users/login", login + "}", "application/json");
        const auto auth =
            client.Post("/api/v1/auth", login + R"(,"pin":")" + PinFor(app.OutboxPath(), phone) + "\"}",
                        "application/json");
        tokens.push_back(auth ? TokenOf(auth->body) : std::string());
        if (tokens.back().empty()) state.SkipWithError("login failed");
    }
    Load(state, port, put, "/api/v1/me", tokens);
    app.Stop();
    serverThread.join();
    fs::remove_all(dir);
}

// The same load on json-server 0.17.4 serving the same record as /me from a file (installed by
// `./dev bench` under build/json-server; skipped without it).
void RunJsonServer(benchmark::State& state, bool put) {
    const fs::path program = CHOMPCHAIN_JSON_SERVER;
    if (!fs::exists(program)) {
        state.SkipWithError("json-server is not installed (./dev bench installs it)");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("chompchain-jsonserver-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the child process opens it.
    std::ofstream(dir / "db.json") << "{\"me\":" << ProfileBody(0) << "}";
    // Gives a port from 20000 to 39999 that depends on the process: number 12345 leads to 32345.
    const int port = 20000 + getpid() % 20000;
    const pid_t child = fork();
    if (child == 0) {
        const std::string db = (dir / "db.json").string();
        const std::string portText = std::to_string(port);
        // Keeps the child's output out of the benchmark's report, which goes to the same stdout.
        // Its stderr stays visible.
        freopen("/dev/null", "w", stdout);
        execl(program.c_str(), "json-server", "--quiet", "--port", portText.c_str(), db.c_str(), nullptr);
        // Reached only if execl fails. _exit leaves without running the exit handlers or flushing
        // the buffers that the child copied from the benchmark; 127 is the shell's code for a
        // command that was not found.
        _exit(127);
    }
    bool up = false;
    // Tries up to 200 times with a pause of 50 ms, so the server gets at least ten seconds to come
    // up. Any HTTP answer ends the wait, whatever its status.
    for (int i = 0; i < 200 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        httplib::Client probe("127.0.0.1", port);
        up = static_cast<bool>(probe.Get("/me"));
    }
    if (up) {
        Load(state, port, put, "/me", {});
    } else {
        state.SkipWithError("json-server did not start");
    }
    kill(child, SIGTERM);
    // Waiting collects the child's exit status, so no zombie is left, and the directory is removed
    // only once the process that uses it is gone.
    waitpid(child, nullptr, 0);
    fs::remove_all(dir);
}

// Opens a TCP connection to the loopback port from a chosen local address, so that one process can
// appear to the server as several clients. The caller owns the returned descriptor and has to
// close it; -1 means that binding or connecting failed. The local port stays 0, so the system
// picks one.
int ConnectFrom(const char* local, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, local, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request of the player at 127.0.0.2 on a fresh connection: whether it was answered 200, its time kept in
// `latencies` (microseconds).
bool PlayerAsks(int port, std::vector<double>& latencies) {
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ConnectFrom("127.0.0.2", port);
    bool ok = false;
    if (fd >= 0) {
        const std::string request = "GET /api/v1/app/version/android HTTP/1.1\r\nHost: x\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[1024];
        ok = ::recv(fd, buffer, sizeof buffer, 0) > 12 && std::string_view(buffer, 12) == "HTTP/1.1 200";
        ::close(fd);
    }
    latencies.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    return ok;
}

// A player from 127.0.0.2 asking for the version every 10 ms on fresh connections while 127.0.0.1 holds 400
// silent connections and 100 that trickle a request's head in a byte a second.
void BM_ServedBesideAbusers(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("chompchain-serverbench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    server::ServerConfig config;
    config.port = 0;
    config.dbPath = (dir / "bench.db").string();
    config.logSink = [](std::string_view) {};
    server::ServerApp app(config);
    if (const engine::Status started = app.Start(); !started) {
        state.SkipWithError(started.error().message.c_str());
        return;
    }
    std::thread serverThread([&] { app.Run(); });
    const int port = app.Port();
    std::vector<int> abusers;
    for (int i = 0; i < 500; ++i)
        abusers.push_back(ConnectFrom("127.0.0.1", port));
    const std::string head = "GET /api/v1/app/version/android HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    for (auto _ : state) {
        std::vector<double> latencies;
        long failures = 0;
        const auto end = std::chrono::steady_clock::now() + RUN_TIME;
        auto lastTrickle = std::chrono::steady_clock::now();
        std::size_t trickled = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (std::chrono::steady_clock::now() - lastTrickle >= std::chrono::seconds(1)) {
                for (std::size_t i = 400; i < abusers.size(); ++i)
                    if (abusers[i] >= 0)
                        ::send(abusers[i], head.data() + trickled % head.size(), 1,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
                ++trickled;
                lastTrickle = std::chrono::steady_clock::now();
            }
            failures += !PlayerAsks(port, latencies);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["answers"] =
            static_cast<double>(latencies.size() - static_cast<std::size_t>(failures));
        state.counters["failures"] = static_cast<double>(failures);
        state.counters["p50_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        state.counters["max_us"] = latencies.back();
    }
    for (int fd : abusers)
        if (fd >= 0) ::close(fd);
    app.Stop();
    serverThread.join();
    fs::remove_all(dir);
}

/// A server of the benchmark's own on SQLite with the default caps, for the slow-client benchmarks.
struct CappedServer {
    fs::path dir = fs::temp_directory_path() / ("chompchain-serverbench-" + std::to_string(getpid()));
    std::unique_ptr<server::ServerApp> app;
    std::thread thread;
    CappedServer() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        server::ServerConfig config;
        config.port = 0;
        config.dbPath = (dir / "bench.db").string();
        config.idleTimeout = std::chrono::seconds(30);
        config.logSink = [](std::string_view) {};
        app = std::make_unique<server::ServerApp>(config);
        if (!app->Start()) {
            app.reset();
            return;
        }
        thread = std::thread([this] { app->Run(); });
    }
    ~CappedServer() {
        // The event loop's library can hang in its stop while it still closes a thousand connections itself.
        for (int i = 0; app && i < 400; ++i) {
            httplib::Client client("127.0.0.1", app->Port());
            const auto metrics = client.Get("/metrics");
            if (metrics && metrics->body.find("\nchompchain_open_connections 1\n") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (app) app->Stop();
        if (thread.joinable()) thread.join();
        fs::remove_all(dir);
    }
};

/// Connections that keep coming back: `count` of them from `addresses` loopback addresses, every other one
/// trickling a request head a byte at a time; one the server drops or refuses is made again at once.
class SlowCrowd {
  public:
    SlowCrowd(int port, int addresses, int each, const char* prefix) : port_(port) {
        for (int a = 0; a < addresses; ++a)
            for (int i = 0; i < each; ++i)
                slow_.push_back({prefix + std::to_string(a + 1), -1, 0});
        thread_ = std::thread([this] { Run(); });
    }
    ~SlowCrowd() {
        stop_ = true;
        thread_.join();
        for (Slow& s : slow_)
            if (s.fd >= 0) ::close(s.fd);
    }
    long reconnects() const { return reconnects_.load(); }

  private:
    struct Slow {
        std::string from;
        int fd;
        std::size_t sent;
    };
    void Run() {
        const std::string head = "GET /api/v1/app/version/android HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        for (int round = 0; !stop_; ++round) {
            for (std::size_t i = 0; i < slow_.size() && !stop_; ++i) {
                Slow& s = slow_[i];
                if (s.fd >= 0) {
                    pollfd p{s.fd, POLLIN, 0};
                    char sink[512];
                    if (::poll(&p, 1, 0) > 0 && ::recv(s.fd, sink, sizeof sink, MSG_DONTWAIT) <= 0) {
                        ::close(s.fd);
                        s.fd = -1;
                        ++reconnects_;
                    }
                }
                if (s.fd < 0) s.fd = ConnectFrom(s.from.c_str(), port_), s.sent = 0;
                if (s.fd >= 0 && i % 2 && round % 10 == 0)
                    ::send(s.fd, head.data() + s.sent++ % head.size(), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    int port_;
    std::vector<Slow> slow_;
    std::atomic<bool> stop_{false};
    std::atomic<long> reconnects_{0};
    std::thread thread_;
};

void RaiseDescriptors() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 16384));
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// The spread slow-loris: 2,000 connections from 49 addresses (41 each), idle or trickling and coming back
// when dropped, while a player at a fiftieth address asks for the version every 10 ms on a fresh connection.
void BM_ServedBesideSpreadSlowClients(benchmark::State& state) {
    RaiseDescriptors();
    CappedServer server;
    if (!server.app) {
        state.SkipWithError("the server did not start");
        return;
    }
    const int port = server.app->Port();
    for (auto _ : state) {
        SlowCrowd crowd(port, 49, 41, "127.0.1.");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::vector<double> latencies;
        long failures = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            failures += !PlayerAsks(port, latencies);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["answered_pct"] =
            100.0 * static_cast<double>(latencies.size() - static_cast<std::size_t>(failures)) /
            static_cast<double>(latencies.size());
        state.counters["p50_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        state.counters["slow_reconnects"] = static_cast<double>(crowd.reconnects());
    }
}

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Memory under connection churn: 1,100 slow connections over 20 addresses (the server drops the longest
// waiting for each newcomer) and 200 from one address (72 refused by its cap), all coming back at once, for
// CHOMPCHAIN_CHURN_SECONDS (60 unless set; the figure in the README is 600). The process's resident memory
// is taken after a 10 s warm-up and at the end.
void BM_MemoryUnderConnectionChurn(benchmark::State& state) {
    RaiseDescriptors();
    const char* seconds = std::getenv("CHOMPCHAIN_CHURN_SECONDS");
    const int duration = seconds ? std::max(10, std::atoi(seconds)) : 60;
    CappedServer server;
    if (!server.app) {
        state.SkipWithError("the server did not start");
        return;
    }
    const int port = server.app->Port();
    for (auto _ : state) {
        SlowCrowd spread(port, 20, 55, "127.0.2.");
        SlowCrowd single(port, 1, 200, "127.0.3.");
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double before = ResidentMegabytes();
        std::this_thread::sleep_for(std::chrono::seconds(duration));
        const double after = ResidentMegabytes();
        state.counters["seconds"] = duration;
        state.counters["rss_start_mb"] = before;
        state.counters["rss_end_mb"] = after;
        state.counters["rss_growth_mb"] = after - before;
        state.counters["connections_dropped_or_refused"] =
            static_cast<double>(spread.reconnects() + single.reconnects());
    }
}

void BM_GetMe(benchmark::State& state) {
    RunLoad(state, false);
}
void BM_PutMe(benchmark::State& state) {
    RunLoad(state, true);
}
void BM_PostgresGetMe(benchmark::State& state) {
    RunLoad(state, false, true);
}
void BM_PostgresPutMe(benchmark::State& state) {
    RunLoad(state, true, true);
}
void BM_JsonServerGetMe(benchmark::State& state) {
    RunJsonServer(state, false);
}
void BM_JsonServerPutMe(benchmark::State& state) {
    RunJsonServer(state, true);
}

}  // namespace

BENCHMARK(BM_GetMe)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PutMe)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PostgresGetMe)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PostgresPutMe)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServedBesideAbusers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServedBesideSpreadSlowClients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MemoryUnderConnectionChurn)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_JsonServerGetMe)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_JsonServerPutMe)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
