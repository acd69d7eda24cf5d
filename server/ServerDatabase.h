#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/Result.h"

namespace server {

/// Whether the backend's storage works, as its connections find it: an outage begins with the first unit of
/// work (a transaction or a snapshot) that fails and ends with the next one that goes through, and each of
/// the two is one line in the log, the first with the database's own words. Shared by all of a service's
/// connections; safe from any thread.
class StorageHealth {
  public:
    using Log = std::function<void(std::string line)>;
    explicit StorageHealth(Log log) : log_(std::move(log)) {}

    void Failed(std::string_view why);
    void Worked();
    bool down() const;
    /// Units of work that failed since the start, in outages and out of them.
    std::uint64_t failures() const { return failures_.load(std::memory_order_relaxed); }

  private:
    Log log_;
    std::atomic<std::uint64_t> failures_{0};
    mutable std::mutex mutex_;
    bool down_ = false;
    std::chrono::steady_clock::time_point since_;
};

/// One connection to the backend's storage: an SQLite file (the embedded default) or a PostgreSQL database
/// (`postgresql://…`), with the backend's tables and a cache of prepared statements. The backend's SQL is
/// written once for both: `?` placeholders, `ON CONFLICT`, `RETURNING`. Not thread-safe by itself: its owner
/// serialises every use of one connection; several connections (and several server processes, on
/// PostgreSQL) may work on one database at once.
class ServerDatabase {
  public:
    /// What one engine does with a prepared statement.
    class Cursor {
      public:
        virtual ~Cursor() = default;
        virtual bool BindInt64(int index, std::int64_t value) = 0;
        virtual bool BindText(int index, std::string_view text) = 0;
        virtual bool BindBlob(int index, std::string_view bytes) = 0;
        /// 1: a row is there; 0: the end; -1: an error.
        virtual int Step() = 0;
        virtual std::int64_t Int64(int column) const = 0;
        /// A text or blob column's bytes.
        virtual std::string Text(int column) const = 0;
        /// Ready for the next use, its bindings cleared.
        virtual void Reset() = 0;
    };

    /// A cached statement with its parameters bound; reset (and its bindings cleared) when it goes away.
    class Statement {
      public:
        /// `cursor` is null for a statement that could not be prepared; `db` hears of its failures.
        Statement(ServerDatabase* db, Cursor* cursor) : db_(db), cursor_(cursor) {}
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        bool valid() const { return cursor_ != nullptr; }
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
        void Fail();

        ServerDatabase* db_;
        Cursor* cursor_;
        bool ok_ = true;
    };

    /// A write transaction that excludes every other writer of the database, in any process, until it ends;
    /// ROLLBACK on destruction unless committed: a failed write leaves nothing.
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

    /// A read transaction: its statements all see one snapshot of the last commit. Ends when it goes away.
    class Snapshot {
      public:
        explicit Snapshot(ServerDatabase& db);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        bool begun() const { return begun_; }

      private:
        ServerDatabase& db_;
        bool begun_;
    };

    /// One statement as a unit of work of its own: it sees one snapshot by itself, so it needs no transaction
    /// (on PostgreSQL that saves two round trips); its failure or success is reported like a transaction's.
    class Single {
      public:
        explicit Single(ServerDatabase& db) : db_(db) { db_.BeginUnit(db_.BeginSingle()); }
        ~Single() { db_.EndUnit(true); }
        Single(const Single&) = delete;
        Single& operator=(const Single&) = delete;

      private:
        ServerDatabase& db_;
    };

    /// A PostgreSQL connection URI (`postgresql://` or `postgres://`); anything else names an SQLite file.
    static bool IsPostgresUri(std::string_view location);
    /// An unopened connection of the engine the location names.
    static std::unique_ptr<ServerDatabase> For(std::string_view location);
    /// The location as it may be shown: a PostgreSQL URI without its password.
    static std::string Printable(std::string_view location);

    virtual ~ServerDatabase() = default;

    /// Opens the database for writing (an SQLite file is created, private to the user) and brings its
    /// tables to the newest schema version, each missing step in one transaction.
    virtual engine::Status Open(const std::string& location) = 0;
    /// Opens a database the writer has opened, for reads beside the writer and each other.
    virtual engine::Status OpenReader(const std::string& location) = 0;

    /// The cached statement for `sql`, prepared on first use. An invalid statement fails every step.
    virtual Statement Prepare(const char* sql) = 0;
    virtual bool Execute(const char* sql) = 0;
    /// One statement that is run often (COMMIT, a savepoint): an engine may keep it prepared.
    virtual bool Control(const char* sql) { return Execute(sql); }

    /// From now on the connection tells `health` how each of its units of work went.
    void ReportTo(StorageHealth* health) { health_ = health; }
    /// The engine's words for the last thing that failed on this connection.
    virtual std::string LastError() const = 0;

    /// The schema version the database holds (0 before Open).
    int schemaVersion() const { return schemaVersion_; }
    /// Open brings the schema only this far (an older server's database, for the upgrade's tests).
    void StopAtSchemaStep(int step) { lastStep_ = step; }

  protected:
    virtual bool BeginWrite() = 0;
    virtual bool BeginRead() = 0;
    /// Ready for a statement outside a transaction (a lost connection made again).
    virtual bool BeginSingle() { return true; }
    /// Applies the engine's numbered schema steps that the database lacks, recording each.
    engine::Status Migrate(const char* const* steps, int count);

  private:
    // A unit of work begins and ends; a failure of any of its statements fails it.
    void BeginUnit(bool begun);
    void EndUnit(bool ended);
    void StatementFailed();

    int schemaVersion_ = 0;
    int lastStep_ = -1;
    StorageHealth* health_ = nullptr;
    bool unitFailed_ = false;
};

}  // namespace server
