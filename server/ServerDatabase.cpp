#include "server/ServerDatabase.h"

#include <algorithm>
#include <cstdio>

#include "server/DatabaseEngines.h"

namespace server {

void StorageHealth::Failed(std::string_view why) {
    failures_.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        if (down_) return;
        down_ = true;
        since_ = std::chrono::steady_clock::now();
    }
    // The engine's words may run over several lines; the log keeps one line per event.
    std::string words;
    for (const char c : why) {
        if (c == '\n' || c == '\r' || c == '\t') {
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += c;
        }
    }
    while (!words.empty() && words.back() == ' ')
        words.pop_back();
    if (words.empty()) words = "the database gave no reason";
    if (log_) log_("storage failed, answering 503 until it works again: " + words);
}

void StorageHealth::Worked() {
    double seconds = 0;
    {
        std::lock_guard lock(mutex_);
        if (!down_) return;
        down_ = false;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since_).count();
    }
    char line[96];
    std::snprintf(line, sizeof line, "storage works again after %.1f s", seconds);
    if (log_) log_(line);
}

bool StorageHealth::down() const {
    std::lock_guard lock(mutex_);
    return down_;
}

ServerDatabase::Statement::~Statement() {
    if (cursor_) cursor_->Reset();
}

void ServerDatabase::Statement::Fail() {
    if (ok_ && db_) db_->StatementFailed();
    ok_ = false;
}

ServerDatabase::Statement& ServerDatabase::Statement::Bind(int index, std::int64_t value) {
    if (!cursor_ || !cursor_->BindInt64(index, value)) Fail();
    return *this;
}

ServerDatabase::Statement& ServerDatabase::Statement::Bind(int index, std::string_view text) {
    if (!cursor_ || !cursor_->BindText(index, text)) Fail();
    return *this;
}

ServerDatabase::Statement& ServerDatabase::Statement::BindBlob(int index, std::string_view bytes) {
    if (!cursor_ || !cursor_->BindBlob(index, bytes)) Fail();
    return *this;
}

bool ServerDatabase::Statement::Step() {
    if (!cursor_ || !ok_) {
        Fail();
        return false;
    }
    const int rc = cursor_->Step();
    if (rc > 0) return true;
    if (rc < 0) Fail();
    return false;
}

bool ServerDatabase::Statement::Run() {
    while (Step()) {
    }
    return ok_;
}

std::int64_t ServerDatabase::Statement::Int64(int column) const {
    return cursor_ ? cursor_->Int64(column) : 0;
}

std::string ServerDatabase::Statement::Text(int column) const {
    return cursor_ ? cursor_->Text(column) : std::string();
}

ServerDatabase::Transaction::Transaction(ServerDatabase& db) : db_(db) {
    begun_ = db_.BeginWrite();
    db_.BeginUnit(begun_);
}

ServerDatabase::Transaction::~Transaction() {
    if (begun_ && !done_) db_.Control("ROLLBACK");
}

bool ServerDatabase::Transaction::Commit() {
    if (!begun_ || done_) return false;
    done_ = db_.Control("COMMIT");
    db_.EndUnit(done_);
    return done_;
}

ServerDatabase::Snapshot::Snapshot(ServerDatabase& db) : db_(db), begun_(db.BeginRead()) {
    db_.BeginUnit(begun_);
}

ServerDatabase::Snapshot::~Snapshot() {
    if (begun_) db_.EndUnit(db_.Control("COMMIT"));
}

void ServerDatabase::BeginUnit(bool begun) {
    unitFailed_ = false;
    if (!begun) StatementFailed();
}

void ServerDatabase::EndUnit(bool ended) {
    if (!ended) StatementFailed();
    if (!unitFailed_ && health_) health_->Worked();
}

void ServerDatabase::StatementFailed() {
    if (unitFailed_) return;
    unitFailed_ = true;
    if (health_) health_->Failed(LastError());
}

bool ServerDatabase::IsPostgresUri(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<ServerDatabase> ServerDatabase::For(std::string_view location) {
    return IsPostgresUri(location) ? MakePostgresDatabase() : MakeSqliteDatabase();
}

std::string ServerDatabase::Printable(std::string_view location) {
    std::string shown(location);
    if (!IsPostgresUri(location)) return shown;
    // postgresql://user:password@host/db?password=…: the passwords go, the rest tells where the data is.
    const std::size_t scheme = shown.find("://") + 3;
    const std::size_t at = shown.find('@', scheme);
    const std::size_t colon = shown.find(':', scheme);
    if (at != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
    for (std::size_t key = shown.find("password="); key != std::string::npos;
         key = shown.find("password=", key + 1)) {
        const std::size_t value = key + 9;
        const std::size_t end = std::min(shown.find('&', value), shown.size());
        shown.replace(value, end - value, "***");
    }
    return shown;
}

engine::Status ServerDatabase::Migrate(const char* const* steps, int count) {
    // One server at a time brings the schema up (the write transaction excludes the others), and each
    // step is recorded with the step itself, so a failed step leaves the database at the one before.
    const int last = lastStep_ >= 0 && lastStep_ < count ? lastStep_ : count;
    for (int version = 1; version <= last; ++version) {
        Transaction tx(*this);
        if (!tx.begun() ||
            !Execute("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)")) {
            return engine::Fail("cannot read the schema version");
        }
        std::int64_t current = 0;
        {
            Statement row = Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
            if (!row.Step()) {
                return engine::Fail("cannot read the schema version");
            }
            current = row.Int64(0);
        }
        if (current > count) {
            return engine::Fail("the database holds schema version " + std::to_string(current) +
                                ", newer than this server's " + std::to_string(count));
        }
        schemaVersion_ = static_cast<int>(current);
        if (current >= version) continue;
        if (!Execute(steps[version - 1]) ||
            !Prepare("INSERT INTO schema_migrations (version) VALUES (?)").Bind(1, version).Run() ||
            !tx.Commit()) {
            return engine::Fail("schema step " + std::to_string(version) + " failed");
        }
        schemaVersion_ = version;
    }
    return {};
}

}  // namespace server
