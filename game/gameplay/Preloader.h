#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class BoolGameEvent;
class DynamicPoolSO;
class EquipCollection;
class FoodCollection;
class GameEvent;
class GameStateSO;
class LevelCollection;
class PlayerPrefSO;
class StringGameEvent;
class StringStringBoolGameEvent;
class StringVariable;

/// What a Preloader works with, given when it is added.
struct PreloaderWiring {
    GameStateSO& gameStateSO;
    DynamicPoolSO& dynamicPoolSO;
    StringVariable& messageMenuID;
    StringVariable& syncDataMenuID;
    PlayerPrefSO& playerPrefSO;
    FoodCollection& foodCollection;
    EquipCollection& equipCollection;
    LevelCollection& levelCollection;
    /// The shared assets are ready: responders initialise themselves (the menu manager first of all).
    GameEvent& initManagerEvent;
    /// Raised right after initManagerEvent: responders prepare the first screen.
    GameEvent& prepareSceneEvent;
    BoolGameEvent& networkGetVersionEvent;
    BoolGameEvent& networkRefreshTokenEvent;
    BoolGameEvent& networkGetMeEvent;
    GameEvent& preloadCompleteEvent;
    StringGameEvent& openMenuEvent;
    StringStringBoolGameEvent& openMenuWithDataEvent;
    BoolGameEvent& networkSaveMeEvent;
    GameEvent& refreshPlayerInfoEvent;
    /// The loading label, shown while a background load runs.
    engine::GameObject& loadingText;
};

/// The scene object that starts the game. Its Start puts every shared asset into its start-of-run state,
/// loads the profile, opens on the first Normal stage not yet completed, lets the other components set
/// themselves up through initManagerEvent and prepareSceneEvent, and hands over to PreloadData. Nothing else
/// resets shared assets.
class Preloader : public engine::Component, public PreloaderWiring {
  public:
    using Wiring = PreloaderWiring;
    explicit Preloader(const Wiring& wiring) : Wiring(wiring) {}

    /// Whether a backend exists to load from. Without one the start makes no request: the game plays offline
    /// and the load is complete at once.
    bool hasBackend = true;

    /// One step of the load that brings the local profile in line with the backend: requests the first piece
    /// not yet known (required version, refreshed token, server profile) and returns; each success calls it
    /// again. Once all is known it marks the run loaded and keeps the local copy, adopts the server's, or
    /// lets the player choose. In the background a loading label shows and failures end it quietly; in the
    /// foreground (after a login) the backend client shows its blocker and messages.
    void PreloadData(bool isLoadInBackground);
    /// Ends the load without success: the game goes on offline and a later upload request tries again.
    void OnPreloadFail();

  protected:
    void Start() override;

  private:
    void RequestUpload(bool isSaveInBackground);
    void ShowMessage(const std::string& text, bool canClose);
};

}  // namespace game
