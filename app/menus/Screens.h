#pragma once

namespace app::menus {

struct MenuContext;

// Each screen's builder, one file each in app/menus/ named after the screen: it makes the screen under the
// canvas with MakeMenu, wires its fields and listeners to the shared assets, and so adds it to the manager's
// list. The order they are called in is the list's (RoundMenus, ScreenMenus, BackendMenus).

void BuildStartMenu(MenuContext& c);
void BuildGameModeMenu(MenuContext& c);
/// The HUD.
void BuildInGameUi(MenuContext& c);
void BuildTutorialMenu(MenuContext& c);
void BuildGameOverMenu(MenuContext& c);
void BuildPauseMenu(MenuContext& c);
void BuildQuitMenu(MenuContext& c);
void BuildLevelCompleteMenu(MenuContext& c);
void BuildAskReviewMenu(MenuContext& c);
void BuildMessageMenu(MenuContext& c);
/// The input blocker over everything while a request is out.
void BuildBlocker(MenuContext& c);
/// Level select.
void BuildLevelMenu(MenuContext& context);
void BuildSettingsMenu(MenuContext& context);
void BuildGachaMenu(MenuContext& context);
/// The phone login and the linked account.
void BuildAccountMenu(MenuContext& context);
/// The choice between this device's and the server's copy of the profile.
void BuildSyncDataMenu(MenuContext& context);
/// The digit keypad that types into the phone and PIN fields.
void BuildKeypad(MenuContext& context);
/// "Turn your phone upright" over everything while a phone is held sideways.
void BuildTurnPhoneNotice(MenuContext& context);

}  // namespace app::menus
