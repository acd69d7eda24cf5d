// The deployment the README gives, run for real: Debian's nginx in front of three server processes on one
// PostgreSQL. One server is killed under load; the proxy passes its GETs on to the others, and every upload
// that was answered 200 is in the database.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "game/profile/records/RecordJson.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/TestData.h"
#include "tests/support/ThrowawayPostgres.h"

// POSIX leaves declaring environ to the program. Spawn passes it on, so the children inherit the
// test's environment.
extern char** environ;

namespace servertest {
namespace {

namespace fs = std::filesystem;

/// Starts a program with its output going to `log`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
    // Holds pointers into the strings of args, which outlive the spawn call. The const_cast is
    // there because posix_spawn takes non-const pointers, though it does not modify the strings.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The argument list has to end with a null pointer, which is how the new program finds its
    // end.
    argv.push_back(nullptr);
    // Carried out in the child in the order added: standard output is opened on the log first,
    // then standard error is made a copy of it. The other way round, errors would go to the old
    // output.
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, and does not search PATH, so
    // argv[0] has to be a path.
    const int spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : -1;
}

/// The exit status of `pid` once it has ended, or -1 if it is still running after `wait`.
int WaitFor(pid_t pid, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        // The child is checked before the deadline, so even a wait of zero looks once. Death by a
        // signal is reported as 128, which keeps it apart from a clean exit. Success also reaps
        // the child, so a pid can be waited for only once.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (std::chrono::steady_clock::now() > until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// Whether the process answers 200 on `path` within a few seconds, while it runs.
bool Answers(pid_t pid, int port, const std::string& path) {
    // 250 tries with 20 ms between them make at least 5 seconds, plus the time the requests take.
    for (int i = 0; i < 250; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(std::chrono::milliseconds(100));
        if (auto reply = client.Get(path); reply && reply->status == 200) return true;
        // A process that has already ended will not answer any more, so give up at once instead of
        // using up the remaining tries.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

/// Ends what the test started, however it ends.
struct Processes {
    std::vector<pid_t> pids;
    // Also runs when an ASSERT_ leaves the test early. The wait blocks until the killed child is
    // gone, so none is left as a zombie.
    ~Processes() {
        for (pid_t pid : pids)
            if (::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    }
};

TEST(Proxy, ThreeServersBehindNginxLoseNoGetAndNoAcknowledgedUploadWhenOneIsKilled) {
    // Three processes have to share one database here, so there is nothing to run without
    // PostgreSQL.
    if (!testsupport::TestsUsePostgres()) GTEST_SKIP() << "runs once, with the PostgreSQL suite";
    const std::string nginx = "/usr/sbin/nginx";
    ASSERT_TRUE(fs::exists(nginx)) << "./dev installs Debian's nginx";
    testsupport::TempDataDir dir;
    const std::string db = testsupport::TestStorage((dir.path() / "unused.db").string());
    const std::string outbox = (dir.path() / "pins.txt").string();

    // Declared after dir and therefore destroyed before it: the processes are ended while their
    // directory still exists.
    Processes started;
    std::vector<int> ports;
    std::vector<pid_t> servers;
    for (int i = 0; i < 3; ++i) {
        ports.push_back(testsupport::FreeLoopbackPort());
        // All three get the same database and the same outbox, so an account or PIN made through
        // one server is usable through the others, whichever the proxy picks.
        servers.push_back(Spawn({CHOMPCHAIN_SERVER_BINARY, "--port", std::to_string(ports.back()), "--db", db,
                                 "--outbox", outbox, "--client-connections", "1024"},
                                (dir.path() / ("server-" + std::to_string(i) + ".log")).string()));
        // Must come before the push below: a failed Spawn gives -1, and kill(-1, SIGKILL) would go
        // to every process the test is permitted to signal.
        ASSERT_GT(servers.back(), 0);
        started.pids.push_back(servers.back());
        ASSERT_TRUE(Answers(servers.back(), ports.back(), "/readyz"))
            << "server " << i << " did not get ready";
    }

    const int proxyPort = testsupport::FreeLoopbackPort();
    const fs::path conf = dir.path() / "nginx.conf";
    {
        // The inner block closes the stream, so the configuration is completely written before
        // nginx starts and reads it.
        std::ofstream out(conf);
        // Without "daemon off" nginx would fork into the background and the spawned pid would end
        // at once. With "master_process off" there are no separate workers, so signalling that one
        // pid reaches all of nginx.
        out << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nmaster_process off;\npid "
            << (dir.path() / "nginx.pid").string() << ";\nerror_log " << (dir.path() / "error.log").string()
            << ";\nevents { worker_connections 1024; }\nhttp {\n    access_log off;\n";
        // Keeps nginx's temporary directories inside the test's own, so it needs no write access
        // to the system's.
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            out << "    " << temp << "_temp_path " << (dir.path() / temp).string() << ";\n";
        out << "    upstream chompchain {\n";
        // A single failed attempt sets a server aside for 10 seconds, so the proxy soon stops
        // trying the killed one.
        for (int port : ports)
            out << "        server 127.0.0.1:" << port << " max_fails=1 fail_timeout=10s;\n";
        // Reusing upstream connections takes HTTP/1.1 and an emptied Connection header, both set
        // below. The exact match on /metrics wins over the general location, so nginx answers 404
        // itself. proxy_next_upstream is what repeats a GET on another server when the killed one
        // refuses or drops it.
        out << "        keepalive 64;\n    }\n"
            << "    server {\n        listen 127.0.0.1:" << proxyPort << ";\n"
            << "        location = /metrics { return 404; }\n"
            << "        location / {\n"
            << "            proxy_pass http://chompchain;\n"
            << "            proxy_http_version 1.1;\n"
            << "            proxy_set_header Connection \"\";\n"
            << "            proxy_set_header Host $host;\n"
            << "            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
            << "            proxy_next_upstream error timeout http_502 http_503;\n"
            << "            proxy_connect_timeout 1s;\n"
            << "        }\n    }\n}\n";
    }
    const pid_t proxy =
        Spawn({nginx, "-p", dir.path().string(), "-c", conf.string()}, (dir.path() / "nginx.log").string());
    ASSERT_GT(proxy, 0);
    started.pids.push_back(proxy);
    ASSERT_TRUE(Answers(proxy, proxyPort, "/healthz"))
        << "nginx did not start; see " << dir.path() / "error.log";

    // 32 players, each with an account, logged in through the proxy.
    constexpr int PLAYERS = 32;
    std::vector<std::string> tokens;
    {
        httplib::Client client("127.0.0.1", proxyPort);
        for (int p = 0; p < PLAYERS; ++p) {
            // Two digits for each player, from 1-5550210 to 1-5550241, so no two share a phone.
            const std::string phone = "1-55502" + std::to_string(10 + p);
            ASSERT_EQ(client.Post("/api/v1/users/login", LoginBody(phone), "application/json")->status, 200);
            std::ifstream in(outbox);
            std::string line, pin;
            // The outbox has one line for each PIN: time, phone and code. Later lines overwrite
            // earlier ones, so the newest PIN for this phone is kept.
            for (std::string time, who, code; in >> time >> who >> code;)
                if (who == phone) pin = code;
            const auto auth = client.Post("/api/v1/auth", LoginBody(phone, pin), "application/json");
            ASSERT_TRUE(auth && auth->status == 200) << phone;
            tokens.push_back(JsonText(auth->body, "token"));
        }
        const auto metrics = client.Get("/metrics");
        ASSERT_TRUE(metrics);
        EXPECT_EQ(metrics->status, 404) << "the metrics are not for the internet";
    }

    std::atomic<bool> stop{false};
    std::atomic<int> gets{0}, failedGets{0}, acknowledgedPuts{0};
    // Each thread writes only its own element and the vectors never grow, so no lock is needed;
    // the main thread reads them after the joins. -1 means that nothing was sent or acknowledged
    // yet.
    std::vector<std::int64_t> acknowledged(PLAYERS, -1), attempted(PLAYERS, -1);
    std::vector<std::thread> players;
    for (int p = 0; p < PLAYERS; ++p)
        players.emplace_back([&, p] {
            httplib::Client client("127.0.0.1", proxyPort);
            client.set_keep_alive(true);
            const httplib::Headers auth{{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(p)]}};
            // Gold rises by one each round, so the stored value tells which upload it came from.
            for (std::int64_t gold = 1; !stop; ++gold) {
                const auto got = client.Get("/api/v1/me", auth);
                ++gets;
                if (!got || got->status != 200) ++failedGets;
                // Noted before sending, so an upload whose answer gets lost still counts towards
                // the upper bound checked at the end.
                attempted[static_cast<std::size_t>(p)] = gold;
                const auto put = client.Put("/api/v1/me", auth, R"({"gold":)" + std::to_string(gold) + "}",
                                            "application/json");
                if (put && put->status == 200) {
                    acknowledged[static_cast<std::size_t>(p)] = gold;
                    ++acknowledgedPuts;
                }
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ::kill(servers[1], SIGKILL);
    WaitFor(servers[1], std::chrono::seconds(5));
    // Keeps the load on the two remaining servers, so requests after the kill are counted as well.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    for (std::thread& t : players)
        t.join();

    EXPECT_EQ(failedGets.load(), 0) << "of " << gets.load() << " GETs";
    // Makes sure there was real load; with hardly any uploads the bounds below would prove little.
    EXPECT_GT(acknowledgedPuts.load(), 100);
    // What each player last had acknowledged is stored, or a later upload whose answer the kill took.
    httplib::Client client("127.0.0.1", proxyPort);
    for (int p = 0; p < PLAYERS; ++p) {
        const auto me =
            client.Get("/api/v1/me", {{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(p)]}});
        ASSERT_TRUE(me && me->status == 200);
        const auto stored = game::ParseRecord<game::UserModel>(me->body);
        ASSERT_TRUE(stored);
        // If 57 was the last acknowledged and 58 was sent without an answer, both 57 and 58 are
        // right. Less than 57 means an acknowledged upload was lost.
        EXPECT_GE(stored->gold, acknowledged[static_cast<std::size_t>(p)]) << "player " << p;
        EXPECT_LE(stored->gold, attempted[static_cast<std::size_t>(p)]) << "player " << p;
    }

    // A server told to stop drains and exits 0.
    ::kill(servers[0], SIGTERM);
    // Only a normal exit gives 0: death by the signal itself would give 128, and a server still
    // running after 12 seconds gives -1.
    EXPECT_EQ(WaitFor(servers[0], std::chrono::seconds(12)), 0);
    ::kill(servers[2], SIGTERM);
    EXPECT_EQ(WaitFor(servers[2], std::chrono::seconds(12)), 0);
    ::kill(proxy, SIGTERM);
    WaitFor(proxy, std::chrono::seconds(5));
}

}  // namespace
}  // namespace servertest
