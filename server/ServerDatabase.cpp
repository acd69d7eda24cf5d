#include "server/ServerDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace server {

namespace {

constexpr const char* SCHEMA = R"sql(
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
)sql";

void SetError(std::string* out, std::string text) {
    if (out) *out = std::move(text);
}

}  // namespace

ServerDatabase::Statement::~Statement() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

ServerDatabase::Statement& ServerDatabase::Statement::Bind(int index, std::int64_t value) {
    if (!stmt_ || sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) ok_ = false;
    return *this;
}

ServerDatabase::Statement& ServerDatabase::Statement::Bind(int index, std::string_view text) {
    if (!stmt_ || sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT) != SQLITE_OK) {
        ok_ = false;
    }
    return *this;
}

ServerDatabase::Statement& ServerDatabase::Statement::BindBlob(int index, std::string_view bytes) {
    if (!stmt_ || sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                    SQLITE_TRANSIENT) != SQLITE_OK) {
        ok_ = false;
    }
    return *this;
}

bool ServerDatabase::Statement::Step() {
    if (!stmt_ || !ok_) {
        ok_ = false;
        return false;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) ok_ = false;
    return false;
}

bool ServerDatabase::Statement::Run() {
    while (Step()) {
    }
    return ok_;
}

std::int64_t ServerDatabase::Statement::Int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string ServerDatabase::Statement::Text(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

ServerDatabase::Transaction::Transaction(ServerDatabase& db) : db_(db) {
    begun_ = db_.Execute("BEGIN IMMEDIATE");
}

ServerDatabase::Transaction::~Transaction() {
    if (begun_ && !done_) db_.Execute("ROLLBACK");
}

bool ServerDatabase::Transaction::Commit() {
    if (!begun_ || done_) return false;
    done_ = db_.Execute("COMMIT");
    return done_;
}

ServerDatabase::~ServerDatabase() {
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    if (db_) sqlite3_close(db_);
}

bool ServerDatabase::Open(const std::string& path, std::string* error) {
    // The database holds every player's tokens: its files are private, tightened on the open descriptor, and
    // a symbolic link planted at one of their names is refused rather than followed. SQLite gives the -wal
    // and -shm files it creates the database's mode.
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
        const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (file == path ? O_CREAT : 0);
        const int fd = ::open(file.c_str(), flags, 0600);
        if (fd < 0) {
            if (errno == ENOENT && file != path) continue;
            SetError(error, errno == ELOOP
                                ? file + " is a symbolic link; the database files must be plain files"
                                : "cannot open database file " + file + ": " + std::strerror(errno));
            return false;
        }
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const bool private_ = regular && ::fchmod(fd, 0600) == 0;
        ::close(fd);
        if (!private_) {
            SetError(error, regular ? "cannot make " + file + " private" : file + " is not a regular file");
            return false;
        }
    }

    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        SetError(error,
                 "cannot open database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);

    std::string mode;
    {
        Statement wal = Prepare("PRAGMA journal_mode=WAL");
        if (wal.Step()) mode = wal.Text(0);
    }
    if (mode != "wal") {
        SetError(error, "database " + path + " cannot use WAL mode");
        return false;
    }
    // FULL: a write the server has acknowledged is on the disk, and survives a power cut (NORMAL would keep
    // the database whole but could lose the last acknowledged transactions).
    if (!Execute("PRAGMA synchronous=FULL") || !Execute("PRAGMA foreign_keys=ON") || !Execute(SCHEMA)) {
        SetError(error, std::string("cannot prepare database ") + path + ": " + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

bool ServerDatabase::OpenReader(const std::string& path, std::string* error) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        SetError(error, "cannot open database " + path +
                            " for reading: " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

ServerDatabase::Statement ServerDatabase::Prepare(const char* sql) {
    // Keyed by the literal's address: every caller passes a string literal, so this is stable and cheap.
    const auto it = statements_.find(sql);
    if (it != statements_.end()) return Statement(it->second);
    sqlite3_stmt* stmt = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "database statement failed to prepare: %s\n",
                     db_ ? sqlite3_errmsg(db_) : "closed");
        return Statement(nullptr);
    }
    statements_.emplace(sql, stmt);
    return Statement(stmt);
}

bool ServerDatabase::Execute(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t ServerDatabase::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

}  // namespace server
