/*
 * Draws the hub from the profile and the round state, and turns its clicks into a daily gift or a
 * new round. Opening redraws the labels first, then decides whether the Extreme notice appears;
 * the frame update later records that notice as seen. Drawing and taking the gift both ask GiftDay
 * for the date, so the button and the click go by the same clock.
 */
#include "game/menus/StartMenu.h"

#include "engine/GameObject.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameUtil.h"
#include "game/gameplay/GameStateSO.h"
#include "game/menus/MenuText.h"
#include "game/profile/DailyGift.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void StartMenu::OpenMenu() {
    Menu::OpenMenu();
    UpdatePlayerInfo();
    CheckShowExtremeModeAvailable();
}

void StartMenu::UpdatePlayerInfo() {
    MenuText::Show(goldText, GameUtil::FormatDouble(static_cast<double>(playerPrefSO.userModel().gold)));
    ShowStage();
    const bool normal = gameStateSO.currentGameMode == GameMode::Normal;
    MenuText::Show(gameModeText, MenuText::Localize(normal ? "-Normal Mode-" : "-Extreme Mode-"));
    playButton.color = normal ? normalModePlayButton : extremeModePlayButton;
    const std::optional<std::string> today = GiftDay();
    const bool giftDue = today && playerPrefSO.IsDailyGiftDue(*today);
    // The amount is worked out only for a gift that is due; otherwise the label keeps its old
    // text, unseen because the button is hidden.
    if (giftDue) {
        const UserModel& user = playerPrefSO.userModel();
        const std::int64_t gold =
            dailyGift.GoldFor(dailyGift.StreakOn(user.gift_day, user.gift_streak, *today));
        MenuText::Show(dailyGiftText, "+" + GameUtil::FormatDouble(static_cast<double>(gold)));
    }
    dailyGiftButton.SetActive(giftDue);
}

std::optional<std::string> StartMenu::GiftDay() const {
    if (playerPrefSO.IsAccessTokenValid()) {
        const std::optional<engine::Instant> server = gameStateSO.ServerNow();
        // No fallback to the device's clock here: without a server time the button stays hidden
        // and a click does nothing.
        if (!server) return std::nullopt;
        return DailyGift::DayOf(*server);
    }
    return DailyGift::DayOf(now());
}

void StartMenu::OnDailyGiftClick() {
    const std::optional<std::string> today = GiftDay();
    // Checked again at the click, since the day may have changed since the button was drawn. A
    // result of zero or less ends it before any sound, save or upload.
    if (!today || playerPrefSO.TakeDailyGift(*today, dailyGift) <= 0) return;
    audioPlaySfxEvent.Raise(&giftAudioSO);
    playerPrefSO.SaveUserInPlayerPref();
    networkSaveMeEvent.Raise(true);
    UpdatePlayerInfo();
}

void StartMenu::ShowStage() {
    const int furthest = GameStateSO::FurthestStage(gameStateSO.currentGameMode, playerPrefSO.userModel());
    // Stages count from zero inside, so a furthest stage of 3 is shown as 4.
    MenuText::Show(stageText, MenuText::Captioned("Stage", GameUtil::FormatDouble(furthest + 1.0)));
}

void StartMenu::CheckShowExtremeModeAvailable() {
    bool show = false;
    if (playerPrefSO.userModel().unlocked_stage >= GameStateSO::EXTREME_MODE_UNLOCKED_STAGE &&
        !playerPrefSO.HasShownExtremeModeAvailable())
        show = true;
    // Set on every opening, also to false, so a flag left by an earlier opening does not linger.
    extremeNoticeOnScreen_ = show;
    extremeModeAvailableDescription.SetActive(show);
}

void StartMenu::Update(float deltaTime) {
    Menu::Update(deltaTime);
    // Stored as shown once a frame has run with it open, so the notice is drawn before it counts as seen.
    if (extremeNoticeOnScreen_) {
        // Cleared first, so the preference is written once per opening and not every frame.
        extremeNoticeOnScreen_ = false;
        playerPrefSO.SetHasShownExtremeModeAvailable(true);
    }
}

void StartMenu::UpdateLocalization() {
    Menu::UpdateLocalization();
    ShowStage();
    MenuText::Show(
        gameModeText,
        MenuText::Localize(gameStateSO.currentGameMode == GameMode::Normal ? "Normal Mode" : "Extreme Mode"));
}

bool StartMenu::OnBackKey() {
    OpenAnotherMenu(quitMenuID);
    return true;
}

void StartMenu::OnStartButtonClick() {
    // Play goes on from the furthest stage of the mode, whatever stage was replayed last.
    gameStateSO.SelectStage(
        gameStateSO.currentGameMode,
        GameStateSO::FurthestStage(gameStateSO.currentGameMode, playerPrefSO.userModel()));
    // Raised after the stage is selected, so listeners find it already set.
    startGameEvent.Raise();
    CloseMenu();
}

}  // namespace game
