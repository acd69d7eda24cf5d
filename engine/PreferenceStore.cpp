#include "engine/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// In web/platform.js: copies the page's profile folder to the browser's storage, after the running copy, and
// reports how it went through chompchain_profile_copied, in a later task of the page.
extern "C" void chompchain_profile_saved();

namespace {
// A page holds one profile.
engine::PreferenceStore* pageStore = nullptr;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void chompchain_profile_copied(int ok) {
    if (pageStore) pageStore->SettleCopy(ok != 0);
}
#endif

namespace engine {
namespace {

constexpr int BUSY_TIMEOUT_MS = 2000;

std::string ErrorText(int err) {
    return std::strerror(err);
}

int Fail(sqlite3* db, const char* what, std::string& message) {
    const int code = db ? sqlite3_errcode(db) : SQLITE_CANTOPEN;
    message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    return code == SQLITE_OK ? SQLITE_ERROR : code;
}

int Exec(sqlite3* db, const char* sql, std::string& message) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return SQLITE_OK;
    return Fail(db, sql, message);
}

// Only SQLite's own verdict on the content condemns the file. Anything else (a full disk, a journal that
// cannot be opened, no permission, busy) says nothing about the saved progress, which must stay where it is.
bool TheFileIsBroken(int code) {
    return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
}

// Opens an existing profile file without following a symbolic link and makes it private on the descriptor:
// the profile holds the access token. Missing is fine (SQLite or the caller creates it); false with `error`
// for a symbolic link, something that is not a regular file, or a file that cannot be opened.
bool MakePrivate(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        error = errno == ELOOP ? path + " is a symbolic link; the profile's files must be plain files"
                               : "could not open " + path + ": " + ErrorText(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok) {
        error = "could not read " + path + ": " + ErrorText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        ok = false;
    } else if ((st.st_mode & 077) != 0 && fchmod(fd, st.st_mode & 0700) != 0) {
        error = "could not make " + path + " private: " + ErrorText(errno);
        ok = false;
    }
    close(fd);
    return ok;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Moves the database and its journal files aside under one free name; nothing is ever deleted.
bool MoveAside(const std::string& databasePath, std::string& brokenPath, std::string& error) {
    const std::string base = databasePath + ".broken-" + UtcStamp();
    brokenPath = base;
    for (int n = 2; FileExists(brokenPath) || FileExists(brokenPath + "-wal"); ++n)
        brokenPath = base + "-" + std::to_string(n);
    if (std::rename(databasePath.c_str(), brokenPath.c_str()) != 0) {
        error = "could not move " + databasePath + " aside: " + ErrorText(errno);
        return false;
    }
    // A journal left beside a fresh database would be replayed into it.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = databasePath + suffix;
        if (FileExists(from) && std::rename(from.c_str(), (brokenPath + suffix).c_str()) != 0) {
            error = "could not move " + from + " aside: " + ErrorText(errno);
            return false;
        }
    }
    return true;
}

std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789abcdef";
            uri += '%';
            uri += hex[(c >> 4) & 0xf];
            uri += hex[c & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// The first bytes of every SQLite database; an empty file is a database not yet written. False with `error`
// empty: the file holds something else; false with `error` set: it could not be read at all.
bool LooksLikeADatabase(const std::string& path, std::string& error) {
    static constexpr char MAGIC[] = "SQLite format 3";
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "could not open " + path + ": " + ErrorText(errno);
        return false;
    }
    char header[sizeof MAGIC] = {};
    const ssize_t n = read(fd, header, sizeof header);
    const int err = errno;
    close(fd);
    if (n < 0) {
        error = "could not read " + path + ": " + ErrorText(err);
        return false;
    }
    return n == 0 ||
           (n == static_cast<ssize_t>(sizeof header) && std::memcmp(header, MAGIC, sizeof header) == 0);
}

// Makes `directory` and every missing folder above it, each private to the user whatever the umask, and makes
// each new entry durable in its parent.
bool CreateDirectories(const std::filesystem::path& directory, std::string& error) {
    struct stat st {};
    if (stat(directory.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = "the profile directory " + directory.string() + " is not a directory";
        return false;
    }
    const std::filesystem::path parent = directory.parent_path();
    if (!parent.empty() && parent != directory && !CreateDirectories(parent, error)) {
        error = "could not create the profile directory " + directory.string() + ": " + error;
        return false;
    }
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "could not create the profile directory " + directory.string() + ": " + ErrorText(errno);
        return false;
    }
    if (const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
        fchmod(fd, 0700);  // a strict umask must not lock the owner out, nor a loose one let others in
        close(fd);
    }
    const std::string parentName = parent.empty() ? std::string(".") : parent.string();
    if (const int fd = open(parentName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        fsync(fd);
        close(fd);
    }
    return true;
}

bool CreatePrivateFile(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return MakePrivate(path, error);
        error = "could not create " + path + ": " + ErrorText(errno);
        return false;
    }
    fchmod(fd, 0600);  // a strict umask must not leave the owner without access
    close(fd);
    return true;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string directory, int lockFd)
    : directory_(std::move(directory)),
      databasePath_((std::filesystem::path(directory_) / DATABASE_FILE).string()),
      lockFd_(lockFd) {
#ifdef __EMSCRIPTEN__
    pageStore = this;
#endif
}

Result<std::unique_ptr<PreferenceStore>> PreferenceStore::Open(const std::string& directory) {
    std::string error;
    if (directory.empty()) {
        error = "no profile directory given";
        return Fail(error);
    }
    if (!CreateDirectories(directory, error)) return Fail(error);

    const std::string lockPath = (std::filesystem::path(directory) / LOCK_FILE).string();
    const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        error = errno == ELOOP ? lockPath + " is a symbolic link; the profile's files must be plain files"
                               : "could not open the profile lock " + lockPath + ": " + ErrorText(errno);
        return Fail(error);
    }
    fchmod(lockFd, 0600);
    // flock belongs to the open file description, so even a second store in this process is refused.
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(lockFd);
        error = err == EWOULDBLOCK ? "another Chomp Chain is already running with the profile in " + directory
                                   : "could not lock the profile in " + directory + ": " + ErrorText(err);
        return Fail(error);
    }
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(directory, lockFd));

    const std::string& db = store->databasePath_;
    if (!CreatePrivateFile(db, error) || !MakePrivate(db + "-wal", error) || !MakePrivate(db + "-shm", error))
        return Fail(error);

    std::string message;
    int rc = SQLITE_NOTADB;
    // SQLite deletes a journal beside a file it cannot use, so a file that is no database is not handed to
    // it.
    std::string unreadable;
    if (LooksLikeADatabase(db, unreadable)) {
        rc = store->Connect(message);
        if (rc == SQLITE_OK) rc = store->Load(message);
        // A read-only profile directory without SQLite's -shm file: with no journal to replay, the file is
        // whole.
        if ((rc & 0xff) == SQLITE_READONLY && !FileExists(db + "-wal")) {
            store->Disconnect();
            rc = store->Connect(message, true);
            if (rc == SQLITE_OK) rc = store->Load(message);
        }
    } else if (!unreadable.empty()) {
        error = "could not open the profile database " + db + ": " + unreadable;
        return Fail(error);
    } else {
        message = "not a database";
    }
    if (rc != SQLITE_OK) {
        store->Disconnect();
        if (!TheFileIsBroken(rc)) {
            error = "could not open the profile database " + db + ": " + message;
            return Fail(error);
        }
        std::string brokenPath;
        if (!MoveAside(db, brokenPath, error)) {
            error = "the profile database " + db + " is unusable (" + message + ") and " + error;
            return Fail(error);
        }
        Log::Error("The profile database " + db + " could not be read (" + message + "); it was moved to " +
                   brokenPath + " and the game starts with an empty profile.");
        if (!CreatePrivateFile(db, error)) return Fail(error);
        rc = store->Connect(message);
        if (rc == SQLITE_OK) rc = store->Load(message);
        if (rc != SQLITE_OK) {
            store->Disconnect();
            error = "could not create a new profile database " + db + ": " + message;
            return Fail(error);
        }
    }
    store->committedTransactions_ = 0;
    return store;
}

