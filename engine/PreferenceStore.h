#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The player's persistent key-value store: one SQLite database "profile.db" in the profile directory.
///
/// Values are typed: text, 64-bit integer or 32-bit float. A key holds one value of one type; reading it
/// with another type's getter returns the given default (an integer 1 is not the float 1.0, nor the text
/// "1").
///
/// Reads come from the in-memory copy loaded at Open, so they never touch the disk. Set and Delete change
/// that copy at once and remember the change; Flush writes every change remembered since the last successful
/// Flush in ONE committed SQLite transaction (WAL journal, synchronous=FULL: durable when Flush returns
/// true). So a Set followed by Flush is exactly one transaction, and a crash leaves either all or none of a
/// flush. A Flush with nothing remembered opens no transaction and returns true.
///
/// A failed Flush (read-only profile, full disk) rolls back, returns false and keeps the remembered changes,
/// so the next Flush retries them all; what was committed before stays intact on disk. Only the first failure
/// of a run of failures is logged as an error.
///
/// A profile that cannot be written when it is opened (read-only directory or file) is still read; each
/// Flush then fails as above and tries a new connection, so saving resumes once the profile is writable.
///
/// In a page, the profile's file lives in the page's memory and a successful Flush also asks the browser to
/// copy the folder to its storage (IndexedDB); the save is kept only once that copy is done, which the page
/// reports later through SettleCopy. A refused copy is a failed save: it is logged once, onSaveSettled says
/// so at once, and each Flush fails (and asks for the copy again) until a copy succeeds.
///
/// One process at a time: Open takes an exclusive lock on "profile.lock" in the directory for the store's
/// lifetime. Main thread only.
class PreferenceStore {
  public:
    static constexpr const char* DATABASE_FILE = "profile.db";
    static constexpr const char* LOCK_FILE = "profile.lock";

    /// Opens or creates the store in `directory` (created with mode 0700 when missing; files are 0600).
    /// Fails when another process holds the profile, or the directory or database cannot be created.
    /// A database that is not one, cannot be read or fails its integrity check is renamed to
    /// "profile.db.broken-<UTC time>" (never deleted), one error is logged, and the store starts empty.
    static Result<std::unique_ptr<PreferenceStore>> Open(const std::string& directory);

    /// Flushes what is left, closes the database and releases the lock.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    std::int64_t GetInt(std::string_view key, std::int64_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// True when the key holds a value of any type.
    bool HasKey(std::string_view key) const;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int64_t value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Commits every change since the last successful Flush as one transaction; see the class comment.
    bool Flush();

    /// Called when the fate of a save is known only after Flush returned: in a page, once the browser's
    /// storage has taken the profile's copy (true) or refused it (false). Never called on the desktop,
    /// where Flush's answer is final. Called between frames, never from inside a Flush.
    std::function<void(bool kept)> onSaveSettled;
    /// The page's copy of the profile to the browser's storage is done (`kept`) or was refused.
    void SettleCopy(bool kept);

    /// True while changes wait for a successful Flush.
    bool HasUnflushedChanges() const { return deleteAllPending_ || !pending_.empty(); }
    /// SQLite transactions committed by this store since Open (counted by SQLite's commit hook).
    std::uint64_t committedTransactions() const { return committedTransactions_; }
    const std::string& databasePath() const { return databasePath_; }

  private:
    using Value = std::variant<std::string, std::int64_t, float>;

    PreferenceStore(std::string directory, int lockFd);

    // These return an SQLite result code (0 on success) and say what failed in `message`.
    // `immutable` reads a read-only profile that SQLite cannot open normally (no -shm file beside it).
    int Connect(std::string& message, bool immutable = false);
    void Disconnect();
    int Load(std::string& message);
    int WritePending(std::string& message);
    const Value* Find(std::string_view key) const;
    void Remember(std::string_view key, std::optional<Value> value);
    static int OnCommit(void* self);

    std::string directory_;
    std::string databasePath_;
    int lockFd_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;

    std::map<std::string, Value, std::less<>> values_;
    // An empty optional is a deletion. Applied after deleteAllPending_.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool deleteAllPending_ = false;
    bool failing_ = false;
    // The browser's storage refused the last copy (a page only).
    bool copyRefused_ = false;
    std::uint64_t committedTransactions_ = 0;
};

}  // namespace engine
