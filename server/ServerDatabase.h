#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

/// One SQLite connection in WAL mode with the backend's tables and a cache of prepared statements.
/// Not thread-safe by itself: its owner serialises every use.
class ServerDatabase {
  public:
    /// A cached statement with its parameters bound; reset (and its bindings cleared) when it goes away.
    class Statement {
      public:
        explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        bool valid() const { return stmt_ != nullptr; }
        Statement& Bind(int index, std::int64_t value);
        Statement& Bind(int index, std::string_view text);
        Statement& BindBlob(int index, std::string_view bytes);
        /// True while there is a row; false at the end or on an error (see ok()).
        bool Step();
        /// Runs a statement that returns no rows.
        bool Run();
        bool ok() const { return ok_; }

        std::int64_t Int64(int column) const;
        std::string Text(int column) const;

      private:
        sqlite3_stmt* stmt_;
        bool ok_ = true;
    };

    /// A read transaction: its statements all see one snapshot. Ends when it goes away.
    class Snapshot {
      public:
        explicit Snapshot(ServerDatabase& db) : db_(db), begun_(db.Execute("BEGIN")) {}
        ~Snapshot() {
            if (begun_) db_.Execute("COMMIT");
        }
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        bool begun() const { return begun_; }

      private:
        ServerDatabase& db_;
        bool begun_;
    };

    /// BEGIN IMMEDIATE on creation, ROLLBACK on destruction unless committed: a failed write leaves nothing.
    class Transaction {
      public:
        explicit Transaction(ServerDatabase& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        bool begun() const { return begun_; }
        bool Commit();

      private:
        ServerDatabase& db_;
        bool begun_ = false;
        bool done_ = false;
    };

    ServerDatabase() = default;
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    /// Opens or creates the file (private to the user), switches to WAL and creates missing tables.
    bool Open(const std::string& path, std::string* error);
    /// Opens a file the writer has opened, for reading only: in WAL mode readers run beside the writer and
    /// each other, every read transaction on a snapshot of the last commit.
    bool OpenReader(const std::string& path, std::string* error);

    /// The cached statement for `sql`, prepared on first use. An invalid statement fails every step.
    Statement Prepare(const char* sql);
    bool Execute(const char* sql);
    std::int64_t LastInsertId() const;

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace server
