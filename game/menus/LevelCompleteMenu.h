#pragma once

#include <functional>

#include "engine/Routine.h"
#include "engine/SystemInfo.h"
#include "game/menus/Menu.h"

namespace engine {
class UiText;
}

namespace game {

class GameEvent;
class GameStateSO;
class PlayerPrefSO;
class StringVariable;
struct PlayerStateSO;

/// What the LevelCompleteMenu works with (shared assets, channels and its widgets), given when it is added.
struct LevelCompleteMenuWiring {
    GameEvent& startGameEvent;
    /// Home: back to the start menu, on the next stage.
    GameEvent& gamePendingEvent;
    GameStateSO& gameStateSO;
    PlayerStateSO& playerStateSO;
    PlayerPrefSO& playerPrefSO;
    StringVariable& askReviewMenuID;
    engine::UiText& stageText;
    engine::UiText& scoreText;
    engine::UiText& coinText;
};

/// The end of a won round: stage, score and the gold it paid. Closing it starts the next stage. After every
/// third Normal stage completed for the first time it asks once, a second later, for a store review, on a
/// device whose store app can take the link.
class LevelCompleteMenu : public Menu, public LevelCompleteMenuWiring {
  public:
    using Wiring = LevelCompleteMenuWiring;
    LevelCompleteMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    /// Seconds between the opening and the review prompt.
    static constexpr double ASK_REVIEW_DELAY_SECONDS = 1.0;
    /// The prompt comes after stages whose number is a multiple of this.
    static constexpr int ASK_REVIEW_EVERY_STAGES = 3;
    /// Seconds the gold earned takes to count up.
    static constexpr float COUNT_UP_SECONDS = 0.6f;

    /// False while the review prompt is due.
    bool canClose = true;
    /// Whether a store app can take the review link; without one the prompt is never shown.
    std::function<bool()> hasStoreApp = &engine::SystemInfo::HasStoreApp;

    void OpenMenu() override;
    using Menu::OpenMenu;
    /// Ignored while the prompt is due; otherwise closes, moves to the next stage and starts it.
    void CloseMenu() override;
    /// Like the close, but to the start menu instead of straight into the next stage.
    void OnHomeClick();

  protected:
    void Update(float deltaTime) override;

  private:
    engine::Routine ShowAskReviewMenu();
    double coinsEarned_ = 0.0;
    float countUpLeft_ = 0.0f;
};

}  // namespace game
