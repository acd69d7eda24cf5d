/*
 * Fills the lost round's card and times its revive offer. OpenMenu reads the round's state and
 * restarts the countdown, which Update drains before hiding the offer. The ways out differ in
 * their events: a watched video skips gamePendingEvent and raises revivePlayerEvent, while closing
 * raises gamePendingEvent, which a retry follows with startGameEvent.
 */
#include "game/menus/GameOverMenu.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/ads/VideoAdsButton.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/GameEvent.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/PlayerStateSO.h"
#include "game/menus/FoodPicture.h"
#include "game/menus/MenuText.h"

namespace game {

void GameOverMenu::Init() {
    Menu::Init();
    videoAdsButton.onShowAdsSuccess = GameDelegate([this] { OnShowAdsSuccess(); });
}

void GameOverMenu::OpenMenu() {
    Menu::OpenMenu();
    MenuText::Show(scoreText, std::to_string(playerStateSO.score));
    const FoodModel* wrong = foodCollection.Get(playerStateSO.wrongFoodId);
    if (wrong) ShowFoodPicture(wrongFoodImage, *wrong);
    wrongFood.SetActive(wrong != nullptr);
    videoAdsHolder.SetActive(gameStateSO.canRevive);
    // Set even when no revive is offered; Update then just drains it behind the hidden holder.
    videoAdsCountdownCounter = GameStateSO::REVIVE_COUNTDOWN_TIME_LIMIT;
    videoAdsCountdownImage.fillAmount = 1.0f;
    videoAdsButton.Reset();
}

void GameOverMenu::Update(float deltaTime) {
    if (videoAdsCountdownCounter > 0.0f) {
        videoAdsCountdownCounter -= deltaTime;
        videoAdsCountdownImage.fillAmount =
            std::fmax(0.0f, videoAdsCountdownCounter / GameStateSO::REVIVE_COUNTDOWN_TIME_LIMIT);
        // Rounded up: with 2.4 of five seconds left the text reads 3 and the ring stands at 0.48,
        // so 0 shows only once time is out.
        videoAdsCountdownText.SetText(
            std::to_string(static_cast<int>(std::ceil(std::fmax(0.0f, videoAdsCountdownCounter)))));
        return;
    }
    // Reached from the frame after the counter runs out; hiding the holder makes this step run
    // once per offer.
    if (videoAdsHolder.activeSelf()) {
        videoAdsCountdownImage.fillAmount = 0.0f;
        videoAdsCountdownCounter = 0.0f;
        videoAdsHolder.SetActive(false);
    }
}

void GameOverMenu::OnShowAdsSuccess() {
    // The plain close: this way back into the round must not send the player to the start menu.
    Menu::CloseMenu();
    OpenAnotherMenu(inGameMenuID);
    revivePlayerEvent.Raise();
}

void GameOverMenu::CloseMenu() {
    gamePendingEvent.Raise();
    Menu::CloseMenu();
}

void GameOverMenu::OnRetryClick() {
    CloseMenu();
    startGameEvent.Raise();
}

}  // namespace game
