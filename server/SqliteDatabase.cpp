// The embedded engine: one SQLite file in WAL mode.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "server/DatabaseEngines.h"

namespace server {

namespace {

// Numbered schema steps; a database records the ones it has. The first one creates what databases made
// before steps were numbered already hold, so they adopt it unchanged.
constexpr const char* STEPS[] = {
    R"sql(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    gold INTEGER NOT NULL DEFAULT 0,
    unlocked_stage INTEGER NOT NULL DEFAULT 0,
    unlocked_extreme_stage INTEGER NOT NULL DEFAULT 0,
    save_id TEXT NOT NULL DEFAULT '',
    updated_at TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS user_identities (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    platform TEXT NOT NULL,
    platform_user_id TEXT NOT NULL,
    UNIQUE (platform, platform_user_id)
);
CREATE INDEX IF NOT EXISTS user_identities_by_user ON user_identities(user_id);
CREATE TABLE IF NOT EXISTS user_equips (
    user_id INTEGER NOT NULL REFERENCES users(id),
    position INTEGER NOT NULL,
    equip_id INTEGER NOT NULL,
    is_equipped INTEGER NOT NULL,
    PRIMARY KEY (user_id, position)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS tokens (
    token_hash BLOB PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS pins (
    phone TEXT PRIMARY KEY,
    salt BLOB NOT NULL,
    pin_hash BLOB NOT NULL,
    expires_at INTEGER NOT NULL,
    wrong_tries INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS pin_sends (
    phone TEXT NOT NULL,
    sent_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS pin_sends_by_phone ON pin_sends(phone, sent_at);
)sql",
    // A profile's items move into one column of its row ("id:0,id:1", in order): an upload is one UPDATE.
    R"sql(
ALTER TABLE users ADD COLUMN equips TEXT NOT NULL DEFAULT '';
UPDATE users SET equips = COALESCE((SELECT group_concat(item, ',') FROM (
    SELECT equip_id || ':' || is_equipped AS item FROM user_equips e WHERE e.user_id = users.id
    ORDER BY position)), '');
DROP TABLE user_equips;
)sql",
    // A rotated token keeps, for its short grace, its successor sealed with itself (see BackendService).
    R"sql(
ALTER TABLE tokens ADD COLUMN successor BLOB;
)sql",
    // A profile's best scores ("mode:stage:score,...") and its last daily gift, as the game keeps them.
    R"sql(
ALTER TABLE users ADD COLUMN stage_bests TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN gift_day TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN gift_streak INTEGER NOT NULL DEFAULT 0;
)sql",
};

class SqliteCursor final : public ServerDatabase::Cursor {
  public:
    explicit SqliteCursor(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~SqliteCursor() override { sqlite3_finalize(stmt_); }

    bool BindInt64(int index, std::int64_t value) override {
        return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
    }
    bool BindText(int index, std::string_view text) override {
        return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool BindBlob(int index, std::string_view bytes) override {
        return sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    int Step() override {
        const int rc = sqlite3_step(stmt_);
        return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    }
    std::int64_t Int64(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const override {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        const int size = sqlite3_column_bytes(stmt_, column);
        return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    }
    void Reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

  private:
    sqlite3_stmt* stmt_;
};

constexpr char SQLITE_MAGIC[] = "SQLite format 3";  // with its NUL: the first 16 bytes of every database

/// The path with its folder's symbolic links resolved (a linked ~/.local/share is fine), its last part as it
/// was: that one alone is opened without following a link.
engine::Result<std::string> WithRealFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return engine::Fail(path + " names no database file");
    char real[PATH_MAX];
    if (!::realpath(folder.c_str(), real))
        return engine::Fail("cannot open database file " + path + ": its folder " + folder + ": " +
                            std::strerror(errno));
    return std::string(real) + (std::string_view(real) == "/" ? "" : "/") + name;
}

/// Checks one of the database's files before anything changes it, then makes it private: it must be a
/// regular file, not a link, and the database itself an SQLite database or empty. A missing database is
/// made (`made`); a missing -wal or -shm file is fine.
engine::Status CheckFile(const std::string& file, bool database, bool& made) {
    int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        if (!database) return {};
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        made = fd >= 0;
    }
    if (fd < 0) {
        if (errno == ELOOP)
            return engine::Fail(file + " is a symbolic link; the database files must be plain files");
        if (errno == EISDIR) return engine::Fail(file + " is not a regular file");
        return engine::Fail("cannot open database file " + file + ": " + std::strerror(errno));
    }
    struct stat st {};
    std::string fault;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault = file + " is not a regular file";
    } else if (database && st.st_size > 0) {
        char head[sizeof SQLITE_MAGIC] = {};
        if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
            std::memcmp(head, SQLITE_MAGIC, sizeof head) != 0)
            fault = file + " is not an SQLite database; it was left as it was";
    }
    if (fault.empty() && (st.st_mode & 0777) != 0600 && ::fchmod(fd, 0600) != 0)
        fault = "cannot make " + file + " private";
    ::close(fd);
    if (!fault.empty()) {
        if (made) ::unlink(file.c_str());
        made = false;
        return engine::Fail(fault);
    }
    return {};
}

class SqliteDatabase final : public ServerDatabase {
  public:
    ~SqliteDatabase() override {
        statements_.clear();
        if (db_) sqlite3_close(db_);
    }

