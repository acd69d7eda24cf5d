#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
    /// How long a refreshed token may be refreshed once more, answered with the same successor.
    static constexpr std::chrono::seconds REFRESH_GRACE{30};

    /// Uses the config's clock, minimum version and database path; the SMS outbox lies beside the database.
    /// `log` gets the lines on the storage's outages.
    explicit BackendService(const ServerConfig& config, StorageHealth::Log log = {});
    ~BackendService();
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    engine::Status Open();
    const std::string& outboxPath() const { return outbox_.path(); }

    ApiResult GetVersion(std::string_view platform) const;
    /// POST /api/v1/users/login: a LoginParams body. Answers alike for known and unknown phones.
    ApiResult StartLogin(std::string_view body);
    /// POST /api/v1/users/phone_pin: a SendPhonePinParams body.
    ApiResult SendPin(std::string_view body);
    /// POST /api/v1/auth: a LoginParams body with the PIN. Creates the account on its first login.
    ApiResult Auth(std::string_view body);
    /// GET /api/v1/refresh_token: a new token for the presented one, which then opens nothing. Within
    /// REFRESH_GRACE the presented one is taken once more and answered with that same new token, so two
    /// clients racing with one token both keep the session.
    ApiResult RefreshToken(std::string_view authorization);
    ApiResult GetMe(std::string_view authorization);
    /// An answer to send, made on the thread that sends it (so the writing thread never spends its time on
    /// writing out JSON).
    using Answer = std::function<ApiResult()>;
    /// Called exactly once with the answer to a request: on the writing thread after its commit, or at once
    /// on the caller's thread when the answer needs no write.
    using Reply = std::function<void(Answer)>;
    /// PUT /api/v1/me without holding the calling thread while the upload waits for its commit.
    void PutMe(std::string_view authorization, std::string_view body, Reply reply);
    /// The same, waiting for the answer.
    ApiResult PutMe(std::string_view authorization, std::string_view body);
    /// DELETE /api/v1/me: the account, its tokens, its pending PINs and its profile are gone; 204.
    ApiResult DeleteMe(std::string_view authorization);
    /// Commits and answers every upload already waiting, then answers any later one 503 at once. Called
    /// before the connections holding unanswered uploads go away.
    void StopWriting();

    static ApiResult Error(int status, std::string_view message);
    static ApiResult Unauthorized();
    /// The answer when the storage fails: 503, for the client to try again.
    static ApiResult StorageFailure();
    /// Whether the storage failed last time it was used.
    bool storageDown() const { return health_.down(); }
    std::uint64_t storageFailures() const { return health_.failures(); }
    /// GET /readyz: 200 when the storage takes writes and holds the schema this server knows, else 503.
    ApiResult Ready();

  private:
    std::int64_t Now() const;
    ApiResult IssuePin(std::string_view phone);
    /// The account the bearer token belongs to, or the answer to give: 401 for a missing, unknown, rotated or
    /// expired token, 503 when the storage fails.
    static engine::Result<std::int64_t, ApiResult> Authenticate(ServerDatabase& db,
                                                                std::string_view authorization,
                                                                std::int64_t now);
    /// Stores a fresh token for the account: its TokenModel answer, and the token's bytes.
    struct Issued {
        ApiResult answer;
        std::string bytes;
    };
    Issued IssueToken(std::int64_t userId, std::int64_t now);
    /// The profile the bearer token opens, or the answer to give (401, 503).
    static engine::Result<game::UserModel, ApiResult> ProfileOf(ServerDatabase& db,
                                                                std::string_view authorization,
                                                                std::int64_t now);

    /// Profile uploads go to one writing thread, which commits every upload that arrived while it committed
    /// the previous batch together, with one sync of the disk for all, and starts on the next batch as soon
    /// as one is done. Each is one statement of the shared transaction. `done` gets `work`'s answer once
    /// the commit holding it is done (503 if it failed), on the writing thread.
    using WriteWork = std::function<ApiResult(ServerDatabase&)>;
    using WriteDone = std::function<void(ApiResult)>;
    struct PendingWrite {
        WriteWork work;
        WriteDone done;
        ApiResult result;
    };
    void Write(WriteWork work, WriteDone done);
    void WriteLoop();
    void CommitTogether(const std::vector<std::unique_ptr<PendingWrite>>& batch);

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
    StorageHealth health_;
    std::string minVersion_;
    std::string dbPath_;
    std::mutex mutex_;
    std::unique_ptr<ServerDatabase> db_;
    std::mutex queueMutex_;
    std::condition_variable queueFilled_;
    std::vector<std::unique_ptr<PendingWrite>> queue_;
    bool stopping_ = false;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<ServerDatabase>> idleReaders_;
    SmsOutbox outbox_;
    std::thread writer_;  // last: it starts when everything it uses is made
};

}  // namespace server
