#pragma once

#include <string>

namespace testsupport {

/// The storage the backend's tests run on: PostgreSQL when CHOMPCHAIN_TEST_STORAGE is "postgresql", else the
/// SQLite file of each test's own folder.
bool TestsUsePostgres();
/// A loopback port that was free a moment ago (another process may take it before it is bound).
int FreeLoopbackPort();
/// Where a test's backend keeps its data: `sqliteFile` itself, or a fresh database on the throwaway
/// PostgreSQL (the test fails when that cannot start).
std::string TestStorage(const std::string& sqliteFile);

/// A PostgreSQL server of this test process's own: on first use it is made in a temporary folder (run as the
/// unprivileged `postgres` user when the tests run as root) on a free loopback port; it is stopped and its
/// folder removed when the process ends.
class ThrowawayPostgres {
  public:
    /// The running server, or nullptr with `why` when it cannot be started here.
    static ThrowawayPostgres* Get(std::string* why);

    /// A new empty database on it: its connection URI; empty, with the server's last log lines in `why`, on
    /// failure.
    std::string NewDatabase(std::string* why = nullptr);

    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;
    ~ThrowawayPostgres();

  private:
    ThrowawayPostgres() = default;
    bool Start(std::string* why);
    /// Runs a PostgreSQL program as the server's user; its output goes to the folder's log.
    bool Run(const std::string& program, const std::string& arguments) const;

    std::string bin_;
    std::string dir_;
    std::string runAs_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
};

}  // namespace testsupport
