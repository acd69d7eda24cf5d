#pragma once

#include "game/menus/Menu.h"

namespace engine {
class GameObject;
class UiImage;
class UiText;
}  // namespace engine

namespace game {

class FoodCollection;
class GameEvent;
class GameStateSO;
class StringVariable;
class VideoAdsButton;
struct PlayerStateSO;

/// What the GameOverMenu works with (shared assets, channels and its widgets), given when it is added.
struct GameOverMenuWiring {
    GameStateSO& gameStateSO;
    PlayerStateSO& playerStateSO;
    StringVariable& inGameMenuID;
    /// Raised by Retry, after the way home.
    GameEvent& startGameEvent;
    GameEvent& gamePendingEvent;
    GameEvent& revivePlayerEvent;
    const FoodCollection& foodCollection;
    engine::GameObject& videoAdsHolder;
    /// Its fill shrinks from 1 to 0 over the offer.
    engine::UiImage& videoAdsCountdownImage;
    VideoAdsButton& videoAdsButton;
    engine::UiText& scoreText;
    /// Whole seconds left of the offer, inside the ring.
    engine::UiText& videoAdsCountdownText;
    /// The food that made the character sick, beside the sick face; hidden when the round ended otherwise.
    engine::GameObject& wrongFood;
    engine::UiImage& wrongFoodImage;
};

/// The end of a lost round: the score, Retry and Home at once and, once per round, a five-second revive
/// offer through a rewarded video above them. A watched video revives the character; closing the menu (Home)
/// sends the player back to the start menu.
class GameOverMenu : public Menu, public GameOverMenuWiring {
  public:
    using Wiring = GameOverMenuWiring;
    GameOverMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    /// Seconds left of the revive offer.
    float videoAdsCountdownCounter = 0.0f;

    void Init() override;
    void OpenMenu() override;
    using Menu::OpenMenu;
    /// The video button's reward: back into the round without passing the start menu.
    void OnShowAdsSuccess();
    /// Raises gamePendingEvent, then closes.
    void CloseMenu() override;
    /// The same stage again, through the round flow that Play starts: the way home, then a new round.
    void OnRetryClick();

  protected:
    void Update(float deltaTime) override;
};

}  // namespace game
