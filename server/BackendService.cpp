#include "server/BackendService.h"

#include <algorithm>
#include <charconv>

#include <ctime>
#include <filesystem>
#include <semaphore>

#include "game/profile/records/RecordJson.h"
#include "server/PhoneNumber.h"
#include "server/ServerCrypto.h"

namespace server {

namespace {

// Besides being the platform login accepts, this text is half of the key looked up in
// user_identities. With a different value, a returning phone would not match its row and would get
// a new account.
constexpr std::string_view MOBILE_PLATFORM = "mobile";
// The trailing space counts: Authenticate and RefreshToken cut off exactly this many characters to
// reach the token.
constexpr std::string_view BEARER_PREFIX = "Bearer ";
constexpr std::size_t SALT_BYTES = 16;

constexpr std::string_view WRONG_PIN = "The PIN is wrong or has expired";
constexpr std::string_view TOO_MANY_TRIES = "Too many wrong PINs; ask for a new one";
constexpr std::string_view TOO_MANY_SENDS = "Too many PINs sent to this phone; try again in a few minutes";
constexpr std::string_view INVALID_PHONE = "Invalid phone number";
constexpr std::string_view INTERNAL_ERROR = "Internal server error";
constexpr std::string_view STORAGE_DOWN = "The server's storage is unavailable; try again shortly";

// Beside an SQLite file; for a database elsewhere, in the working folder unless the config names a file.
std::string OutboxPathFor(const ServerConfig& config) {
    if (!config.outboxPath.empty()) return config.outboxPath;
    if (ServerDatabase::IsPostgresUri(config.dbPath)) return "sms-outbox.txt";
    // "data/game.db" gives "data/sms-outbox.txt". A bare "game.db" has an empty parent path, so
    // the result is "sms-outbox.txt" in the working folder.
    return (std::filesystem::path(config.dbPath).parent_path() / "sms-outbox.txt").string();
}

// Takes seconds since the Unix epoch: 0 becomes "1970-01-01T00:00:00+00:00". The offset can be
// fixed text because gmtime_r breaks the time down in UTC, and it fills the local tm rather than
// one shared between threads.
std::string IsoUtc(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &tm);
    return text;
}

// Turns a body into a record, or into the 400 answer that says why not.
template <typename Record>
engine::Result<Record, ApiResult> ReadBody(std::string_view body) {
    // No required keys are passed, so a body of "{}" is read successfully with every field at its
    // default. Callers must reject unusable defaults themselves, as the login calls do with an
    // empty platform.
    auto record = game::ParseRecord<Record>(body);
    if (record) return std::move(*record);
    // The parser's own text for broken JSON quotes the body; the client only needs to know it was broken.
    using Kind = game::RecordError::Kind;
    const game::RecordError& why = record.error();
    return why.kind == Kind::NotJson ? BackendService::Error(400, "Request body is not valid JSON")
           : why.kind == Kind::NotAnObject
               ? BackendService::Error(400, "Request body must be a JSON object")
               : BackendService::Error(400, "Invalid request body: " + why.message);
}

// The platforms the version endpoint serves.
constexpr std::string_view PLATFORMS[] = {"android", "ios"};
// The ranges the game itself holds a profile to.
constexpr std::int32_t MAX_STAGE = game::UserModel::MAX_STAGE;
constexpr std::int64_t MAX_GOLD = game::UserModel::MAX_GOLD;

bool IsDigits(std::string_view text) {
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "yyyy-MM-ddTHH:mm:ss", an optional fraction, then "Z" or an offset "+hh:mm" / "-hh:mm".
bool IsTimeWithOffset(std::string_view t) {
    // Nineteen characters of date and time plus at least one for the zone make 20. The size test
    // must stay first, since it keeps the fixed indexes and substr calls below within the text.
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
        return false;
    if (!IsDigits(t.substr(0, 4)) || !IsDigits(t.substr(5, 2)) || !IsDigits(t.substr(8, 2)) ||
        !IsDigits(t.substr(11, 2)) || !IsDigits(t.substr(14, 2)) || !IsDigits(t.substr(17, 2)))
        return false;
    std::string_view rest = t.substr(19);
    if (rest.starts_with('.')) {
        // n starts just past the dot and stops at the first non-digit. For ".123+02:00" it ends at
        // 4 and leaves "+02:00"; a dot with no digit after it leaves n at 1 and is refused.
        std::size_t n = 1;
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9')
            ++n;
        if (n == 1) return false;
        rest.remove_prefix(n);
    }
    if (rest == "Z") return true;
    // The size test comes first because nothing may be left after the seconds or fraction, and
    // rest[0] needs a character to read.
    return rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && IsDigits(rest.substr(1, 2)) &&
           rest[3] == ':' && IsDigits(rest.substr(4, 2));
}

// The field of an uploaded profile that no profile can hold, or empty. A save id and a time may be absent.
std::string ImpossibleField(const game::UserModel& user) {
    if (user.gold < 0 || user.gold > MAX_GOLD) return "gold";
    if (user.unlocked_stage < 0 || user.unlocked_stage > MAX_STAGE) return "unlocked_stage";
    if (user.unlocked_extreme_stage < 0 || user.unlocked_extreme_stage > MAX_STAGE)
        return "unlocked_extreme_stage";
    if (!user.updated_at.empty() && !IsTimeWithOffset(user.updated_at)) return "updated_at";
    const bool saveIdShape =
        user.save_id.size() <= 64 && std::all_of(user.save_id.begin(), user.save_id.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                   c == '_';
        });
    if (!saveIdShape) return "save_id";
    std::vector<game::StageBestModel> seen;
    for (const game::StageBestModel& best : user.stage_bests) {
        if (best.mode < 0 || best.mode > 1 || best.stage < 0 || best.stage > MAX_STAGE || best.score < 0 ||
            best.score > MAX_GOLD || !game::KeepBest(seen, best))
            return "stage_bests";
    }
    if (!user.gift_day.empty() &&
        (user.gift_day.size() != 10 || user.gift_day[4] != '-' || user.gift_day[7] != '-' ||
         !IsDigits(user.gift_day.substr(0, 4)) || !IsDigits(user.gift_day.substr(5, 2)) ||
         !IsDigits(user.gift_day.substr(8, 2))))
        return "gift_day";
    if (user.gift_streak < 0 || user.gift_streak > 365) return "gift_streak";
    return {};
}

// A profile's best scores as its row keeps them: "mode:stage:score", joined by commas.
std::string WriteBests(const std::vector<game::StageBestModel>& bests) {
    std::string text;
    for (const auto& best : bests) {
        if (!text.empty()) text += ',';
        text +=
            std::to_string(best.mode) + ':' + std::to_string(best.stage) + ':' + std::to_string(best.score);
    }
    return text;
}

bool ReadBests(std::string_view text, std::vector<game::StageBestModel>& out) {
    out.clear();
    while (!text.empty()) {
        const std::size_t comma = std::min(text.find(','), text.size());
        std::string_view item = text.substr(0, comma);
        game::StageBestModel best;
        const auto number = [&item](auto& value, bool last) {
            const std::size_t end = last ? item.size() : item.find(':');
            if (end == std::string_view::npos ||
                std::from_chars(item.data(), item.data() + end, value).ec != std::errc{})
                return false;
            item.remove_prefix(std::min(end + 1, item.size()));
            return true;
        };
        if (!number(best.mode, false) || !number(best.stage, false) || !number(best.score, true))
            return false;
        out.push_back(best);
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return true;
}

// A profile's items as its row keeps them: "equip_id:0" or "equip_id:1", in order, joined by commas.
std::string WriteEquips(const std::vector<game::UserEquipModel>& equips) {
    // Item 7 worn and item 12 not worn give "7:1,12:0"; no items give an empty text. ReadEquips
    // parses this form, so the two must change together, and rows already stored must stay
    // readable.
    std::string text;
    for (const auto& equip : equips) {
        if (!text.empty()) text += ',';
        text += std::to_string(equip.equip_id);
        text += equip.is_equipped ? ":1" : ":0";
    }
    return text;
}

// Reverses WriteEquips. An empty text is a valid empty list. On false, `out` may already hold the
// items before the bad one, so the caller must not use it.
bool ReadEquips(std::string_view text, std::vector<game::UserEquipModel>& out) {
    out.clear();
    while (!text.empty()) {
        // min turns "no comma" into the end of the text, so the last item needs no special case.
        // With "7:1,12:0", comma is 3 and four characters are dropped; then "12:0" gives comma 4,
        // and the min further down drops 4 rather than 5.
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view item = text.substr(0, comma);
        const std::size_t colon = item.find(':');
        game::UserEquipModel equip;
        // The missing colon must be tested first, because colon then marks the end of the range
        // from_chars reads. A number too large for 64 bits also fails here.
        if (colon == std::string_view::npos ||
            std::from_chars(item.data(), item.data() + colon, equip.equip_id).ec != std::errc{} ||
            (item.substr(colon + 1) != "0" && item.substr(colon + 1) != "1"))
            return false;
        equip.is_equipped = item.substr(colon + 1) == "1";
        out.push_back(equip);
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return true;
}

}  // namespace

BackendService::BackendService(const ServerConfig& config, StorageHealth::Log log)
    : clock_(config.clock),
      health_(std::move(log)),
      minVersion_(config.minVersion),
      dbPath_(config.dbPath),
      db_(ServerDatabase::For(config.dbPath)),
      outbox_(OutboxPathFor(config)),
      writer_([this] { WriteLoop(); }) {}

BackendService::~BackendService() {
    // The writer thread uses this object's members, so it has to finish before they are destroyed.
    StopWriting();
}

void BackendService::StopWriting() {
    {
        // The flag is set under the mutex the writer waits with. Otherwise the writer could test
        // its condition, miss the change and sleep through the notification.
        std::lock_guard queue(queueMutex_);
        stopping_ = true;
    }
    queueFilled_.notify_one();
    // The joinable test lets the destructor call this again after an earlier explicit stop.
    if (writer_.joinable()) writer_.join();
}

engine::Status BackendService::Open() {
    if (engine::Status outbox = outbox_.Check(); !outbox) return outbox;
    std::lock_guard lock(mutex_);
    engine::Status opened = db_->Open(dbPath_);
    if (opened) db_->ReportTo(&health_);
    return opened;
}

BackendService::ReaderLease::ReaderLease(BackendService& service) : service_(service) {
    {
        std::lock_guard lock(service.readersMutex_);
        if (!service.idleReaders_.empty()) {
            reader_ = std::move(service.idleReaders_.back());
            service.idleReaders_.pop_back();
        }
    }
    if (!reader_) {
        auto fresh = ServerDatabase::For(service.dbPath_);
        // One that cannot open leaves the read to the writer's connection.
        if (fresh->OpenReader(service.dbPath_)) {
            fresh->ReportTo(&service.health_);
            reader_ = std::move(fresh);
        }
    }
    if (!reader_) writerLock_ = std::unique_lock(service.mutex_);
}

BackendService::ReaderLease::~ReaderLease() {
    // No reader means the writer's connection was lent, and there is nothing to put back.
    // Otherwise the open connection is kept for the next lease, so the pool can grow to the
    // largest number of leases held at once.
    if (!reader_) return;
    std::lock_guard lock(service_.readersMutex_);
    service_.idleReaders_.push_back(std::move(reader_));
}

ApiResult BackendService::Error(int status, std::string_view message) {
    game::NetworkError error;
    // The status is repeated in the body, so the HTTP status and err_code agree.
    error.err_code = status;
    error.message = std::string(message);
    return {status, game::ToJson(error)};
}

ApiResult BackendService::Unauthorized() {
    return Error(401, "user_unauthorized");
}

ApiResult BackendService::StorageFailure() {
    return Error(503, STORAGE_DOWN);
}

std::int64_t BackendService::Now() const {
    // Without a configured clock the system clock is used. Expiry times are stored in the database
    // as these whole seconds, so a replacement clock must count from the same epoch.
    const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

ApiResult BackendService::Ready() {
    // A write transaction, rolled back: ready means the server can write, not only read (SQLite reads on
    // while another program holds the write lock).
    std::lock_guard lock(mutex_);
    ServerDatabase::Transaction tx(*db_);
    if (!tx.begun()) return StorageFailure();
    auto version = db_->Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (!version.Step()) return StorageFailure();
    // Another server may have brought the schema past this one's: this one cannot serve it.
    if (version.Int64(0) != db_->schemaVersion())
        return Error(503, "The database's schema is not this server's");
    return {200, R"({"status":"ready"})"};
}

ApiResult BackendService::GetVersion(std::string_view platform) const {
    if (std::find(std::begin(PLATFORMS), std::end(PLATFORMS), platform) == std::end(PLATFORMS))
        return Error(404, "Unknown platform");
    game::VersionResponse response;
    response.version = minVersion_;
    // The game goes by this clock for what a day gives a linked player, whatever the device's says.
    const std::time_t now = static_cast<std::time_t>(Now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    response.server_time = text;
    return {200, game::ToJson(response)};
}

ApiResult BackendService::StartLogin(std::string_view body) {
    const auto params = ReadBody<game::LoginParams>(body);
    if (!params) return params.error();
    if (params->platform != MOBILE_PLATFORM) return Error(400, "Unsupported platform");
    // The normalised text is the key in pins, pin_sends and user_identities. Auth normalises in
    // the same way, which is how it finds the PIN stored here.
    const auto phone = PhoneNumber::Normalize(params->platform_user_id);
    if (!phone) return Error(400, INVALID_PHONE);
    return IssuePin(*phone);
}

ApiResult BackendService::SendPin(std::string_view body) {
    const auto params = ReadBody<game::SendPhonePinParams>(body);
    if (!params) return params.error();
    const auto phone = PhoneNumber::Normalize(params->phone);
    if (!phone) return Error(400, INVALID_PHONE);
    // Both entry points end in IssuePin, so their sends count towards the same limit for a phone.
    return IssuePin(*phone);
}

ApiResult BackendService::IssuePin(std::string_view phone) {
    // Nothing here looks at accounts: a registered and an unregistered phone take the same path and get the
    // same answer, so the endpoint cannot be used to learn who plays.
    const std::int64_t now = Now();
    const auto pin = ServerCrypto::RandomPin();
    const auto salt = ServerCrypto::RandomBytes(SALT_BYTES);
    if (!pin || !salt) return Error(500, INTERNAL_ERROR);
    const auto hash = ServerCrypto::SaltedSha256(*salt, *pin);

    std::lock_guard lock(mutex_);
    ServerDatabase::Transaction tx(*db_);
    if (!tx.begun()) return StorageFailure();
    if (!db_->Prepare("DELETE FROM pin_sends WHERE sent_at <= ?")
             .Bind(1, now - PIN_SEND_WINDOW.count())
             .Run()) {
        return StorageFailure();
    }
    std::int64_t recentSends = 0;
    {
        auto count = db_->Prepare("SELECT COUNT(*) FROM pin_sends WHERE phone = ?");
        count.Bind(1, phone);
        if (!count.Step()) return StorageFailure();
        recentSends = count.Int64(0);
    }
    if (recentSends >= PIN_MAX_SENDS) return Error(429, TOO_MANY_SENDS);

    const bool stored =
        db_->Prepare("INSERT INTO pin_sends (phone, sent_at) VALUES (?, ?)")
            .Bind(1, phone)
            .Bind(2, now)
            .Run() &&
        db_->Prepare(
               "INSERT INTO pins (phone, salt, pin_hash, expires_at, wrong_tries) "
               "VALUES (?, ?, ?, ?, 0) ON CONFLICT (phone) DO UPDATE SET salt = excluded.salt, "
               "pin_hash = excluded.pin_hash, expires_at = excluded.expires_at, wrong_tries = 0")
            .Bind(1, phone)
            .BindBlob(2, *salt)
            .BindBlob(3, ServerCrypto::AsText(hash))
            .Bind(4, now + PIN_LIFETIME.count())
            .Run();
    // The message goes out before the commit: a PIN that was stored but never delivered would still use up
    // one of the phone's sends.
    if (!stored) return StorageFailure();
    if (!outbox_.Send(phone, *pin, IsoUtc(now))) return Error(500, INTERNAL_ERROR);
    if (!tx.Commit()) return StorageFailure();

    game::LoginResponse response;
    response.status = 200;
    return {200, game::ToJson(response)};
}

ApiResult BackendService::Auth(std::string_view body) {
    const auto params = ReadBody<game::LoginParams>(body);
    if (!params) return params.error();
    if (params->platform != MOBILE_PLATFORM) return Error(400, "Unsupported platform");
    const std::optional<std::string> normalized = PhoneNumber::Normalize(params->platform_user_id);
    if (!normalized) return Error(400, INVALID_PHONE);
    const std::string& phone = *normalized;

    const std::int64_t now = Now();
    std::lock_guard lock(mutex_);
    ServerDatabase::Transaction tx(*db_);
    if (!tx.begun()) return StorageFailure();

    std::string salt, storedHash;
    std::int64_t expiresAt = 0, wrongTries = 0;
    {
        auto row = db_->Prepare("SELECT salt, pin_hash, expires_at, wrong_tries FROM pins WHERE phone = ?");
        row.Bind(1, phone);
        if (!row.Step()) return row.ok() ? Error(400, WRONG_PIN) : StorageFailure();
        salt = row.Text(0);
        storedHash = row.Text(1);
        expiresAt = row.Int64(2);
        wrongTries = row.Int64(3);
    }
    if (now >= expiresAt) {
        db_->Prepare("DELETE FROM pins WHERE phone = ?").Bind(1, phone).Run();
        tx.Commit();
        return Error(400, WRONG_PIN);
    }
    if (wrongTries >= PIN_MAX_WRONG_TRIES) return Error(429, TOO_MANY_TRIES);

    const auto hash = ServerCrypto::SaltedSha256(salt, params->pin);
    if (!ServerCrypto::ConstantTimeEquals(ServerCrypto::AsText(hash), storedHash)) {
        const bool counted = db_->Prepare("UPDATE pins SET wrong_tries = wrong_tries + 1 WHERE phone = ?")
                                 .Bind(1, phone)
                                 .Run() &&
                             tx.Commit();
        if (!counted) return StorageFailure();
        return Error(400, WRONG_PIN);
    }

    // A PIN opens one session only.
    if (!db_->Prepare("DELETE FROM pins WHERE phone = ?").Bind(1, phone).Run()) return StorageFailure();

    std::optional<std::int64_t> userId;
    {
        auto identity =
            db_->Prepare("SELECT user_id FROM user_identities WHERE platform = ? AND platform_user_id = ?");
        identity.Bind(1, MOBILE_PLATFORM).Bind(2, phone);
        if (identity.Step())
            userId = identity.Int64(0);
        else if (!identity.ok())
            return StorageFailure();
    }
    if (!userId) {
        {
            auto created = db_->Prepare("INSERT INTO users DEFAULT VALUES RETURNING id");
            if (!created.Step()) return StorageFailure();
            userId = created.Int64(0);
        }
        const bool created =
            db_->Prepare("UPDATE users SET name = ? WHERE id = ?")
                .Bind(1, "Player " + std::to_string(*userId))
                .Bind(2, *userId)
                .Run() &&
            db_->Prepare("INSERT INTO user_identities (user_id, platform, platform_user_id) VALUES (?, ?, ?)")
                .Bind(1, *userId)
                .Bind(2, MOBILE_PLATFORM)
                .Bind(3, phone)
                .Run();
        if (!created) return StorageFailure();
    }

    ApiResult token = IssueToken(*userId, now).answer;
    if (token.status != 200) return token;
    if (!tx.Commit()) return StorageFailure();
    return token;
}

BackendService::Issued BackendService::IssueToken(std::int64_t userId, std::int64_t now) {
    const auto bytes = ServerCrypto::RandomBytes(TOKEN_BYTES);
    if (!bytes) return {Error(500, INTERNAL_ERROR), {}};
    game::TokenModel model;
    model.code = 200;
    model.token = ServerCrypto::ToHex(*bytes);
    const std::int64_t expiresAt = now + TOKEN_LIFETIME.count();
    model.expire = IsoUtc(expiresAt);

    // Only the token's hash is kept: a copy of the database does not let anyone in.
    const bool stored = db_->Prepare("DELETE FROM tokens WHERE expires_at <= ?").Bind(1, now).Run() &&
                        db_->Prepare("INSERT INTO tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)")
                            .BindBlob(1, ServerCrypto::AsText(ServerCrypto::Sha256(model.token)))
                            .Bind(2, userId)
                            .Bind(3, expiresAt)
                            .Run();
    if (!stored) return {StorageFailure(), {}};
    return {{200, game::ToJson(model)}, *bytes};
}

engine::Result<std::int64_t, ApiResult> BackendService::Authenticate(ServerDatabase& db,
                                                                     std::string_view authorization,
                                                                     std::int64_t now) {
    if (!authorization.starts_with(BEARER_PREFIX)) return Unauthorized();
    const std::string_view token = authorization.substr(BEARER_PREFIX.size());
    if (token.size() != TOKEN_BYTES * 2) return Unauthorized();

    // A rotated token opens nothing: it is kept for its grace only, to be refreshed once more.
    auto row =
        db.Prepare("SELECT user_id, expires_at FROM tokens WHERE token_hash = ? AND successor IS NULL");
    row.BindBlob(1, ServerCrypto::AsText(ServerCrypto::Sha256(token)));
    if (!row.Step()) return row.ok() ? Unauthorized() : StorageFailure();
    if (now >= row.Int64(1)) return Unauthorized();
    return row.Int64(0);
}

namespace {

// What a rotated token keeps of its successor: the successor's bytes masked with a hash of the rotated token
// itself. Only a client holding the rotated token can have its successor back; a copy of the database still
// lets no one in.
std::string SealSuccessor(std::string_view rotated, std::string_view successor) {
    const auto mask = ServerCrypto::Sha256("successor of " + std::string(rotated));
    std::string sealed(successor);
    for (std::size_t i = 0; i < sealed.size(); ++i)
        sealed[i] = static_cast<char>(sealed[i] ^ static_cast<char>(mask[i % mask.size()]));
    return sealed;
}

}  // namespace

ApiResult BackendService::RefreshToken(std::string_view authorization) {
    const std::int64_t now = Now();
    if (!authorization.starts_with(BEARER_PREFIX)) return Unauthorized();
    const std::string_view presented = authorization.substr(BEARER_PREFIX.size());
    if (presented.size() != TOKEN_BYTES * 2) return Unauthorized();
    const std::string presentedHash(ServerCrypto::AsText(ServerCrypto::Sha256(presented)));

    std::lock_guard lock(mutex_);
    ServerDatabase::Transaction tx(*db_);
    if (!tx.begun()) return StorageFailure();
    std::int64_t userId = 0, expiresAt = 0;
    std::string sealed;
    {
        auto row = db_->Prepare("SELECT user_id, expires_at, successor FROM tokens WHERE token_hash = ?");
        row.BindBlob(1, presentedHash);
        if (!row.Step()) return row.ok() ? Unauthorized() : StorageFailure();
        userId = row.Int64(0);
        expiresAt = row.Int64(1);
        sealed = row.Text(2);
    }
    if (now >= expiresAt) return Unauthorized();

    if (!sealed.empty()) {
        // Refreshed once already, within the grace: two devices or tabs that raced both end up holding the
        // one successor. That answer is given once; the rotated token is gone after it.
        const std::string successor = ServerCrypto::ToHex(SealSuccessor(presented, sealed));
        std::int64_t successorExpires = 0;
        {
            auto live = db_->Prepare(
                "SELECT expires_at FROM tokens WHERE token_hash = ? AND user_id = ? AND successor IS NULL");
            live.BindBlob(1, ServerCrypto::AsText(ServerCrypto::Sha256(successor))).Bind(2, userId);
            if (!live.Step()) {
                if (!live.ok()) return StorageFailure();
                successorExpires = -1;  // rotated on or revoked meanwhile
            } else {
                successorExpires = live.Int64(0);
            }
        }
        if (!db_->Prepare("DELETE FROM tokens WHERE token_hash = ?").BindBlob(1, presentedHash).Run())
            return StorageFailure();
        if (!tx.Commit()) return StorageFailure();
        if (successorExpires <= now) return Unauthorized();
        game::TokenModel model;
        model.code = 200;
        model.token = successor;
        model.expire = IsoUtc(successorExpires);
        return {200, game::ToJson(model)};
    }

    Issued issued = IssueToken(userId, now);
    if (issued.answer.status != 200) return issued.answer;
    if (!db_->Prepare("UPDATE tokens SET successor = ?, expires_at = ? WHERE token_hash = ?")
             .BindBlob(1, SealSuccessor(presented, issued.bytes))
             .Bind(2, std::min(expiresAt, now + REFRESH_GRACE.count()))
             .BindBlob(3, presentedHash)
             .Run())
        return StorageFailure();
    if (!tx.Commit()) return StorageFailure();
    return issued.answer;
}

ApiResult BackendService::DeleteMe(std::string_view authorization) {
    const std::int64_t now = Now();
    std::lock_guard lock(mutex_);
    ServerDatabase::Transaction tx(*db_);
    if (!tx.begun()) return StorageFailure();
    const auto userId = Authenticate(*db_, authorization, now);
    if (!userId) return userId.error();
    // The phones' pending PINs go too; their send counts expire on their own within the send window.
    std::vector<std::string> phones;
    {
        auto identities = db_->Prepare("SELECT platform_user_id FROM user_identities WHERE user_id = ?");
        identities.Bind(1, *userId);
        while (identities.Step())
            phones.push_back(identities.Text(0));
        if (!identities.ok()) return StorageFailure();
    }
    for (const std::string& phone : phones)
        if (!db_->Prepare("DELETE FROM pins WHERE phone = ?").Bind(1, phone).Run()) return StorageFailure();
    const bool deleted =
        db_->Prepare("DELETE FROM tokens WHERE user_id = ?").Bind(1, *userId).Run() &&
        db_->Prepare("DELETE FROM user_identities WHERE user_id = ?").Bind(1, *userId).Run() &&
        db_->Prepare("DELETE FROM users WHERE id = ?").Bind(1, *userId).Run();
    if (!deleted || !tx.Commit()) return StorageFailure();
    return {204, {}};
}

engine::Result<game::UserModel, ApiResult> BackendService::ProfileOf(ServerDatabase& db,
                                                                     std::string_view authorization,
                                                                     std::int64_t now) {
    if (!authorization.starts_with(BEARER_PREFIX)) return Unauthorized();
    const std::string_view token = authorization.substr(BEARER_PREFIX.size());
    if (token.size() != TOKEN_BYTES * 2) return Unauthorized();
    // The token, the profile and its identities in one statement: one snapshot, one round trip.
    ServerDatabase::Single single(db);
    auto rows = db.Prepare(
        "SELECT u.id, u.name, u.gold, u.unlocked_stage, u.unlocked_extreme_stage, u.save_id, u.updated_at, "
        "u.equips, i.id, i.platform_user_id, u.stage_bests, u.gift_day, u.gift_streak FROM tokens t "
        "JOIN users u ON u.id = t.user_id "
        "LEFT JOIN user_identities i ON i.user_id = u.id "
        "WHERE t.token_hash = ? AND t.successor IS NULL AND t.expires_at > ? ORDER BY i.id");
    rows.BindBlob(1, ServerCrypto::AsText(ServerCrypto::Sha256(token))).Bind(2, now);
    game::UserModel out;
    bool found = false;
    while (rows.Step()) {
        if (!found) {
            found = true;
            out.id = rows.Int64(0);
            out.name = rows.Text(1);
            out.gold = rows.Int64(2);
            out.unlocked_stage = static_cast<std::int32_t>(rows.Int64(3));
            out.unlocked_extreme_stage = static_cast<std::int32_t>(rows.Int64(4));
            out.save_id = rows.Text(5);
            out.updated_at = rows.Text(6);
            if (!ReadEquips(rows.Text(7), out.user_equips)) return Error(500, INTERNAL_ERROR);
            if (!ReadBests(rows.Text(10), out.stage_bests)) return Error(500, INTERNAL_ERROR);
            out.gift_day = rows.Text(11);
            out.gift_streak = static_cast<std::int32_t>(rows.Int64(12));
        }
        // No identity: the outer join's NULL id, read as 0 (identity ids start at 1).
        if (const std::int64_t identity = rows.Int64(8); identity != 0) {
            game::UserIdentityModel model;
            model.id = identity;
            model.masked_platform_user_id = PhoneNumber::Mask(rows.Text(9));
            out.user_identities.push_back(std::move(model));
        }
    }
    if (!rows.ok()) return StorageFailure();
    if (!found) return Unauthorized();
    return out;
}

ApiResult BackendService::GetMe(std::string_view authorization) {
    const std::int64_t now = Now();
    ReaderLease reader(*this);
    auto profile = ProfileOf(reader.db(), authorization, now);
    if (!profile) return profile.error();
    return {200, game::ToJson(*profile)};
}

ApiResult BackendService::PutMe(std::string_view authorization, std::string_view body) {
    // Turns the callback form into a blocking call. The lambda may refer to these locals because
    // the function waits until it has run, which requires the other PutMe to reply exactly once on
    // every path.
    std::binary_semaphore answered{0};
    Answer answer;
    PutMe(authorization, body, [&](Answer made) {
        answer = std::move(made);
        answered.release();
    });
    answered.acquire();
    // The JSON is built here, on the waiting thread, not on the writer's.
    return answer();
}

void BackendService::PutMe(std::string_view authorization, std::string_view body, Reply reply) {
    const auto now = Now();
    const auto answerNow = [&reply](ApiResult result) {
        reply([result = std::move(result)] { return result; });
    };
    // What the server owns of the profile (id, name, identities: set when the account is made, never changed
    // after) is read here, beside the writer, so the writer's own time is the update alone.
    struct Upload {
        std::string token;
        game::UserModel stored;
        game::UserModel incoming;
        std::string equips;
        std::string bests;
    };
    auto upload = std::make_shared<Upload>();
    {
        // The token is checked before the body so that a stranger learns nothing about what a body needs.
        ReaderLease reader(*this);
        auto stored = ProfileOf(reader.db(), authorization, now);
        if (!stored) return answerNow(stored.error());
        upload->stored = std::move(*stored);
    }
    auto incoming = ReadBody<game::UserModel>(body);
    if (!incoming) return answerNow(ApiResult(incoming.error()));
    // A profile the game could never have made is refused whole: nothing of it is written.
    if (const std::string field = ImpossibleField(*incoming); !field.empty())
        return answerNow(Error(400, "Invalid profile field: " + field));
    upload->incoming = std::move(*incoming);
    upload->equips = WriteEquips(upload->incoming.user_equips);
    // Best scores only grow and the later daily gift stands, so an upload from a build that knows neither
    // (or a copy behind the server's) takes nothing away.
    for (const game::StageBestModel& best : upload->stored.stage_bests)
        game::KeepBest(upload->incoming.stage_bests, best);
    upload->bests = WriteBests(upload->incoming.stage_bests);
    if (upload->incoming.gift_day < upload->stored.gift_day) {
        upload->incoming.gift_day = upload->stored.gift_day;
        upload->incoming.gift_streak = upload->stored.gift_streak;
    }
    upload->token = std::string(authorization.substr(BEARER_PREFIX.size()));

    Write(
        [upload, now](ServerDatabase& db) {
            // id, name and identities belong to the server; only the game's own fields are taken from the
            // body. The token is checked again in the same statement: a refresh or a deletion may have
            // revoked it meanwhile.
            const game::UserModel& in = upload->incoming;
            auto updated = db.Prepare(
                "UPDATE users SET gold = ?, unlocked_stage = ?, unlocked_extreme_stage = ?, save_id = ?, "
                "updated_at = ?, equips = ?, stage_bests = ?, gift_day = ?, gift_streak = ? WHERE id = ? AND "
                "EXISTS (SELECT 1 FROM tokens WHERE token_hash = ? AND user_id = ? AND successor IS NULL AND "
                "expires_at > ?) RETURNING id");
            updated.Bind(1, in.gold)
                .Bind(2, in.unlocked_stage)
                .Bind(3, in.unlocked_extreme_stage)
                .Bind(4, in.save_id)
                .Bind(5, in.updated_at)
                .Bind(6, upload->equips)
                .Bind(7, upload->bests)
                .Bind(8, in.gift_day)
                .Bind(9, static_cast<std::int64_t>(in.gift_streak))
                .Bind(10, upload->stored.id)
                .BindBlob(11, ServerCrypto::AsText(ServerCrypto::Sha256(upload->token)))
                .Bind(12, upload->stored.id)
                .Bind(13, now);
            const bool written = updated.Step();
            if (!updated.ok()) return StorageFailure();
            return written ? ApiResult{200, {}} : Unauthorized();
        },
        [upload, reply = std::move(reply)](ApiResult written) {
            if (written.status != 200) return reply([written = std::move(written)] { return written; });
            // The stored record is the server's fields and exactly the game fields just written; it is
            // written out by whoever sends the answer, off the writer's time.
            reply([upload] {
                game::UserModel& stored = upload->stored;
                game::UserModel& in = upload->incoming;
                stored.gold = in.gold;
                stored.unlocked_stage = in.unlocked_stage;
                stored.unlocked_extreme_stage = in.unlocked_extreme_stage;
                stored.save_id = std::move(in.save_id);
                stored.updated_at = std::move(in.updated_at);
                stored.user_equips = std::move(in.user_equips);
                stored.stage_bests = std::move(in.stage_bests);
                stored.gift_day = std::move(in.gift_day);
                stored.gift_streak = in.gift_streak;
                return ApiResult{200, game::ToJson(stored)};
            });
        });
}

void BackendService::Write(WriteWork work, WriteDone done) {
    {
        std::lock_guard queue(queueMutex_);
        // Tested under the same mutex StopWriting uses, so a write is either queued in time to be
        // drained or refused with 503; none is left unanswered.
        if (!stopping_) {
            queue_.push_back(
                std::make_unique<PendingWrite>(PendingWrite{std::move(work), std::move(done), {}}));
            queueFilled_.notify_one();
            return;
        }
    }
    done(Error(503, "Server is stopping"));
}

void BackendService::WriteLoop() {
    std::vector<std::unique_ptr<PendingWrite>> batch;
    std::unique_lock queue(queueMutex_);
    for (;;) {
        queueFilled_.wait(queue, [this] { return stopping_ || !queue_.empty(); });
        // Whatever still waits when the service stops writing is committed and answered first.
        if (queue_.empty()) return;
        // Takes everything waiting at once. If five uploads arrive while one is being committed,
        // the next round commits all five with a single transaction. batch must be empty here, so
        // that queue_ is left empty.
        batch.swap(queue_);
        // Released so that requests can go on queueing while the batch is written.
        queue.unlock();
        CommitTogether(batch);
        // Callbacks run here with neither queueMutex_ nor mutex_ held, but on the writer thread,
        // so a slow one delays the next batch.
        for (auto& write : batch)
            write->done(std::move(write->result));
        // Frees the finished writes and what they captured before the queue is locked again.
        batch.clear();
        queue.lock();
    }
}

void BackendService::CommitTogether(const std::vector<std::unique_ptr<PendingWrite>>& batch) {
    std::lock_guard lock(mutex_);
    ServerDatabase::Transaction tx(*db_);
    bool committed = false;
    if (tx.begun()) {
        // Each write is one statement, so none needs a savepoint of its own: one refused for its token
        // changed nothing, and a statement that fails is undone by the engine (SQLite goes on with the
        // others; PostgreSQL then refuses the rest and the commit, and every upload of the batch is answered
        // 503).
        for (const auto& write : batch)
            write->result = write->work(*db_);
        committed = tx.Commit();
    }
    // Nothing is answered as written before the commit is on the disk.
    if (!committed)
        for (const auto& write : batch)
            write->result = StorageFailure();
}

}  // namespace server
