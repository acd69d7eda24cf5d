/*
 * Sets up the shared assets: the initialiser list builds the members that depend on the edit-time
 * data or the preference store, then the body loads the sounds and names the menus.
 */
#include "app/SharedAssets.h"

#include "app/EditTimeData.h"
#include "engine/SystemInfo.h"

namespace app {
namespace {

void Name(game::StringVariable& id, const char* value) {
    id.Value = value;
}

}  // namespace

// Members are constructed in the order the struct declares them, whatever the order of this list.
SharedAssets::SharedAssets(EditTimeData& editTimeData, engine::PreferenceStore& store,
                           const engine::Resources& resources)
    : data(editTimeData),
      resources(resources),
      localization(store, resources, engine::SystemInfo::LanguageName(engine::SystemInfo::Language())),
      gameStateSO(editTimeData.foodCollection, editTimeData.levelCollection),
      playerPrefSO(store, editTimeData.equipCollection) {
    sounds.Load(editTimeData.sounds);
    Name(startMenuID, "StartMenu");
    Name(gameModeMenuID, "GameModeMenu");
    Name(tutorialMenuID, "TutorialMenu");
    // This also sets inGameMenuID, which is a reference to the same variable.
    Name(inGameUiID, "InGameUi");
    Name(gameOverMenuID, "GameOverMenu");
    Name(levelCompleteMenuID, "LevelCompleteMenu");
    Name(askReviewMenuID, "AskReviewMenu");
    Name(levelMenuID, "LevelMenu");
    Name(settingsMenuID, "SettingsMenu");
    Name(messageMenuID, "MessageMenu");
    Name(blockerID, "Blocker");
    Name(syncDataMenuID, "SyncDataMenu");
    Name(accountMenuID, "AccountMenu");
    Name(gachaMenuID, "GachaMenu");
    Name(pauseMenuID, "PauseMenu");
    Name(quitMenuID, "QuitMenu");
}

}  // namespace app
