/*
 * Builds the how-to-play screen: a full-screen tap area with a card over it that explains
 * dragging, food order, sickness and near misses. TutorialRow places a sentence in a row, and
 * Picture adds the framed box at its left, which BuildTutorialMenu then fills with emoji or the
 * character. The card lets taps through, so one handler on the tap area closes the menu wherever
 * the tap lands.
 */
#include "app/menus/Screens.h"

#include <string>

#include "app/SharedAssets.h"
#include "app/menus/CharacterPicture.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/menus/TutorialMenu.h"

namespace app::menus {

using engine::GameObject;
using engine::TextAlignH;
using engine::UiImage;

namespace {

// A row of the how-to: a small picture on the left, its sentence on the right.
GameObject& TutorialRow(engine::Scene& s, GameObject& panel, const char* name, float y,
                        const std::string& key) {
    GameObject& row = Box(s, panel, name, TOP, {0, y}, {840, 210});
    LocalizedTextAt(s, row, "Text", key, {0, 0.5f}, {250, 0}, {590, 200}, 42, palette::INK, TextAlignH::Left);
    // Makes 250 the text's left edge, so its 590 fill the row exactly up to 840. With the centred
    // pivot it would start at 250 - 295 = -45 and cover the picture.
    engine::UiRect::Of(*row.Find("Text")).pivot = {0, 0.5f};
    return row;
}

GameObject& Picture(engine::Scene& s, GameObject& row) {
    GameObject& picture = Box(s, row, "Picture", {0, 0.5f}, {110, 0}, {210, 190});
    // The frame must not take taps, or they would stop here instead of reaching the tap area
    // behind the card.
    Card(picture, palette::FIELD, 40).raycastTarget = false;
    return picture;
}

}  // namespace

void BuildTutorialMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    // The menu can be made before its contents because its wiring needs just an event and no
    // widgets. The tap listener below can therefore capture it straight away.
    auto& menu = MakeMenu<game::TutorialMenu>(c, a.tutorialMenuID, {true, false},
                                              game::TutorialMenu::Wiring{
                                                  .startCountdownEvent = a.startCountdownEvent,
                                              });
    GameObject& root = menu.gameObject();
    engine::Scene& s = c.scene;

    // A tap anywhere starts the round.
    GameObject& tapArea = Fill(s, root, "TutorialTapArea");
    Card(tapArea, palette::SCRIM, 0);
    tapArea.AddComponent<engine::UiButton>().onClick.AddListener([&menu] { menu.CloseMenu(); });

    GameObject& panel = Dialog(s, root, {0, -20}, {960, 1320});
    // Relies on Dialog giving its card the name "Face" and a UiImage.
    panel.Find("Face")->GetComponent<UiImage>()->raycastTarget = false;  // a tap on the card starts too
    Bold(LocalizedTextAt(s, panel, "Title", "How to Play", TOP, {0, 100}, {880, 110}, 70), palette::INK);

    // Drag: the character between two arrows.
    GameObject& drag = Picture(s, TutorialRow(s, panel, "DragRow", 300, "Drag to move"));
    CharacterPicture(s, drag, "Character", CENTRE, {0, 0}, 120, a);
    Emoji(s, drag, "Left", "⬅️", {0, 0.5f}, {30, 0}, 48);
    Emoji(s, drag, "Right", "➡️", {1, 0.5f}, {-30, 0}, 48);

    // Order: a little strip like the HUD's, its first food marked.
    GameObject& order =
        Picture(s, TutorialRow(s, panel, "OrderRow", 540, "Eat the foods in the order shown"));
    const char* foods[] = {"🍎", "🍌", "🍇"};
    // The tiles are centred at -62, 0 and 62; being 58 wide, they stand 4 apart and span -91 to 91
    // inside the 210 wide picture.
    for (int i = 0; i < 3; ++i) {
        GameObject& tile =
            Box(s, order, "Food", CENTRE, {-62.0f + 62.0f * static_cast<float>(i), 0}, {58, 58});
        if (i == 0) Card(tile, palette::ACCENT_SOFT, 14).raycastTarget = false;
        Emoji(s, tile, "Picture", foods[i], CENTRE, {}, 50);
    }
    TextAt(s, order, "Arrow", "1 → 2 → 3", CENTRE, {0, 58}, {200, 40}, 26, palette::MUTED);

    // Sick: the character as a wrong food leaves it.
    CharacterPicture(s, Picture(s, TutorialRow(s, panel, "SickRow", 780, "Wrong food makes you sick")),
                     "Sick", CENTRE, {0, 0}, 150, a, CharacterFace::Sick);

    GameObject& nearMiss = Picture(s, TutorialRow(s, panel, "NearMissRow", 1020, "Near Miss Description"));
    Emoji(s, nearMiss, "Food", "🍩", CENTRE, {-30, -20}, 84);
    Emoji(s, nearMiss, "Sparkle", "✨", CENTRE, {45, 30}, 70);

    // A label, not a button: the tap area's listener does the work.
    Bold(LocalizedTextAt(s, panel, "TapToStart", "Tap to start", TOP, {0, 1225}, {860, 90}, 54),
         palette::ACCENT);
}

}  // namespace app::menus
