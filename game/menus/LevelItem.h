#pragma once

#include <array>

#include "engine/Color.h"
#include "engine/Component.h"
#include "game/gameplay/GameMode.h"
#include "game/menus/UiLook.h"

namespace engine {
class GameObject;
class UiButton;
class UiImage;
class UiText;
}  // namespace engine

namespace game {

class GameEvent;
class GameStateSO;
class LevelCollection;
class PlayerPrefSO;

/// What the LevelItem works with (shared assets, channels and its widgets), given when it is added.
struct LevelItemWiring {
    GameStateSO& gameStateSO;
    PlayerPrefSO& playerPrefSO;
    GameEvent& gameRestartEvent;
    engine::UiText& levelText;
    engine::UiImage& image;
    engine::UiButton& button;
    /// Shown on locked levels; optional.
    engine::GameObject& lockIcon;
    /// Shown on the level that Play would start (the mode's furthest stage).
    engine::GameObject& currentMarker;
    /// The stars a completed level has earned, shown on completed levels only: the earned ones whole, the
    /// others faint.
    const LevelCollection& levelCollection;
    engine::GameObject& starRow;
    std::array<engine::UiImage*, 3> stars;
};

/// One numbered button of the level select grid. Unlocked levels show their number and restart the game
/// there when clicked, completed ones with the stars of their best score; locked ones show no number and take
/// no clicks.
class LevelItem : public engine::Component, public LevelItemWiring {
  public:
    using Wiring = LevelItemWiring;
    explicit LevelItem(const Wiring& wiring) : Wiring(wiring) {}

    /// The button image's look in each mode.
    UiLook normalModeSprite;
    UiLook extremeModeSprite;
    /// The locked look in each mode: the button's disabled tint, laid over the mode's look.
    engine::Color normalModeDisabledSprite{0.6f, 0.6f, 0.65f, 0.5f};
    engine::Color extremeModeDisabledSprite{0.6f, 0.6f, 0.65f, 0.5f};

    /// How much of a star not earned shows.
    static constexpr float EMPTY_STAR_ALPHA = 0.3f;

    // Run time.
    GameMode thisGameMode = GameMode::Normal;
    int level = 0;

    bool IsUnlocked() const { return isUnlocked; }
    /// Stars of the best score, 0 for a level not completed.
    int StarCount() const { return starCount; }

    /// Shows `level` (from 0) of `gameMode` as unlocked or locked by the stored progress.
    void Init(int level, GameMode gameMode);
    /// Takes the mode's look; returns the highest unlocked level of that mode.
    int SetMode(GameMode gameMode);
    /// The click of an unlocked button: makes this level and mode current and restarts the game there.
    void onClicked();

  private:
    bool isUnlocked = false;
    int starCount = 0;
};

}  // namespace game