    engine::Status Open(const std::string& given) override {
        // The database holds every player's tokens: its files are private, tightened on the open
        // descriptor, and a symbolic link planted at one of their names is refused rather than followed.
        // Nothing is changed before the file is known to be an SQLite database or a new one made here, and
        // a start that fails removes what it made. SQLite gives the -wal and -shm files the database's mode.
        const auto resolved = WithRealFolder(given);
        if (!resolved) return resolved.error();
        const std::string& path = *resolved;
        bool made = false;
        if (engine::Status checked = CheckFile(path, true, made); !checked) return checked;
        for (const std::string& file : {path + "-wal", path + "-shm"}) {
            bool ignored = false;
            if (engine::Status checked = CheckFile(file, false, ignored); !checked) return checked;
        }
        engine::Status opened = OpenChecked(path);
        if (!opened && made) {
            statements_.clear();
            if (db_) sqlite3_close(db_);
            db_ = nullptr;
            for (const std::string& file : {path, path + "-wal", path + "-shm"})
                ::unlink(file.c_str());
        }
        return opened;
    }

    engine::Status OpenChecked(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK) {
            return engine::Fail("cannot open database " + path + ": " +
                                (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        }
        sqlite3_busy_timeout(db_, 2000);

        std::string mode;
        {
            Statement wal = Prepare("PRAGMA journal_mode=WAL");
            if (wal.Step()) mode = wal.Text(0);
        }
        if (mode != "wal") {
            return engine::Fail("database " + path + " cannot use WAL mode");
        }
        // FULL: a write the server has acknowledged is on the disk, and survives a power cut (NORMAL would
        // keep the database whole but could lose the last acknowledged transactions).
        if (!Execute("PRAGMA synchronous=FULL") || !Execute("PRAGMA foreign_keys=ON")) {
            return engine::Fail(std::string("cannot prepare database ") + path + ": " + sqlite3_errmsg(db_));
        }
        if (engine::Status migrated = Migrate(STEPS, static_cast<int>(std::size(STEPS))); !migrated) {
            return engine::Fail("cannot prepare database " + path + ": " + migrated.error().message + ": " +
                                sqlite3_errmsg(db_));
        }
        return {};
    }

    engine::Status OpenReader(const std::string& given) override {
        const auto resolved = WithRealFolder(given);
        if (!resolved) return resolved.error();
        const std::string& path = *resolved;
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) !=
            SQLITE_OK) {
            return engine::Fail("cannot open database " + path +
                                " for reading: " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        }
        sqlite3_busy_timeout(db_, 2000);
        return {};
    }

    Statement Prepare(const char* sql) override {
        // Keyed by the literal's address: every caller passes a string literal, so this is stable and cheap.
        const auto it = statements_.find(sql);
        if (it != statements_.end()) return Statement(this, it->second.get());
        sqlite3_stmt* stmt = nullptr;
        // One that does not prepare fails its steps, which the connection reports with the engine's words.
        if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return Statement(this, nullptr);
        auto& cursor = statements_[sql] = std::make_unique<SqliteCursor>(stmt);
        return Statement(this, cursor.get());
    }

    bool Execute(const char* sql) override {
        return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    std::string LastError() const override { return db_ ? sqlite3_errmsg(db_) : "the database is not open"; }

    // Kept prepared: a transaction's own statements would otherwise be compiled again for every request.
    bool Control(const char* sql) override { return Prepare(sql).Run(); }

  protected:
    bool BeginWrite() override { return Control("BEGIN IMMEDIATE"); }
    bool BeginRead() override { return Control("BEGIN"); }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, std::unique_ptr<SqliteCursor>> statements_;
};

}  // namespace

std::unique_ptr<ServerDatabase> MakeSqliteDatabase() {
    return std::make_unique<SqliteDatabase>();
}

}  // namespace server
