#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/Color.h"
#include "engine/DateTime.h"
#include "game/menus/Menu.h"

namespace engine {
class GameObject;
class UiImage;
class UiText;
}  // namespace engine

namespace game {

class AudioSO;
class AudioSOGameEvent;
class BoolGameEvent;
class DailyGift;
class GameEvent;
class GameStateSO;
class PlayerPrefSO;
class StringVariable;

/// What the StartMenu works with (shared assets, channels and its widgets), given when it is added.
struct StartMenuWiring {
    GameEvent& startGameEvent;
    PlayerPrefSO& playerPrefSO;
    GameStateSO& gameStateSO;
    StringVariable& quitMenuID;
    engine::UiImage& playButton;
    engine::UiText& goldText;
    engine::UiText& gameModeText;
    engine::UiText& stageText;
    engine::GameObject& extremeModeAvailableDescription;
    /// The daily gift's button, shown while today's gift is due, with the gold it gives.
    engine::GameObject& dailyGiftButton;
    engine::UiText& dailyGiftText;
    const DailyGift& dailyGift;
    /// Asks for the upload of the profile after the gift.
    BoolGameEvent& networkSaveMeEvent;
    /// The gift's sound, played on the sound channel.
    AudioSO& giftAudioSO;
    AudioSOGameEvent& audioPlaySfxEvent;
};

/// The hub between rounds: gold, stage and mode, the play button in the mode's colours, the once-only
/// notice that Extreme mode has opened, and the doors to the other screens.
class StartMenu : public Menu, public StartMenuWiring {
  public:
    using Wiring = StartMenuWiring;
    StartMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    /// The device's clock; the daily gift of a profile that is not linked goes by its calendar day.
    std::function<engine::Instant()> now = &engine::DateTime::Now;

    /// The play button's look in each mode. The game has no art files, so a look is a colour.
    engine::Color normalModePlayButton = engine::Color::White();
    engine::Color extremeModePlayButton = engine::Color::White();

    void OpenMenu() override;
    using Menu::OpenMenu;
    void UpdateLocalization() override;

    /// Redraws gold, stage, mode and the play button from the profile and the round state.
    void UpdatePlayerInfo();
    /// Shows the Extreme notice on the openings after ten Normal stages until it has been on screen, and
    /// never again: an opening closed in the same frame (Retry passes through this menu) does not use it up.
    void CheckShowExtremeModeAvailable();
    /// Starts a round on the mode's furthest stage, then leaves: the round's menus are open before this one
    /// closes.
    void OnStartButtonClick();
    /// Takes today's gift: its gold, the days in a row, saved and uploaded.
    void OnDailyGiftClick();
    /// The back key on the hub asks whether to quit.
    bool OnBackKey() override;

  protected:
    void Update(float deltaTime) override;

  private:
    void ShowStage();
    /// The calendar day the daily gift goes by: a linked profile's by the server's clock (none until the
    /// server has told it), so a device clock set ahead gains nothing; otherwise the device's.
    std::optional<std::string> GiftDay() const;

    bool extremeNoticeOnScreen_ = false;
};

}  // namespace game