PreferenceStore::~PreferenceStore() {
    if (HasUnflushedChanges()) Flush();
    Disconnect();
    if (lockFd_ >= 0) close(lockFd_);
#ifdef __EMSCRIPTEN__
    if (pageStore == this) pageStore = nullptr;
#endif
}

void PreferenceStore::SettleCopy(bool kept) {
    if (!kept) {
        if (!failing_)
            Log::Error(
                "Could not save the profile in the browser's storage. The game keeps running and tries "
                "again at the next save.");
        failing_ = true;
        copyRefused_ = true;
    } else if (copyRefused_) {
        copyRefused_ = false;
        failing_ = false;
        Log::Warning("The profile is saved again in the browser's storage.");
    }
    if (onSaveSettled) onSaveSettled(kept);
}

int PreferenceStore::Connect(std::string& message, bool immutable) {
    int rc = immutable ? sqlite3_open_v2(ImmutableUri(databasePath_).c_str(), &db_,
                                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                       : sqlite3_open_v2(databasePath_.c_str(), &db_,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        message = std::string("open: ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        return rc;
    }
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
    sqlite3_commit_hook(db_, &PreferenceStore::OnCommit, this);
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    rc = Exec(db_, "PRAGMA synchronous=FULL", message);
    if (rc == SQLITE_OK && !readOnly) rc = Exec(db_, "PRAGMA journal_mode=WAL", message);
    // A read-only profile is still read; it is written once it becomes writable (see Flush).
    if (rc == SQLITE_OK && !readOnly)
        rc = Exec(
            db_, "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
            message);
    if (rc == SQLITE_OK && !readOnly) {
        const char* upsert =
            "INSERT INTO preferences(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
            "excluded.value";
        if (sqlite3_prepare_v2(db_, upsert, -1, &upsert_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "DELETE FROM preferences WHERE key = ?1", -1, &delete_, nullptr) !=
                SQLITE_OK)
            rc = Fail(db_, "prepare", message);
    }
    return rc;
}

void PreferenceStore::Disconnect() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    upsert_ = delete_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int PreferenceStore::Load(std::string& message) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK)
        return Fail(db_, "integrity check", message);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        rc = Fail(db_, "integrity check", message);
        sqlite3_finalize(stmt);
        return rc;
    }
    const std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (verdict != "ok") {
        message = "integrity check failed: " + verdict;
        return SQLITE_CORRUPT;
    }

    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM preferences", -1, &stmt, nullptr) != SQLITE_OK) {
        // A read-only profile that was never written has no table yet: it is simply empty.
        const bool neverWritten =
            sqlite3_db_readonly(db_, "main") == 1 &&
            std::string_view(sqlite3_errmsg(db_)).find("no such table") != std::string_view::npos;
        return neverWritten ? SQLITE_OK : Fail(db_, "read", message);
    }
    values_.clear();
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                        sqlite3_column_bytes(stmt, 0));
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER:
                values_[std::move(key)] = static_cast<std::int64_t>(sqlite3_column_int64(stmt, 1));
                break;
            case SQLITE_FLOAT:
                values_[std::move(key)] = static_cast<float>(sqlite3_column_double(stmt, 1));
                break;
            case SQLITE_NULL:
                // SQLite stores a NaN as NULL; NaN is the only float that comes back that way.
                values_[std::move(key)] = std::numeric_limits<float>::quiet_NaN();
                break;
            default: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
                values_[std::move(key)] = std::string(data ? data : "", sqlite3_column_bytes(stmt, 1));
            }
        }
    }
    rc = rc == SQLITE_DONE ? SQLITE_OK : Fail(db_, "read", message);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) values_.clear();
    return rc;
}

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string(defaultValue);
}

