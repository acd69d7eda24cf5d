#include "game/menus/LevelCompleteMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiText.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameUtil.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/PlayerStateSO.h"
#include "game/menus/MenuText.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void LevelCompleteMenu::OpenMenu() {
    Menu::OpenMenu();
    MenuText::Show(stageText,
                   MenuText::Captioned("Stage", GameUtil::FormatDouble(gameStateSO.currentStage + 1.0)));
    const std::string score = GameUtil::FormatDouble(playerStateSO.score);
    MenuText::Show(scoreText, score);
    // The gold earned counts up from nothing, quickly.
    coinsEarned_ = playerStateSO.score;
    countUpLeft_ = COUNT_UP_SECONDS;
    MenuText::Show(coinText, "+0");

    // Normal-mode progress decides, whatever the mode of this round: the round flow has already unlocked the
    // next stage, so u is the number of the stage just completed the first time.
    const int u = playerPrefSO.userModel().unlocked_stage;
    if (u >= 1 && u % ASK_REVIEW_EVERY_STAGES == 0 && gameStateSO.currentStage + 1 == u &&
        playerPrefSO.CanAskToReview() && hasStoreApp && hasStoreApp()) {
        canClose = false;
        StartRoutine(ShowAskReviewMenu());
    } else {
        canClose = true;
    }
}

void LevelCompleteMenu::Update(float deltaTime) {
    if (countUpLeft_ <= 0.0f) return;
    countUpLeft_ = std::max(0.0f, countUpLeft_ - deltaTime);
    const float t = 1.0f - countUpLeft_ / COUNT_UP_SECONDS;
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    // Built in place: g++ 12 mistakes "+" + string here for an overlapping copy (-Wrestrict).
    std::string earned = GameUtil::FormatDouble(std::round(coinsEarned_ * eased));
    earned.insert(earned.begin(), '+');
    MenuText::Show(coinText, earned);
}

engine::Routine LevelCompleteMenu::ShowAskReviewMenu() {
    canClose = false;
    co_await engine::WaitSeconds(ASK_REVIEW_DELAY_SECONDS);
    canClose = true;
    OpenAnotherMenu(askReviewMenuID);
}

void LevelCompleteMenu::OnHomeClick() {
    if (!canClose) return;
    Menu::CloseMenu();
    gameStateSO.SelectStage(gameStateSO.currentGameMode, gameStateSO.currentStage + 1);
    gamePendingEvent.Raise();
}

void LevelCompleteMenu::CloseMenu() {
    if (!canClose) return;
    Menu::CloseMenu();
    gameStateSO.SelectStage(gameStateSO.currentGameMode, gameStateSO.currentStage + 1);
    startGameEvent.Raise();
}

}  // namespace game
