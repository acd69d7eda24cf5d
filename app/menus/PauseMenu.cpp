/*
 * Builds the pause dialog with resume, settings and home buttons. The menu component is created
 * first, since its wiring holds just events and a menu ID. The widgets then go under its object,
 * and the button listeners call back into it.
 */
#include "app/menus/Screens.h"

#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/menus/PauseMenu.h"

namespace app::menus {

using engine::GameObject;
using engine::UiText;

void BuildPauseMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    // The back key resumes.
    auto& menu = MakeMenu<game::PauseMenu>(c, a.pauseMenuID, {},
                                           game::PauseMenu::Wiring{
                                               .startCountdownEvent = a.startCountdownEvent,
                                               .gamePendingEvent = a.gamePendingEvent,
                                               .settingsMenuID = a.settingsMenuID,
                                           });
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    // The scrim comes before the dialog because later siblings draw on top; the other way round it
    // would dim the buttons too.
    Scrim(c.scene, root);

    GameObject& panel = Dialog(s, root, {0, 0}, {860, 1000});
    Emoji(s, panel, "Icon", "⏸️", TOP, {0, 40}, 150);
    Bold(LocalizedTextAt(s, panel, "Title", "Paused", TOP, {0, 210}, {780, 110}, 76), palette::INK);
    engine::UiButton& resume =
        Button(s, panel, "ResumeButton", "Resume", TOP, {0, 390}, {680, 180}, palette::FRESH);
    // Relies on Button having put a UiText caption under its object. The larger size suits this
    // button, which is 180 high against 150 for the other two.
    Lifted(*resume.gameObject().GetComponentInChildren<UiText>()).SetFontSize(64);
    resume.onClick.AddListener([&menu] { menu.CloseMenu(); });
    Button(s, panel, "PauseSettingsButton", "Settings", TOP, {0, 610}, {680, 150}, palette::SKY)
        .onClick.AddListener([&menu] { menu.OnSettingsClick(); });
    Button(s, panel, "PauseHomeButton", "Home", TOP, {0, 800}, {680, 150}, palette::MUTED)
        .onClick.AddListener([&menu] { menu.OnHomeClick(); });
}

}  // namespace app::menus
