#pragma once

#include <string>

#include "game/menus/Menu.h"

namespace engine {
class UiText;
}

namespace game {

class BoolGameEvent;
class GameEvent;
class GameStateSO;
class PlayerPrefSO;
class StringStringBoolGameEvent;
class StringVariable;
struct UserModel;

/// What the SyncDataMenu works with (shared assets, channels and its widgets), given when it is added.
struct SyncDataMenuWiring {
    GameStateSO& gameStateSO;
    PlayerPrefSO& playerPrefSO;
    StringVariable& messageMenuID;
    BoolGameEvent& networkSaveMeEvent;
    GameEvent& refreshPlayerInfoEvent;
    StringStringBoolGameEvent& openAnotherMenuEvent;
    engine::UiText& localGoldText;
    engine::UiText& localUnlockedStageText;
    engine::UiText& localUpdatedAtText;
    engine::UiText& serverGoldText;
    engine::UiText& serverUnlockedStageText;
    engine::UiText& serverUpdatedAtText;
};

/// Opened by the start-up load when the device's profile and the server's belong to different lines of
/// saves: shows both copies (gold, stage, save time) side by side and keeps the one the player picks. Every
/// close uploads the resulting profile in the foreground, so the server ends up holding the choice under the
/// device's save id.
class SyncDataMenu : public Menu, public SyncDataMenuWiring {
  public:
    using Wiring = SyncDataMenuWiring;
    SyncDataMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    // The screen's own parts and settings, set by its builder.
    /// False while open; true once an upload succeeded while it was open.
    bool hasDecision = false;

    /// Fills both columns, then shows the menu.
    void OpenMenu() override;
    using Menu::OpenMenu;
    /// Keeps the device's data (and uploads it).
    void OnUseLocalDataClick();
    /// Takes the server's data under the device's save id (and uploads it).
    void OnUseServerDataClick();
    /// Closes the menu and requests a foreground upload of the profile as it now is.
    void CloseMenu() override;
    /// Bound on the menu's own object, so only an upload finishing while the menu shows closes it.
    void OnNetworkSaveMeSuccess();

    /// A save time as the device shows it: converted to local time (a text without a zone is UTC) and
    /// written "dd MMMM yyyy h:mm tt"; "-" when empty or unreadable.
    static std::string FormatUpdatedAt(const std::string& updatedAt);

  private:
    static void Fill(const UserModel* user, engine::UiText& gold, engine::UiText& stage,
                     engine::UiText& updatedAt);
};

}  // namespace game
