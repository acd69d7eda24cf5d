/*
 * Turns the stored progress of one mode into the state of a single level button, and a click on it
 * into a restart at that level. Init does the whole refresh, taking the mode's look and unlock
 * limit from SetMode, so a button can be reused for another level or mode by calling it again.
 */
#include "game/menus/LevelItem.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/framework/GameEvent.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void LevelItem::Init(int level_, GameMode gameMode) {
    const int unlocked = SetMode(gameMode);
    level = level_;
    // Both numbers count from 0: an unlocked value of 4 opens levels 0 to 4, labelled 1 to 5.
    isUnlocked = unlocked >= level;
    levelText.SetText(isUnlocked ? std::to_string(level + 1) : std::string());
    lockIcon.SetActive(!isUnlocked);
    button.SetInteractable(isUnlocked);
    currentMarker.SetActive(level == GameStateSO::FurthestStage(gameMode, playerPrefSO.userModel()));
    const StageBestModel* best =
        isUnlocked ? playerPrefSO.StageBest(static_cast<std::int32_t>(gameMode), level) : nullptr;
    starCount = best ? levelCollection.Stars(gameMode, level, best->score) : 0;
    starRow.SetActive(starCount > 0);
    // With two stars earned the alphas are 1, 1 and 0.3; empty slots in the array are skipped.
    for (int i = 0; i < static_cast<int>(stars.size()); ++i)
        if (stars[i]) stars[i]->color.a = i < starCount ? 1.0f : EMPTY_STAR_ALPHA;
    // Named after what it shows, so a page can be read (and tapped) by level number.
    gameObject().name = "Level " + std::to_string(level + 1);
    gameObject().SetActive(true);
}

int LevelItem::SetMode(GameMode gameMode) {
    const bool extreme = gameMode == GameMode::Extreme;
    button.disabledColor = extreme ? extremeModeDisabledSprite : normalModeDisabledSprite;
    (extreme ? extremeModeSprite : normalModeSprite).ApplyTo(image);
    thisGameMode = gameMode;
    const UserModel& user = playerPrefSO.userModel();
    return extreme ? user.unlocked_extreme_stage : user.unlocked_stage;
}

void LevelItem::onClicked() {
    if (!isUnlocked) return;
    // The selection comes first, so listeners to the restart find the new stage in place.
    gameStateSO.SelectStage(thisGameMode, level);
    gameRestartEvent.Raise();
}

}  // namespace game
