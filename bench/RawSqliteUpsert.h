/*
 * Writes key-value pairs to a SQLite file through three statements that are prepared once and run
 * again for each transaction. A caller runs Begin, then one or more Upsert calls, then Commit;
 * each returns false on failure, and error() then gives the connection's latest message. The
 * object owns the connection and its statements, so it cannot be copied.
 */
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

/// The least SQLite can do for a durable key-value write, the yardstick for the preference store: prepared
/// statements on the store's table shape, WAL journal, synchronous=FULL. Begin, one or more upserts, Commit.
class RawSqliteUpsert {
  public:
    explicit RawSqliteUpsert(const std::string& databasePath) {
        sqlite3_open_v2(databasePath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        // IMMEDIATE takes the write lock at the start, so a competing writer shows up in Begin and
        // not at the first upsert.
        sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO preferences(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert_, nullptr);
        sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr);
    }
    ~RawSqliteUpsert() {
        // Statements are finalized before the connection, which would not close while they exist.
        sqlite3_finalize(begin_);
        sqlite3_finalize(upsert_);
        sqlite3_finalize(commit_);
        sqlite3_close(db_);
    }
    RawSqliteUpsert(const RawSqliteUpsert&) = delete;
    RawSqliteUpsert& operator=(const RawSqliteUpsert&) = delete;

    const char* error() const { return sqlite3_errmsg(db_); }

    bool Begin() { return Step(begin_); }
    bool Upsert(std::string_view key, std::string_view text) {
        BindKey(key);
        // The text is not copied. That works because Step runs before this method returns, and the
        // next call binds both parameters again.
        sqlite3_bind_text(upsert_, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return Step(upsert_);
    }
    bool Upsert(std::string_view key, std::int64_t value) {
        BindKey(key);
        sqlite3_bind_int64(upsert_, 2, value);
        return Step(upsert_);
    }
    bool Commit() { return Step(commit_); }

  private:
    void BindKey(std::string_view key) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    static bool Step(sqlite3_stmt* statement) {
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        // Reset after success and failure alike, so the statement can be bound and run again.
        sqlite3_reset(statement);
        return done;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

}  // namespace bench
