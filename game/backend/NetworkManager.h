#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "game/gameplay/ServerEnvEnum.h"

namespace engine {
class HttpClient;
struct HttpResponse;
enum class HttpMethod;
}  // namespace engine

namespace game {

class BoolGameEvent;
class GameEvent;
class GameStateSO;
class PlayerPrefSO;
class StringGameEvent;
class StringStringBoolGameEvent;
class StringVariable;
struct BackendSettings;

/// The shared assets and channels the backend client works with, given when it is added.
struct NetworkManagerWiring {
    GameStateSO& gameStateSO;
    PlayerPrefSO& playerPrefSO;
    StringVariable& messageMenuID;
    StringVariable& blockerID;
    GameEvent& networkSendPinSuccessEvent;
    GameEvent& networkAuthSuccessEvent;
    BoolGameEvent& networkPreloadSuccessEvent;
    GameEvent& networkPreloadFailEvent;
    GameEvent& networkSaveMeSuccessEvent;
    StringGameEvent& openMenuEvent;
    StringGameEvent& closeMenuEvent;
    StringStringBoolGameEvent& openMenuWithDataEvent;
    BoolGameEvent& preloadDataEvent;
    GameEvent& refreshPlayerInfoEvent;
    /// The client that carries the requests; the scene's HttpClient system when left unset.
    engine::HttpClient* httpClient = nullptr;
};

/// The scene object that talks to the backend's REST API. Each request is a public operation bound to a
/// channel; results go to GameStateSO, PlayerPrefSO and the result channels, and it never decides what
/// happens next. Foreground requests show the blocker menu while they run and report failures in the message
/// menu; background requests show nothing and report failures on networkPreloadFailEvent. It keeps nothing
/// between requests.
class NetworkManager : public engine::Component, public NetworkManagerWiring {
  public:
    using Wiring = NetworkManagerWiring;
    /// Base URL per server environment: the built-in ones, or those of the settings file.
    explicit NetworkManager(const Wiring& wiring);
    NetworkManager(const Wiring& wiring, const BackendSettings& settings);
    ~NetworkManager() override;

    // Where requests go and how they are logged.
    std::map<ServerEnvEnum, std::string> serverUrls;
    /// Handed to every request as the HTTP client's debug switch; cleared when the scene starts.
    bool enableNetworkDebugLog = false;

    /// The platform name of the version request's path.
    std::string platformName = "android";

    /// A base URL used for every environment (the --server-url flag). An empty text removes it. A text that
    /// is not an http or https base URL is refused with an error and the previous choice stays.
    bool SetServerUrlOverride(const std::string& url);
    /// The base URL requests go to: the override if set, else the entry for GameStateSO's server environment.
    std::string basePath() const;

    // Requests ------------------------------------------------------------------------------------------

    /// GET the lowest accepted client version into GameStateSO.serverRequiredVersion.
    void GetVersion(bool isLoadInBackground);
    /// GET a fresh token for the stored one.
    void RefreshToken(bool isLoadInBackground);
    /// GET the server's profile into GameStateSO.tempServerUserModel.
    void GetMe(bool isLoadInBackground);
    /// PUT the local profile, when logged in with unsaved changes; before the start-up load has completed it
    /// asks for a background load instead, which requests the upload again at its end.
    void SaveMe(bool isSaveInBackground);
    /// POST the start of a phone login; the server sends a PIN.
    void Login(const std::string& platform, const std::string& platformUserId);
    /// POST a PIN resend.
    void SendPin(const std::string& phone);
    /// POST the PIN check; a success stores the token.
    void Auth(const std::string& platform, const std::string& platformUserId, const std::string& pin);

    /// DELETE the account on the server. Its 204 leaves the game on the local profile, offline: the profile
    /// is no account's any more and the token is gone; the player is told, and the account screen follows.
    void DeleteAccount();

    /// The common failure path: picks the text from the error body (a NetworkError record; for a status of
    /// 500 and above, the server's own failure, the localized server-error text instead), clears the token
    /// for an unauthorised answer, logs the text, and shows it in the message menu or, in the background,
    /// raises networkPreloadFailEvent. Only HTTP failures carry a body; any other failure is handled as one
    /// with an empty body.
    void HandleError(const engine::HttpResponse& err, bool isPreloadInBackground);

  protected:
    void Awake() override;

  private:
    /// `onSuccess` gets the record and whether the request ends in the background; `onFinished` runs after
    /// the answer has been handled, whatever it was. A load step (see SendLoadStep) ends in the background
    /// only if every request that joined it was a background one.
    template <typename Response>
    void Send(engine::HttpMethod method, const std::string& path, bool withAuthorization, std::string body,
              bool showBlocker, bool isPreloadInBackground,
              std::function<void(const Response&, bool)> onSuccess, std::function<void()> onFinished = {},
              bool isLoadStep = false);
    /// A request of the start-up load (version, token refresh, profile). The load asks for one piece at a
    /// time, so a load request asked for while another is in flight is the same step asked again (a save
    /// before the load completed, a login during a slow start): it joins the one in flight instead of being
    /// sent twice — a second refresh would present the token the first has just replaced.
    template <typename Response>
    void SendLoadStep(const std::string& path, bool withAuthorization, bool isLoadInBackground,
                      std::function<void(const Response&, bool)> onSuccess);
    /// Sends the profile as it is now; the upload in flight until its answer has been handled.
    void Upload(bool isSaveInBackground);
    engine::HttpClient* Client() const;
    void OpenBlocker();
    void CloseBlocker();

    std::string serverUrlOverride_;
    // Uploads of the profile go one at a time, so an older answer cannot land after a newer one. A save asked
    // for meanwhile waits here (in the foreground if any such request was), and goes with the latest profile.
    bool uploading_ = false;
    bool uploadWaiting_ = false;
    bool waitingInBackground_ = true;
    // The start-up load's step in flight, and whether a foreground request joined it.
    bool loadStepInFlight_ = false;
    bool loadStepJoinedInForeground_ = false;
    // Completions of requests still in flight check it, so a destroyed manager is never called back.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