std::int64_t PreferenceStore::GetInt(std::string_view key, std::int64_t defaultValue) const {
    const Value* value = Find(key);
    const auto* number = value ? std::get_if<std::int64_t>(value) : nullptr;
    return number ? *number : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const Value* value = Find(key);
    const auto* number = value ? std::get_if<float>(value) : nullptr;
    return number ? *number : defaultValue;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void PreferenceStore::Remember(std::string_view key, std::optional<Value> value) {
    if (value) {
        values_.insert_or_assign(std::string(key), *value);
    } else if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
    }
    pending_.insert_or_assign(std::string(key), std::move(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Remember(key, Value(std::string(value)));
}
void PreferenceStore::SetInt(std::string_view key, std::int64_t value) {
    Remember(key, Value(value));
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
    Remember(key, Value(value));
}
void PreferenceStore::DeleteKey(std::string_view key) {
    Remember(key, std::nullopt);
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    deleteAllPending_ = true;
}

int PreferenceStore::WritePending(std::string& message) {
    int rc = Exec(db_, "BEGIN IMMEDIATE", message);
    if (rc == SQLITE_OK && deleteAllPending_) rc = Exec(db_, "DELETE FROM preferences", message);
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* stmt = it->second ? upsert_ : delete_;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it->second) {
            const Value& value = *it->second;
            if (const auto* text = std::get_if<std::string>(&value)) {
                sqlite3_bind_text(stmt, 2, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
            } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
                sqlite3_bind_int64(stmt, 2, *number);
            } else {
                sqlite3_bind_double(stmt, 2, static_cast<double>(std::get<float>(value)));
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) rc = Fail(db_, "write", message);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT", message);
    // SQLite may already have rolled back by itself after a full disk or an I/O error.
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

bool PreferenceStore::Flush() {
    // In a page, while the browser's storage refuses the copies, every save fails and asks for the copy again
    // (its outcome comes through SettleCopy). Never the case off the browser.
#ifdef __EMSCRIPTEN__
    if (!HasUnflushedChanges() && copyRefused_) chompchain_profile_saved();
#endif
    if (!HasUnflushedChanges()) return !copyRefused_;
    std::string message;
    int rc = SQLITE_OK;
    // A profile that was read-only may have become writable since; only a new connection can tell.
    if (!db_ || sqlite3_db_readonly(db_, "main") == 1) {
        Disconnect();
        rc = Connect(message);
        if (rc == SQLITE_OK && sqlite3_db_readonly(db_, "main") == 1) {
            rc = SQLITE_READONLY;
            message = "the database is read-only";
        }
        if (rc != SQLITE_OK) Disconnect();
    }
    if (rc == SQLITE_OK) rc = WritePending(message);
    if (rc == SQLITE_OK) {
        pending_.clear();
        deleteAllPending_ = false;
#ifdef __EMSCRIPTEN__
        chompchain_profile_saved();
#endif
        if (copyRefused_) return false;
        if (failing_) Log::Warning("The profile is saved again to " + databasePath_ + ".");
        failing_ = false;
        return true;
    }
    if (!failing_)
        Log::Error("Could not save the profile to " + databasePath_ + ": " + message +
                   ". The game keeps running and tries again at the next save.");
    failing_ = true;
    return false;
}

int PreferenceStore::OnCommit(void* self) {
    ++static_cast<PreferenceStore*>(self)->committedTransactions_;
    return 0;
}

}  // namespace engine
