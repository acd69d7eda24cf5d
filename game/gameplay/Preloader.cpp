/*
 * Resets the game's state, prepares the profile and scene, then fetches the player's server data
 * step by step when a backend is configured. PreloadData is a chain of checks: the first missing
 * piece raises its network request and returns, so it has to be called again once the answer is
 * stored to get one step further. With version, token and server user in place it reports
 * completion and reconciles the local save with the server's.
 */
#include "game/gameplay/Preloader.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/EquipCollection.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/GameEvent.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringStringBoolGameEvent.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/menus/localization/LocalizationService.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

namespace {

// The key doubles as the fallback text when there is no localization service.
std::string Localized(const std::string& key) {
    if (const auto* service = Localization::LocalizationService::Instance())
        return service->GetTextByKey(key);
    return key;
}

}  // namespace

void Preloader::Start() {
    gameStateSO.ResetState();
    dynamicPoolSO.ResetState();
    foodCollection.Init();
    equipCollection.Init();
    levelCollection.Init();
    // After the collections: the profile indexes its equipment by the catalogue.
    playerPrefSO.ResetState();

    // Reads the user model, so it has to follow the profile's reset.
    gameStateSO.SelectProfileStage(playerPrefSO.userModel());
    engine::Log::Debug("Starting on stage " + std::to_string(gameStateSO.currentStage) + " (Normal)");

    loadingText.SetActive(false);

    // Every responder of the first has run before the first responder of the second opens a menu.
    initManagerEvent.Raise();
    prepareSceneEvent.Raise();

    if (!hasBackend) {
        engine::Log::Debug("No backend is configured: playing offline");
        preloadCompleteEvent.Raise();
        return;
    }
    PreloadData(true);
}

void Preloader::PreloadData(bool isLoadInBackground) {
    // The flag travels with each request raised below; a background load shows the loading text,
    // while the other kind announces its success with a message at the end.
    if (isLoadInBackground) loadingText.SetActive(true);

    if (!gameStateSO.serverRequiredVersion) {
        engine::Log::Debug("getting version");
        networkGetVersionEvent.Raise(isLoadInBackground);
        return;
    }
    if (!gameStateSO.CheckVersionIsUpToDate()) {
        // No way on with this build: the message cannot be closed and the load never completes.
        engine::Log::Error("version outdated");
        ShowMessage(Localized("Not Up To Date"), false);
        return;
    }
    if (!playerPrefSO.IsAccessTokenValid()) {
        engine::Log::Error("access token invalid");
        // An invalid token still ends in the completion event, through OnPreloadFail, unlike the
        // outdated version above.
        OnPreloadFail();
        return;
    }
    if (!playerPrefSO.isRefreshedToken) {
        engine::Log::Debug("refreshing token now");
        networkRefreshTokenEvent.Raise(isLoadInBackground);
        return;
    }
    if (!gameStateSO.tempServerUserModel) {
        engine::Log::Debug("getting me now");
        networkGetMeEvent.Raise(isLoadInBackground);
        return;
    }

    engine::Log::Debug("before preload complete");
    gameStateSO.isPreloaded = true;
    loadingText.SetActive(false);
    preloadCompleteEvent.Raise();

    const std::string& localSaveId = playerPrefSO.userModel().save_id;
    const std::string& serverSaveId = gameStateSO.tempServerUserModel->save_id;
    // Only two differing, non-empty ids are a conflict: local "a" against server "b" asks the
    // player, while "a" against "a" or against an empty id just requests an upload.
    if (!localSaveId.empty() && !serverSaveId.empty() && localSaveId != serverSaveId) {
        // Two lines of saves: the player chooses, and the choice menu uploads on closing.
        openMenuEvent.Raise(syncDataMenuID.Value);
    } else {
        // A profile without a save id takes over the server's user, even if the server's id is
        // empty too. The stage is then selected again because the earlier choice came from the
        // previous user model.
        if (localSaveId.empty()) {
            playerPrefSO.InitUserWithServerData(*gameStateSO.tempServerUserModel);
            gameStateSO.SelectProfileStage(playerPrefSO.userModel());
            RequestUpload(isLoadInBackground);
            refreshPlayerInfoEvent.Raise();
        } else {
            RequestUpload(isLoadInBackground);
        }
        if (!isLoadInBackground) ShowMessage(Localized("Login successful"), true);
    }
    engine::Log::Debug("preload complete");
}

void Preloader::OnPreloadFail() {
    engine::Log::Error("Preload Data Fail");
    loadingText.SetActive(false);
    preloadCompleteEvent.Raise();
}

void Preloader::RequestUpload(bool isSaveInBackground) {
    networkSaveMeEvent.Raise(isSaveInBackground);
}

void Preloader::ShowMessage(const std::string& text, bool canClose) {
    openMenuWithDataEvent.Raise(messageMenuID.Value, text, canClose);
}

}  // namespace game
