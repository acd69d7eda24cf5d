#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/ApiResult.h"
#include "server/ServerConfig.h"
#include "server/ServerDatabase.h"
#include "server/SmsOutbox.h"

namespace game {
struct UserModel;
}

namespace server {

/// The backend's behaviour without HTTP: logins by phone and PIN, bearer tokens, profiles. Each call takes
/// the raw request parts and returns the status and JSON body to send. Every call is safe from any thread:
/// one mutex guards the writing database connection, and every write is one transaction; reads run on a
/// pool of reading connections beside it, each on a snapshot.
class BackendService {
  public:
    static constexpr std::chrono::seconds PIN_LIFETIME{5 * 60};
    static constexpr int PIN_MAX_WRONG_TRIES = 5;
    static constexpr int PIN_MAX_SENDS = 3;
    static constexpr std::chrono::seconds PIN_SEND_WINDOW{10 * 60};
    static constexpr std::chrono::seconds TOKEN_LIFETIME{30 * 24 * 60 * 60};
    static constexpr std::size_t TOKEN_BYTES = 32;

    /// Uses the config's clock, minimum version and database path; the SMS outbox lies beside the database.
    explicit BackendService(const ServerConfig& config);

    bool Open(std::string* error);
    const std::string& outboxPath() const { return outbox_.path(); }

    ApiResult GetVersion(std::string_view platform) const;
    /// POST /api/v1/users/login: a LoginParams body. Answers alike for known and unknown phones.
    ApiResult StartLogin(std::string_view body);
    /// POST /api/v1/users/phone_pin: a SendPhonePinParams body.
    ApiResult SendPin(std::string_view body);
    /// POST /api/v1/auth: a LoginParams body with the PIN. Creates the account on its first login.
    ApiResult Auth(std::string_view body);
    ApiResult RefreshToken(std::string_view authorization);
    ApiResult GetMe(std::string_view authorization);
    ApiResult PutMe(std::string_view authorization, std::string_view body);

    static ApiResult Error(int status, std::string_view message);
    static ApiResult Unauthorized();

  private:
    std::int64_t Now() const;
    ApiResult IssuePin(std::string_view phone);
    /// The account the bearer token belongs to; nothing for a missing, unknown or expired token.
    static std::optional<std::int64_t> Authenticate(ServerDatabase& db, std::string_view authorization,
                                                    std::int64_t now);
    /// Stores a fresh token for the account and answers it as a TokenModel.
    ApiResult IssueToken(std::int64_t userId, std::int64_t now);
    static bool LoadProfile(ServerDatabase& db, std::int64_t userId, game::UserModel& out);

    /// Profile uploads that arrive while another batch is being committed are committed together, with one
    /// sync of the disk for all; each runs in a savepoint of the shared transaction, so one that fails is
    /// undone alone. Returns `work`'s answer once the commit holding it is done (500 if it failed).
    using WriteWork = std::function<ApiResult(ServerDatabase&)>;
    struct PendingWrite {
        const WriteWork* work;
        ApiResult result;
        bool done;
    };
    ApiResult Write(const WriteWork& work);
    void CommitTogether(const std::vector<PendingWrite*>& batch);

    /// A reading connection for the time it is held; it goes back to the pool when it goes away. When no
    /// reader can be opened, the lease holds the writer and its lock instead.
    class ReaderLease {
      public:
        explicit ReaderLease(BackendService& service);
        ~ReaderLease();
        ReaderLease(const ReaderLease&) = delete;
        ReaderLease& operator=(const ReaderLease&) = delete;
        ServerDatabase& db() { return reader_ ? *reader_ : *service_.db_; }

      private:
        BackendService& service_;
        std::unique_ptr<ServerDatabase> reader_;
        std::unique_lock<std::mutex> writerLock_;
    };

    ServerConfig::Clock clock_;
    std::string minVersion_;
    std::string dbPath_;
    std::mutex mutex_;
    std::unique_ptr<ServerDatabase> db_;
    std::mutex queueMutex_;
    std::condition_variable queueDone_;
    std::deque<PendingWrite*> queue_;
    bool committing_ = false;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<ServerDatabase>> idleReaders_;
    SmsOutbox outbox_;
};

}  // namespace server
