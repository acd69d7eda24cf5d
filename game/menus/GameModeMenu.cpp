/*
 * Switches the current game mode and keeps the menu's lock and marks in step with it. Both choices
 * store the mode first, then raise the change event, then redraw, so listeners and marks read the
 * new mode. Whether Extreme is open is worked out from the profile each time it is needed and
 * never stored here.
 */
#include "game/menus/GameModeMenu.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/framework/GameEvent.h"
#include "game/framework/StringStringBoolGameEvent.h"
#include "game/framework/StringVariable.h"
#include "game/gameplay/GameStateSO.h"
#include "game/menus/MenuText.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void GameModeMenu::NormalMode() {
    // The mode choice keeps the stage; level select is the screen that picks one.
    gameStateSO.SelectStage(GameMode::Normal, gameStateSO.currentStage);
    gameModeChangeEvent.Raise();
    Refresh();
}

void GameModeMenu::ExtremeMode() {
    gameStateSO.SelectStage(GameMode::Extreme, gameStateSO.currentStage);
    gameModeChangeEvent.Raise();
    Refresh();
}

bool GameModeMenu::IsExtremeModeUnlocked() const {
    // Reaching the required stage exactly is enough to open the mode.
    return playerPrefSO.userModel().unlocked_stage >= GameStateSO::EXTREME_MODE_UNLOCKED_STAGE;
}

namespace {

std::string LockedText() {
    return MenuText::Filled("Extreme Mode Locked Description",
                            std::to_string(GameStateSO::EXTREME_MODE_UNLOCKED_STAGE));
}

}  // namespace

void GameModeMenu::OnExtremeModeLockClick() {
    // The lock's message has nothing to explain once the mode is open, so a tap then raises no
    // event.
    if (IsExtremeModeUnlocked()) return;
    openMenuWithDataEvent.Raise(messageMenuID.Value, LockedText(), true);
}

void GameModeMenu::OnEnable() {
    Refresh();
}

void GameModeMenu::Refresh() {
    const bool unlocked = IsExtremeModeUnlocked();
    // ExtremeMode does not ask about the lock itself, so this button state is what holds the
    // choice back.
    extremeModeButton.SetInteractable(unlocked);
    extremeModeLock.SetActive(!unlocked);
    if (!unlocked) MenuText::Show(extremeModeLockText, LockedText());
    const bool extreme = gameStateSO.currentGameMode == GameMode::Extreme;
    normalModeSelected.SetActive(!extreme);
    extremeModeSelected.SetActive(extreme);
}

}  // namespace game
