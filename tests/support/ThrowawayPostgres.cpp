/*
 * Gives tests a place to store data, on request a PostgreSQL server started for this process
 * alone. TestStorage picks between the SQLite path and the server; Get starts the server on first
 * need, and NewDatabase then makes a separate database for each call. Start fills in the program
 * folder, temporary folder, user and port that Run and NewDatabase build their command lines from,
 * so it has to succeed first. The destructor stops the server before it deletes the folder.
 */
#include "tests/support/ThrowawayPostgres.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Returns what the command printed, without trailing newlines and spaces, so "/usr/bin\n" becomes
// "/usr/bin". The result is empty when the command cannot be run or prints nothing.
std::string Output(const char* command) {
    std::string out;
    if (FILE* pipe = ::popen(command, "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The end of one of the server's log files, for a failure's message (the folder goes with the server).
std::string Tail(const std::string& path) {
    // A file that does not exist reads as empty text, so a log not yet written adds nothing to the
    // message.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

}  // namespace

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick a free one;
    // getsockname then tells which. The result stays 0 if either call fails.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool TestsUsePostgres() {
    const char* storage = std::getenv("CHOMPCHAIN_TEST_STORAGE");
    return storage && std::string_view(storage) == "postgresql";
}

std::string TestStorage(const std::string& sqliteFile) {
    if (!TestsUsePostgres()) return sqliteFile;
    std::string why;
    ThrowawayPostgres* postgres = ThrowawayPostgres::Get(&why);
    if (!postgres) {
        // ADD_FAILURE marks the test as failed without leaving it, so the caller still gets a
        // usable path.
        ADD_FAILURE() << why;
        return sqliteFile;
    }
    const std::string uri = postgres->NewDatabase(&why);
    if (uri.empty()) ADD_FAILURE() << "cannot make a database on the throwaway PostgreSQL:\n" << why;
    return uri;
}

ThrowawayPostgres* ThrowawayPostgres::Get(std::string* why) {
    static std::mutex mutex;
    static std::unique_ptr<ThrowawayPostgres> server;
    static std::string failure;
    std::lock_guard lock(mutex);
    // A failed start is remembered in failure and not tried again, so later tests fail at once
    // with the same reason. This relies on Start setting a non-empty reason on every path that
    // returns false.
    if (!server && failure.empty()) {
        auto fresh = std::unique_ptr<ThrowawayPostgres>(new ThrowawayPostgres);
        if (fresh->Start(&failure)) server = std::move(fresh);
    }
    if (!server && why) *why = failure;
    return server.get();
}

bool ThrowawayPostgres::Run(const std::string& program, const std::string& arguments) const {
    // The shell that std::system starts opens the log itself, outside runuser, so the log is
    // written with the test process's rights. Arguments reach that shell unquoted, so callers must
    // quote any value that holds spaces.
    const std::string command = (runAs_.empty() ? "" : "runuser -u " + runAs_ + " -- ") + bin_ + "/" +
                                program + " " + arguments + " >>" + dir_ + "/log 2>&1";
    return std::system(command.c_str()) == 0;
}

bool ThrowawayPostgres::Start(std::string* why) {
    bin_ = Output("pg_config --bindir 2>/dev/null");
    if (bin_.empty() || !std::filesystem::exists(bin_ + "/initdb")) {
        *why = "PostgreSQL's programs are not installed (no initdb beside pg_config --bindir)";
        return false;
    }
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "chompchain-postgres-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        *why = "cannot make a temporary folder";
        return false;
    }
    // Set only once the folder exists, since the destructor deletes whatever dir_ names.
    dir_ = pattern;
    // The server refuses to run as root: the folder is handed to the unprivileged user it runs as.
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        // mkdtemp makes the folder accessible to its owner alone, so without the change of owner
        // initdb could not create the data folder in it.
        if (!user || ::chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            *why = "running as root, and there is no postgres user to run the server as";
            return false;
        }
        runAs_ = "postgres";
    }
    // Durability is not what these tests look at: without syncs a test database costs little.
    if (!Run("initdb", "-D " + dir_ + "/data -U chompchain -A trust -E UTF8 --no-sync")) {
        *why = "initdb failed:\n" + Tail(dir_ + "/log");
        return false;
    }
    // The free port is chosen before the server binds it, so another process may take it meanwhile: a start
    // that fails is tried again on another port.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        port_ = FreeLoopbackPort();
        // With -w, pg_ctl returns once the server is ready or 30 seconds have passed, so success
        // means databases can be created right away. The -k option puts the Unix socket in the
        // temporary folder instead of a system directory.
        started = Run("pg_ctl", "-D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 30 -o \"-p " +
                                    std::to_string(port_) + " -k " + dir_ +
                                    " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off"
                                    " -c full_page_writes=off -c max_connections=200\" start");
    }
    if (!started) {
        *why = "the throwaway PostgreSQL did not start:\n" + Tail(dir_ + "/log") + Tail(dir_ + "/server.log");
        return false;
    }
    running_ = true;
    return true;
}

std::string ThrowawayPostgres::NewDatabase(std::string* why) {
    // The counter rises even when createdb fails, so names run chompchain_test_1,
    // chompchain_test_2 and are not reused.
    const std::string name = "chompchain_test_" + std::to_string(++databases_);
    if (!Run("createdb", "-h 127.0.0.1 -p " + std::to_string(port_) + " -U chompchain " + name)) {
        if (why) *why = Tail(dir_ + "/log") + Tail(dir_ + "/server.log");
        return {};
    }
    return "postgresql://chompchain@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

ThrowawayPostgres::~ThrowawayPostgres() {
    // Immediate mode skips the orderly shutdown, as the data is about to be deleted, and -w waits
    // for the server to end before its folder goes.
    if (running_) Run("pg_ctl", "-D " + dir_ + "/data -m immediate -w stop");
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

}  // namespace testsupport
