/*
 * Sends the game's requests to its backend and turns the answers into stored state and raised
 * channels. Send is the common path: it builds the request, checks the answer and passes a valid
 * record to its caller, while failures go to HandleError; only the account deletion has a path of
 * its own. The steps of the start-up load go through SendLoadStep, one in flight at a time, and
 * profile uploads go through SaveMe and Upload, also one at a time with later saves waiting.
 * Answers that arrive after the component is destroyed are dropped by way of alive_.
 */
#include "game/backend/NetworkManager.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/net/HttpClient.h"
#include "game/backend/BackendSettings.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/GameEvent.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringStringBoolGameEvent.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameStateSO.h"
#include "game/menus/MenuText.h"
#include "game/profile/PlayerPrefSO.h"
#include "game/profile/records/RecordJson.h"

namespace game {

namespace {

// Ends in a slash because GetVersion appends the platform name. The paths start with one because a
// normalized base URL has none at its end.
constexpr const char* VERSION_PATH = "/api/v1/app/version/";
constexpr const char* REFRESH_TOKEN_PATH = "/api/v1/refresh_token";
constexpr const char* ME_PATH = "/api/v1/me";
constexpr const char* LOGIN_PATH = "/api/v1/users/login";
constexpr const char* PHONE_PIN_PATH = "/api/v1/users/phone_pin";
constexpr const char* AUTH_PATH = "/api/v1/auth";
// The one status the backend answers a success with; any other, a 2xx or 3xx among them, is a failure.
constexpr int SUCCESS_STATUS = 200;
// Deletion has a success status of its own: DeleteAccount treats a 200 as a failure, just as Send
// does a 204.
constexpr int ACCOUNT_DELETED_STATUS = 204;

// What a successful answer must hold to be the record asked for: the keys it cannot go without, and values
// the record can have. An answer that fails either is a failure like any other, so nothing of it is adopted
// or stored (a `200 {}` would otherwise make the profile id 0 with no gold and no stages, or log the player
// out).
template <typename Record>
struct Answer;

// Nothing is required at this point: GetVersion itself refuses an answer without a version and
// ignores a server time it cannot read.
template <>
struct Answer<VersionResponse> {
    static constexpr const char* NAME = "VersionResponse";
    static constexpr std::array<std::string_view, 0> REQUIRED{};
    static std::string Problem(const VersionResponse&) { return {}; }
};

// The callers use nothing from this record. A 200 whose body parses as one is enough to announce
// that the PIN was sent.
template <>
struct Answer<LoginResponse> {
    static constexpr const char* NAME = "LoginResponse";
    static constexpr std::array<std::string_view, 0> REQUIRED{};
    static std::string Problem(const LoginResponse&) { return {}; }
};

template <>
struct Answer<TokenModel> {
    static constexpr const char* NAME = "TokenModel";
    static constexpr std::array<std::string_view, 2> REQUIRED{"token", "expire"};
    static std::string Problem(const TokenModel& token) {
        // An empty token means "logged out" elsewhere here: DeleteAccount returns on one, and
        // HandleError uses it to tell whether a login was lost.
        if (token.token.empty()) return "token: empty";
        if (!engine::DateTime::Parse(token.expire)) return "expire: not a time";
        return {};
    }
};

template <>
struct Answer<UserModel> {
    static constexpr const char* NAME = "UserModel";
    static constexpr std::array<std::string_view, 4> REQUIRED{"id", "gold", "unlocked_stage",
                                                              "unlocked_extreme_stage"};
    static std::string Problem(const UserModel& user) {
        // The account menu takes id 0 for a profile without an account, so adopting such an answer
        // would unlink the player.
        if (user.id <= 0) return "id: not an account";
        // The bounds are inclusive: MAX_GOLD itself passes and one more is refused. The stages
        // below follow the same rule with MAX_STAGE.
        if (user.gold < 0 || user.gold > UserModel::MAX_GOLD) return "gold: out of range";
        for (const auto& [key, stage] : {std::pair{"unlocked_stage", user.unlocked_stage},
                                         std::pair{"unlocked_extreme_stage", user.unlocked_extreme_stage}})
            if (stage < 0 || stage > UserModel::MAX_STAGE) return std::string(key) + ": out of range";
        // The time may be absent, as it is not among the required keys, but one that is given has
        // to parse.
        if (!user.updated_at.empty() && !engine::DateTime::Parse(user.updated_at))
            return "updated_at: not a time";
        return {};
    }
};

// The record `body` holds, or why not.
template <typename Response>
engine::Result<Response> ReadAnswer(std::string_view body) {
    // Required keys are checked by the parse, before Problem looks at the values, so a default
    // standing in for a missing required key is never judged as if the server had sent it.
    auto record = ParseRecord<Response>(body, Answer<Response>::REQUIRED);
    if (!record) return engine::Fail(record.error().message);
    if (std::string problem = Answer<Response>::Problem(*record); !problem.empty())
        return engine::Fail(std::move(problem));
    return std::move(*record);
}

}  // namespace

NetworkManager::NetworkManager(const Wiring& wiring)
    : Wiring(wiring), serverUrls(BackendSettings::DefaultServerUrls()) {}

NetworkManager::NetworkManager(const Wiring& wiring, const BackendSettings& settings)
    : Wiring(wiring), serverUrls(settings.serverUrls), platformName(settings.platform) {}

// A request can outlive this component. Its callback holds only a weak reference to the flag and
// returns when the flag is gone or false, before it touches any member.
NetworkManager::~NetworkManager() {
    *alive_ = false;
}

void NetworkManager::Awake() {
    enableNetworkDebugLog = false;
}

// An empty URL removes the override; a refused one leaves the earlier override in force. Requests
// already sent keep their address, since Send composes it when it is called.
bool NetworkManager::SetServerUrlOverride(const std::string& url) {
    if (url.empty()) {
        serverUrlOverride_.clear();
        return true;
    }
    const std::optional<std::string> normalized = BackendSettings::NormalizeBaseUrl(url);
    if (!normalized) {
        engine::Log::Error("The server URL must be an http or https base URL (scheme, host, optional port)");
        return false;
    }
    serverUrlOverride_ = *normalized;
    return true;
}

// The override comes before the environment's own URL. An environment missing from the map gives
// an empty base, which leaves only the path as the request's URL.
std::string NetworkManager::basePath() const {
    if (!serverUrlOverride_.empty()) return serverUrlOverride_;
    const ServerEnvEnum env = gameStateSO.CurrentServerEnv();
    const auto it = serverUrls.find(env);
    return it == serverUrls.end() ? std::string() : it->second;
}

// A client set on the component comes before the scene's. The result may be null, and both callers
// check for that.
engine::HttpClient* NetworkManager::Client() const {
    if (httpClient) return httpClient;
    return gameObject().scene().GetSystem<engine::HttpClient>();
}

void NetworkManager::OpenBlocker() {
    openMenuEvent.Raise(blockerID.Value);
}

void NetworkManager::CloseBlocker() {
    closeMenuEvent.Raise(blockerID.Value);
}

// Sends one request and sorts its outcome. `onSuccess` gets the checked record and whether the
// request still counts as a background one; `onFinished`, if given, runs last after success and
// failure alike, even when there is no client. In that case everything happens before Send
// returns, so callers must set their own flags first.
template <typename Response>
void NetworkManager::Send(engine::HttpMethod method, const std::string& path, bool withAuthorization,
                          std::string body, bool showBlocker, bool isPreloadInBackground,
                          std::function<void(const Response&, bool)> onSuccess,
                          std::function<void()> onFinished, bool isLoadStep) {
    engine::HttpRequest request;
    request.method = method;
    request.url = basePath() + path;
    if (withAuthorization)
        request.headers.emplace_back("Authorization", "Bearer " + playerPrefSO.AccessToken());
    request.body = std::move(body);
    request.enableDebug = enableNetworkDebugLog;

    if (showBlocker) OpenBlocker();
    engine::HttpClient* client = Client();
    if (client == nullptr) {
        engine::Log::Error("NetworkManager: httpClient is not set");
        // No answer will come to clear this flag. Left set, it would make each later load step
        // join one that was never sent.
        if (isLoadStep) loadStepInFlight_ = false;
        // Status 0 with an empty body holds no error record, so the player gets the text for an
        // unreachable server.
        HandleError(engine::HttpResponse{0, {}, "no HTTP client"}, isPreloadInBackground);
        CloseBlocker();
        if (onFinished) onFinished();
        return;
    }
    client->Send(std::move(request))
        .Finally([this, alive = std::weak_ptr<bool>(alive_), isPreloadInBackground, isLoadStep,
                  onSuccess = std::move(onSuccess),
                  onFinished = std::move(onFinished)](const engine::HttpResponse& response) {
            // Has to come before anything that uses `this`, which may already be gone.
            const auto token = alive.lock();
            if (!token || !*token) return;
            bool background = isPreloadInBackground;
            if (isLoadStep) {
                // Once a foreground request has joined, the step counts as foreground: a failure
                // is shown to the player, and a success passes false on with its event.
                background = background && !loadStepJoinedInForeground_;
                // Before the answer is handled: a success goes on with the load's next step at once.
                loadStepInFlight_ = false;
            }
            const auto fail = [&](const engine::HttpResponse& failure) {
                // A background load taken over by a foreground request still ends as a background one for
                // its loading label.
                if (isPreloadInBackground && !background) networkPreloadFailEvent.Raise();
                HandleError(failure, background);
            };
            // The checks go from the outside in: the request itself, then the status, then the
            // body. Only a failure of the first kind keeps its response, so that HandleError can
            // read the server's own error record from it.
            if (!response.succeeded()) {
                fail(response);
            } else if (response.status != SUCCESS_STATUS) {
                engine::Log::Warning("The server answered with status " + std::to_string(response.status) +
                                     ", which is not a success");
                // The body is left out on purpose: a 201, say, reaches HandleError without a
                // record and gives the text for an unreachable server.
                fail(engine::HttpResponse{response.status, {}, "not a success status"});
            } else if (engine::Result<Response> record = ReadAnswer<Response>(response.body)) {
                onSuccess(*record, background);
            } else {
                // A success whose body is not the record counts as a failure without a body.
                engine::Log::Warning(std::string("The server's answer is not a ") + Answer<Response>::NAME +
                                     ": " + record.error().message);
                fail(engine::HttpResponse{
                    response.status, {}, std::string("not a ") + Answer<Response>::NAME});
            }
            // Raised whether or not this request opened the blocker, because a foreground request
            // that joined a background load step may have opened it since.
            CloseBlocker();
            if (onFinished) onFinished();
        });
}

// Keeps the start-up load to one step in flight. A call that comes meanwhile sends nothing: its
// path and callback are dropped, and the events raised by the running step serve both callers.
template <typename Response>
void NetworkManager::SendLoadStep(const std::string& path, bool withAuthorization, bool isLoadInBackground,
                                  std::function<void(const Response&, bool)> onSuccess) {
    if (loadStepInFlight_) {
        // However many foreground requests join the same step, the blocker is opened for the first
        // of them only.
        if (!isLoadInBackground && !loadStepJoinedInForeground_) {
            loadStepJoinedInForeground_ = true;
            OpenBlocker();  // closed with the answer of the step in flight
        }
        return;
    }
    // Both flags are set before Send, which clears the first one itself when there is no client;
    // set afterwards, it would stay up for good.
    loadStepInFlight_ = true;
    loadStepJoinedInForeground_ = false;
    Send<Response>(engine::HttpMethod::Get, path, withAuthorization, {}, !isLoadInBackground,
                   isLoadInBackground, std::move(onSuccess), {}, true);
}

void NetworkManager::GetVersion(bool isLoadInBackground) {
    SendLoadStep<VersionResponse>(
        VERSION_PATH + platformName, false, isLoadInBackground,
        [this](const VersionResponse& response, bool background) {
            // Without a version the load would ask again and again; it is an answer the game cannot use.
            if (!response.version) {
                HandleError(engine::HttpResponse{0, {}, "no version in the answer"}, background);
                return;
            }
            // The version and the time are stored before the event is raised, so whatever answers
            // it finds them in place. A server time that cannot be read is skipped and does not
            // fail the step.
            gameStateSO.serverRequiredVersion = response.version;
            if (const auto time = engine::DateTime::Parse(response.server_time))
                gameStateSO.SetServerTime(*time);
            networkPreloadSuccessEvent.Raise(background);
        });
}

void NetworkManager::RefreshToken(bool isLoadInBackground) {
    SendLoadStep<TokenModel>(REFRESH_TOKEN_PATH, true, isLoadInBackground,
                             [this](const TokenModel& response, bool background) {
                                 // Stored before the event, because the next authorized request
                                 // takes its header from playerPrefSO.
                                 playerPrefSO.SetAccessToken(&response);
                                 networkPreloadSuccessEvent.Raise(background);
                             });
}

void NetworkManager::GetMe(bool isLoadInBackground) {
    SendLoadStep<UserModel>(ME_PATH, true, isLoadInBackground,
                            [this](const UserModel& response, bool background) {
                                // The server's profile is only set aside in the game state here.
                                // The local profile is not touched, unlike after an upload, where
                                // InitUserWithServerData adopts the answer.
                                gameStateSO.tempServerUserModel = std::make_shared<UserModel>(response);
                                networkPreloadSuccessEvent.Raise(background);
                            });
}

// Asks for an upload of the local profile. Without a valid token or unsaved changes it does
// nothing, so callers need not check first.
void NetworkManager::SaveMe(bool isSaveInBackground) {
    if (!playerPrefSO.IsAccessTokenValid() || !playerPrefSO.HasLocalUnsavedChanges()) return;
    if (!gameStateSO.isPreloaded) {
        // The start-up load ends by asking for this upload again, once the server's copy is known.
        preloadDataEvent.Raise(true);
        return;
    }
    if (uploading_) {
        // Any number of saves asked for during an upload become a single one after it. It runs in
        // the foreground if one of them did: starting from true, a background save keeps true, a
        // foreground one makes it false, and later ones cannot raise it again.
        uploadWaiting_ = true;
        waitingInBackground_ = waitingInBackground_ && isSaveInBackground;
        return;
    }
    Upload(isSaveInBackground);
}

void NetworkManager::Upload(bool isSaveInBackground) {
    uploading_ = true;
    // Taken together with the body, this marks which state was sent. With 7 here and 8 when the
    // answer comes, the profile was saved in between and the answer is older than the device's
    // copy.
    const std::uint64_t sentAt = playerPrefSO.SaveCount();
    Send<UserModel>(
        engine::HttpMethod::Put, ME_PATH, true, ToJson(playerPrefSO.userModel()), !isSaveInBackground,
        isSaveInBackground,
        [this, isSaveInBackground, sentAt](const UserModel& response, bool) {
            // The server's copy replaces the local one only if nothing changed on the device meanwhile;
            // otherwise the newer profile goes up next, and its answer is the one adopted.
            if (playerPrefSO.SaveCount() != sentAt) {
                // Only the flag is set, since uploading_ is still true at this point; the
                // finishing callback below starts the next round.
                uploadWaiting_ = true;
                waitingInBackground_ = waitingInBackground_ && isSaveInBackground;
                return;
            }
            playerPrefSO.InitUserWithServerData(response);
            // Only an upload the player waited for is announced; a background one adopts the
            // answer without raising anything.
            if (!isSaveInBackground) {
                networkSaveMeSuccessEvent.Raise();
                refreshPlayerInfoEvent.Raise();
            }
        },
        [this] {
            // Cleared first, or the SaveMe below would only queue itself again behind an upload
            // that is over.
            uploading_ = false;
            // A failed upload is not repeated by itself: another one needs a save asked for
            // meanwhile or later.
            if (!uploadWaiting_) return;
            // The mode is copied and both fields are reset before SaveMe, because without a client
            // the next upload finishes inside that call and reads them again.
            const bool background = waitingInBackground_;
            uploadWaiting_ = false;
            waitingInBackground_ = true;
            // Goes through SaveMe rather than Upload so that the round is dropped when the token
            // is no longer valid or nothing is left to save.
            SaveMe(background);
        });
}

// Starts a login without a PIN. Its success raises the same event as SendPin, so the menu answers
// a first PIN and a resent one alike.
void NetworkManager::Login(const std::string& platform, const std::string& platformUserId) {
    LoginParams params;
    params.platform = platform;
    params.platform_user_id = platformUserId;
    Send<LoginResponse>(engine::HttpMethod::Post, LOGIN_PATH, false, ToJson(params), true, false,
                        [this](const LoginResponse&, bool) { networkSendPinSuccessEvent.Raise(); });
}

void NetworkManager::SendPin(const std::string& phone) {
    if (playerPrefSO.IsAccessTokenValid()) networkSendPinSuccessEvent.Raise();
    SendPhonePinParams params;
    params.phone = phone;
    Send<LoginResponse>(engine::HttpMethod::Post, PHONE_PIN_PATH, false, ToJson(params), true, false,
                        [this](const LoginResponse&, bool) { networkSendPinSuccessEvent.Raise(); });
}

void NetworkManager::Auth(const std::string& platform, const std::string& platformUserId,
                          const std::string& pin) {
    LoginParams params;
    params.platform = platform;
    params.platform_user_id = platformUserId;
    params.pin = pin;
    Send<TokenModel>(engine::HttpMethod::Post, AUTH_PATH, false, ToJson(params), true, false,
                     [this](const TokenModel& response, bool) {
                         // The token is in place before the event, so a request made in answer to
                         // it already carries the new login.
                         playerPrefSO.SetAccessToken(&response);
                         networkAuthSuccessEvent.Raise();
                     });
}

// Does not use Send, which expects a 200 and a record, while a deletion is answered by a bare
// status. Without a token there is no account to address and nothing happens.
void NetworkManager::DeleteAccount() {
    if (playerPrefSO.AccessToken().empty()) return;
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Delete;
    request.url = basePath() + ME_PATH;
    request.headers.emplace_back("Authorization", "Bearer " + playerPrefSO.AccessToken());
    request.enableDebug = enableNetworkDebugLog;
    engine::HttpClient* client = Client();
    if (client == nullptr) {
        // The blocker is not open yet, so this way out has none to close.
        HandleError(engine::HttpResponse{0, {}, "no HTTP client"}, false);
        return;
    }
    OpenBlocker();
    client->Send(std::move(request))
        .Finally([this, alive = std::weak_ptr<bool>(alive_)](const engine::HttpResponse& response) {
            const auto token = alive.lock();
            if (!token || !*token) return;
            CloseBlocker();
            if (!response.succeeded() || response.status != ACCOUNT_DELETED_STATUS) {
                // An answer with the wrong status is passed on without its body and gives the
                // general text; a failed request keeps its response, so the server's reason can be
                // read from it.
                HandleError(response.succeeded()
                                ? engine::HttpResponse{response.status, {}, "not a success status"}
                                : response,
                            false);
                return;
            }
            // The progress stays on the device; only what tied it to the account goes.
            UserModel local = playerPrefSO.userModel();
            // Id 0 is what the account menu reads as "not linked". Gold and stages stay as they
            // are in the copy.
            local.id = 0;
            local.name.clear();
            local.user_identities.clear();
            playerPrefSO.SetUserModel(std::move(local));
            playerPrefSO.SetAccessToken(nullptr);
            playerPrefSO.SaveUserInPlayerPref();
            openMenuWithDataEvent.Raise(messageMenuID.Value, MenuText::Localize("Account Deleted"), true);
            // Raised last: the account menu chooses its view from the id and the token, so both
            // must already be cleared for it to show the login.
            refreshPlayerInfoEvent.Raise();
        });
}

// Turns a failed request into one line of text, logs it and decides who hears of it. The branches
// are ordered: no error record, a refused login, a record without words, a server fault, and last
// the server's own message.
void NetworkManager::HandleError(const engine::HttpResponse& err, bool isPreloadInBackground) {
    // Only a JSON object reads as a record; an HTML error page or an empty body gives none.
    const auto record = ParseRecord<NetworkError>(err.body);

    std::string text;
    // A background failure is quiet, but a login the server no longer accepts must be told once: syncing
    // stops until the player logs in again.
    bool tellEvenInBackground = false;
    if (!record) {
        text = MenuText::Localize("Unable Connect Server");
    } else if (record->err_code == 401 || record->message == "user_unauthorized") {
        engine::Log::Debug(record->message);
        text = MenuText::Localize("Unauthorized");
        // Has to be read before the next line clears the token. A second refusal then finds no
        // token and stays quiet in the background, so the player is told once.
        tellEvenInBackground = !playerPrefSO.AccessToken().empty();
        playerPrefSO.SetAccessToken(nullptr);
    } else if (record->message.empty()) {
        text = MenuText::Localize("Server error has occured");
    } else if (err.status >= 500) {
        // The server's own trouble (its storage out, say): its words are for the log, in English; the player
        // reads the game's text in their language.
        engine::Log::Warning("The server reported: " + record->message);
        text = MenuText::Localize("Server error has occured");
    } else {
        // What remains is a refusal meant for the player: a status 400 with a message shows that
        // message as it is, while a 503 with the same message shows the general text above.
        text = record->message;
    }
    engine::Log::Error(text);

    // The loading side hears of every background failure, including a lost login that is also
    // shown to the player.
    if (isPreloadInBackground) networkPreloadFailEvent.Raise();
    // A foreground failure, or a login lost in the background, goes on to the message menu.
    if (isPreloadInBackground && !tellEvenInBackground) return;
    openMenuWithDataEvent.Raise(messageMenuID.Value, text, true);
}

}  // namespace game
