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
    a.gameStateSO.applicationVersion = a.data.settings.version;

    engine::GameObject& object = scene.CreateObject("NetworkManager");
    auto& manager = object.AddComponent<game::NetworkManager>(a.data.settings);
    // The flag names one server for every environment, so the start-up choice of Production cannot undo it.
    if (!platform.serverUrl.empty()) manager.SetServerUrlOverride(platform.serverUrl);
    manager.gameStateSO = &a.gameStateSO;
    manager.playerPrefSO = &a.playerPrefSO;
    manager.messageMenuID = &a.messageMenuID;
    manager.blockerID = &a.blockerID;
    manager.networkSendPinSuccessEvent = &a.networkSendPinSuccessEvent;
    manager.networkAuthSuccessEvent = &a.networkAuthSuccessEvent;
    manager.networkPreloadSuccessEvent = &a.networkPreloadSuccessEvent;
    manager.networkPreloadFailEvent = &a.networkPreloadFailEvent;
    manager.networkSaveMeSuccessEvent = &a.networkSaveMeSuccessEvent;
    manager.openMenuEvent = &a.openMenuEvent;
    manager.closeMenuEvent = &a.closeMenuEvent;
    manager.openMenuWithDataEvent = &a.openMenuWithDataEvent;
    manager.preloadDataEvent = &a.preloadDataEvent;
    manager.refreshPlayerInfoEvent = &a.refreshPlayerInfoEvent;
    manager.httpClient = &platform.http;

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
    Listen(object, a.networkAuthEvent,
           [&manager](const game::NullableString& platformName, const game::NullableString& userId,
                      const game::NullableString& pin) {
               manager.Auth(platformName.ToString(), userId.ToString(), pin.ToString());
           });
}

}  // namespace app
