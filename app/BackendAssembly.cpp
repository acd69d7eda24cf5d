/*
 * Creates the scene object that speaks to the game's server and ties it to the shared event
 * channels. The version, the wiring and the server address are settled first, and the listeners
 * come last; each passes one channel's payload to one method of the manager. The loaded settings
 * are read here, so they must be in the shared assets before the call.
 */
#include "app/BackendAssembly.h"

#include "app/EditTimeData.h"
#include "app/SceneAssembly.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/backend/BackendSettings.h"
#include "game/backend/NetworkManager.h"

namespace app {

void BuildBackend(engine::Scene& scene, SharedAssets& a, const Platform& platform) {
    // Set before the manager exists, so the game state it is wired to already carries the version.
    a.gameStateSO.applicationVersion = a.data.settings.version;

    engine::GameObject& object = scene.CreateObject("NetworkManager");
    // The HTTP client goes in by address, not as a copy. The address override below needs the
    // finished component, so it cannot be part of this wiring.
    auto& manager = object.AddComponent<game::NetworkManager>(
        game::NetworkManager::Wiring{
            .gameStateSO = a.gameStateSO,
            .playerPrefSO = a.playerPrefSO,
            .messageMenuID = a.messageMenuID,
            .blockerID = a.blockerID,
            .networkSendPinSuccessEvent = a.networkSendPinSuccessEvent,
            .networkAuthSuccessEvent = a.networkAuthSuccessEvent,
            .networkPreloadSuccessEvent = a.networkPreloadSuccessEvent,
            .networkPreloadFailEvent = a.networkPreloadFailEvent,
            .networkSaveMeSuccessEvent = a.networkSaveMeSuccessEvent,
            .openMenuEvent = a.openMenuEvent,
            .closeMenuEvent = a.closeMenuEvent,
            .openMenuWithDataEvent = a.openMenuWithDataEvent,
            .preloadDataEvent = a.preloadDataEvent,
            .refreshPlayerInfoEvent = a.refreshPlayerInfoEvent,
            .httpClient = &platform.http,
        },
        a.data.settings);
    // The flag names one server for every environment, so the start-up choice of Production cannot undo it.
    if (!platform.serverUrl.empty()) manager.SetServerUrlOverride(platform.serverUrl);

    // The listeners hold the manager by reference, so none of them may run once that component is
    // gone.
    Listen(object, a.networkGetVersionEvent,
           [&manager](const bool& background) { manager.GetVersion(background); });
    Listen(object, a.networkRefreshTokenEvent,
           [&manager](const bool& background) { manager.RefreshToken(background); });
    Listen(object, a.networkGetMeEvent, [&manager](const bool& background) { manager.GetMe(background); });
    Listen(object, a.networkSaveMeEvent, [&manager](const bool& background) { manager.SaveMe(background); });
    Listen(object, a.networkLoginEvent,
           [&manager](const game::NullableString& platformName, const game::NullableString& userId) {
               manager.Login(platformName.ToString(), userId.ToString());
           });
    Listen(object, a.networkSendPhonePinEvent,
           [&manager](const game::NullableString& phone) { manager.SendPin(phone.ToString()); });
    Listen(object, a.networkDeleteAccountEvent, [&manager] { manager.DeleteAccount(); });
    // All three payloads have the same type, so a swapped order would still compile; keep it in
    // step with the code that raises the channel.
    Listen(object, a.networkAuthEvent,
           [&manager](const game::NullableString& platformName, const game::NullableString& userId,
                      const game::NullableString& pin) {
               manager.Auth(platformName.ToString(), userId.ToString(), pin.ToString());
           });
}

}  // namespace app
