/*
 * Builds the prompt that asks the player for a review: a scrim, a dialog with five stars and two
 * texts, and two answers. The menu component is made first, because its object is the root for the
 * rest and both buttons call back into it.
 */
#include "app/menus/Screens.h"

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/menus/AskReviewMenu.h"

namespace app::menus {

using engine::GameObject;
using engine::UiText;

void BuildAskReviewMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    auto& menu = MakeMenu<game::AskReviewMenu>(c, a.askReviewMenuID, {},
                                               game::AskReviewMenu::Wiring{
                                                   .playerPrefSO = a.playerPrefSO,
                                               });
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;
    Scrim(c.scene, root);

    // Higher than the level-complete menu's buttons, so a tap meant for Next Stage as the prompt comes up
    // answers nothing.
    GameObject& panel = Dialog(s, root, {0, -200}, {920, 980});
    // Five stars in steps of 140 from -280 give -280, -140, 0, 140 and 280, a row centred on the
    // dialog. At 110 wide they leave gaps of 30; another count needs a new starting offset.
    for (int i = 0; i < 5; ++i)
        Emoji(s, panel, "Star", "⭐", TOP, {-280.0f + 140.0f * static_cast<float>(i), 110}, 110);
    Bold(LocalizedTextAt(s, panel, "Title", "Enjoying Chomp Chain?", TOP, {0, 260}, {840, 100}, 60),
         palette::INK);
    LocalizedTextAt(s, panel, "Description", "Review Prompt Description", TOP, {0, 420}, {800, 200}, 40,
                    palette::MUTED);
    engine::UiButton& yes =
        Button(s, panel, "RateUsButton", "Rate Us", TOP, {0, 650}, {640, 160}, palette::ACCENT);
    // The caption is found by type among the button's children, so it has to exist already, which
    // Button sees to when given a text.
    Lifted(*yes.gameObject().GetComponentInChildren<UiText>());
    yes.onClick.AddListener([&menu] { menu.OnYesClick(); });
    Button(s, panel, "NoThanksButton", "No thanks", TOP, {0, 845}, {640, 150}, palette::MUTED)
        .onClick.AddListener([&menu] { menu.OnNoClick(); });

    // The settings file's package identifier; this build's default until the assembly loads the file.
    menu.packageIdentifier = a.data.settings.package;
}

}  // namespace app::menus
