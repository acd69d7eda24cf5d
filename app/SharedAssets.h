#pragma once

#include <memory>

#include "game/audio/GameSounds.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/GameEvent.h"
#include "game/framework/ParticleSystemVector3GameEvent.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringStringBoolGameEvent.h"
#include "game/framework/StringStringGameEvent.h"
#include "game/framework/StringStringStringGameEvent.h"
#include "game/framework/StringVariable.h"
#include "game/framework/Vector2BoolIntGameEvent.h"
#include "game/framework/Vector2IntGameEvent.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/PlayerStateSO.h"
#include "game/menus/localization/LocalizationService.h"
#include "game/profile/PlayerPrefSO.h"

namespace engine {
class PreferenceStore;
class Resources;
}  // namespace engine

namespace app {

struct EditTimeData;

/// The game's shared assets: every channel, the menu identifiers, the state and profile assets. They are
/// made before the scene and live longer than it, as edit-time assets outlive a scene that loads.
struct SharedAssets {
    SharedAssets(EditTimeData& data, engine::PreferenceStore& store, const engine::Resources& resources);

    // Start-up.
    game::GameEvent initManagerEvent;
    game::GameEvent prepareSceneEvent;
    // Menus.
    game::StringGameEvent openMenuEvent;
    game::StringGameEvent closeMenuEvent;
    game::StringStringBoolGameEvent openMenuWithDataEvent;
    game::StringGameEvent onCloseMenuEvent;
    // A round.
    game::GameEvent startGameEvent;
    game::GameEvent gameRestartEvent;
    game::GameEvent startCountdownEvent;
    game::GameEvent startSpawnFoodEvent;
    game::Vector2BoolIntGameEvent mouseDownEvent;
    game::Vector2BoolIntGameEvent mouseUpEvent;
    game::GameEvent updateSequenceEvent;
    game::Vector2IntGameEvent nearMissEvent;
    /// A right food eaten: the mouth's world position and the points it scored.
    game::Vector2IntGameEvent eatScoreEvent;
    game::GameEvent gameOverEvent;
    game::GameEvent levelCompleteEvent;
    game::GameEvent revivePlayerEvent;
    game::GameEvent gamePendingEvent;
    game::GameEvent gameModeChangeEvent;
    /// A round stops for the pause menu: the spawner stops and clears the field, the HUD stops its countdown.
    game::GameEvent pauseGameEvent;
    /// The window came back after it was minimised or lost focus.
    game::GameEvent applicationResumedEvent;
    /// The phone turned on its side (true) or upright again (false).
    game::BoolGameEvent phoneSidewaysEvent;
    /// The player asked to leave the game.
    game::GameEvent quitGameEvent;
    game::ParticleSystemVector3GameEvent playParticleEffectEvent;
    // Sound, settings, profile.
    game::AudioSOGameEvent playSfxEvent;
    game::GameEvent updateSfxVolumeEvent;
    game::GameEvent updateBgmVolumeEvent;
    game::GameEvent updateLocaleEvent;
    game::GameEvent refreshPlayerInfoEvent;
    // Backend.
    game::BoolGameEvent networkGetVersionEvent;
    game::BoolGameEvent networkRefreshTokenEvent;
    game::BoolGameEvent networkGetMeEvent;
    game::BoolGameEvent networkSaveMeEvent;
    game::BoolGameEvent networkPreloadSuccessEvent;
    game::GameEvent networkPreloadFailEvent;
    game::BoolGameEvent preloadDataEvent;
    game::GameEvent preloadCompleteEvent;
    game::GameEvent networkSaveMeSuccessEvent;
    game::StringStringGameEvent networkLoginEvent;
    game::StringGameEvent networkSendPhonePinEvent;
    game::StringStringStringGameEvent networkAuthEvent;
    game::GameEvent networkSendPinSuccessEvent;
    game::GameEvent networkAuthSuccessEvent;
    game::GameEvent networkDeleteAccountEvent;

    // Menu identifiers.
    game::StringVariable startMenuID;
    game::StringVariable gameModeMenuID;
    game::StringVariable tutorialMenuID;
    game::StringVariable inGameUiID;
    game::StringVariable& inGameMenuID = inGameUiID;  // the HUD goes by both names
    game::StringVariable gameOverMenuID;
    game::StringVariable levelCompleteMenuID;
    game::StringVariable askReviewMenuID;
    game::StringVariable levelMenuID;
    game::StringVariable settingsMenuID;
    game::StringVariable messageMenuID;
    game::StringVariable blockerID;
    game::StringVariable syncDataMenuID;
    game::StringVariable accountMenuID;
    game::StringVariable gachaMenuID;
    game::StringVariable pauseMenuID;
    game::StringVariable quitMenuID;

    EditTimeData& data;
    /// The data folder, for the settings and text assets read while the scene is built.
    const engine::Resources& resources;
    Localization::LocalizationService localization;
    game::DynamicPoolSO dynamicPoolSO;
    game::GameStateSO gameStateSO;
    game::PlayerStateSO playerStateSO;
    game::PlayerPrefSO playerPrefSO;
    game::GameSounds sounds;
};

}  // namespace app
