#pragma once

#include "game/menus/Menu.h"

namespace engine {
class GameObject;
class UiButton;
class UiText;
}  // namespace engine

namespace game {

class GameEvent;
class GameStateSO;
class PlayerPrefSO;
class StringStringBoolGameEvent;
class StringVariable;

/// What the GameModeMenu works with (shared assets, channels and its widgets), given when it is added.
struct GameModeMenuWiring {
    GameStateSO& gameStateSO;
    GameEvent& gameModeChangeEvent;
    PlayerPrefSO& playerPrefSO;
    /// Where a tap on the lock says why it is locked (the message menu).
    StringStringBoolGameEvent& openMenuWithDataEvent;
    StringVariable& messageMenuID;
    engine::UiButton& extremeModeButton;
    /// Covers the Extreme button while it is locked.
    engine::GameObject& extremeModeLock;
    engine::UiText& extremeModeLockText;
    /// Marks beside each button showing the current mode.
    engine::GameObject& normalModeSelected;
    engine::GameObject& extremeModeSelected;
};

/// The mode choice: Normal or Extreme. Extreme stays locked until the profile has completed
/// GameStateSO::EXTREME_MODE_UNLOCKED_STAGE Normal stages; the lock is shown each time the menu opens.
class GameModeMenu : public Menu, public GameModeMenuWiring {
  public:
    using Wiring = GameModeMenuWiring;
    GameModeMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    void NormalMode();
    void ExtremeMode();
    /// Whether the profile has opened Extreme mode.
    bool IsExtremeModeUnlocked() const;
    /// Redraws the lock and the current-mode marks.
    void Refresh();
    /// The tap on the locked Extreme card: a message says what opens it.
    void OnExtremeModeLockClick();

  protected:
    void OnEnable() override;
};

}  // namespace game
