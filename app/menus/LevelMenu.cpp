/*
 * Builds the level selection screen: a header with one title per mode, a scrolling grid of level
 * tiles, a page bar, and a bottom bar with Close and the mode switch. One tile is made as a
 * template inside the grid's content and handed to the menu along with the pool and the holder.
 * Widgets that differ by mode are made for both modes or recoloured through colour pairs set on
 * the menu after it is created. The callbacks for paging and mode switching are bound last because
 * they need that menu object.
 */
#include "app/menus/Screens.h"

#include <array>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/menus/LevelItem.h"
#include "game/menus/LevelMenu.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::UiImage;
using engine::UiRect;
using engine::UiText;

namespace {

// Extreme mode's darker palette.
const Color EXTREME_BG = Color::FromBytes(44, 30, 66);
// Shared by Extreme mode's tiles and its page arrows, so a change here shows in both.
const Color EXTREME_TILE = Color::FromBytes(168, 92, 226);
// Dark enough for the white numbers on them.
const Color NORMAL_TILE = Color::FromBytes(206, 106, 0);

// Fills in one tile. It is passed to CreateTemplate as the builder, and the LevelItem it adds is
// what BuildLevelMenu later fetches from the template, so that component must be added here. The
// widgets are made first, because the item's wiring refers to them.
void BuildLevelItem(GameObject& root, SharedAssets& a) {
    engine::Scene& scene = root.scene();
    UiRect::Of(root);
    auto& image = root.AddComponent<UiImage>(NORMAL_TILE, engine::UiShape::RoundedRectangle, 44.0f);
    auto& button = root.AddComponent<engine::UiButton>();
    button.targetGraphic = &image;
    UiText& number = Lifted(Text(scene, root, "", 64, Color::White()));
    engine::UiImage& lock = Emoji(scene, root, "Lock", "🔒", CENTRE, {}, {64.0f, 64.0f});
    // Partly transparent, so the tile's colour shows through the lock.
    lock.color = Color(1.0f, 1.0f, 1.0f, 0.55f);

    // The level Play would start carries a star in its corner.
    GameObject& marker =
        Emoji(scene, root, "CurrentMarker", "⭐", {1.0f, 0.0f}, {-26.0f, 26.0f}, {58.0f, 58.0f}).gameObject();

    // The stars of a completed level, along its bottom edge under the number.
    GameObject& starRow = Box(scene, root, "Stars", {0.5f, 1.0f}, {0.0f, -24.0f}, {132.0f, 40.0f});
    // The stars sit at -44, 0 and 44 from the row's centre. At 40 wide each they span -64 to 64,
    // with 4 pixel gaps, inside the 132-wide row.
    std::array<engine::UiImage*, 3> stars{};
    for (int i = 0; i < 3; ++i)
        stars[static_cast<std::size_t>(i)] =
            &Emoji(scene, starRow, "Star", "⭐", CENTRE, {-44.0f + 44.0f * static_cast<float>(i), 0.0f},
                   {40.0f, 40.0f});
    // Hidden at first, so a tile shows no stars until the row is activated through the item's
    // wiring.
    starRow.SetActive(false);

    auto& item = root.AddComponent<game::LevelItem>(game::LevelItem::Wiring{
        .gameStateSO = a.gameStateSO,
        .playerPrefSO = a.playerPrefSO,
        .gameRestartEvent = a.gameRestartEvent,
        .levelText = number,
        .image = image,
        .button = button,
        .lockIcon = lock.gameObject(),
        .currentMarker = marker,
        .levelCollection = a.data.levelCollection,
        .starRow = starRow,
        .stars = stars,
    });
    // The four looks are set after the component exists, outside its wiring. The enabled ones pair
    // a null sprite with a colour; the disabled ones are given as a colour alone.
    item.normalModeSprite = {nullptr, NORMAL_TILE};
    item.extremeModeSprite = {nullptr, EXTREME_TILE};
    item.normalModeDisabledSprite = palette::LOCKED_TINT;
    item.extremeModeDisabledSprite = Color(0.45f, 0.42f, 0.55f, 0.6f);
    button.onClick.AddListener([&item] { item.onClicked(); });
}

}  // namespace

void BuildLevelMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    GameObject& root = MenuObject(context, a.levelMenuID);

    // Background and header; the background takes the taps meant for the field beneath.
    UiImage& bg = Card(Fill(scene, root, "Background"), palette::PAPER, 0.0f);
    // The top pivot and an offset of -60 push the header's upper 60 pixels above the root, hiding
    // nearly all of its 64 pixel top corners. What remains visible ends at 310, 30 above the grid.
    GameObject& header = Box(scene, root, "Header", TOP, {0.0f, -60.0f}, {1080.0f, 370.0f}, TOP);
    UiImage& titleBg = Card(header, palette::ACCENT, 64.0f);
    GameObject& caption = Box(scene, header, "Caption", TOP, {0.0f, 130.0f}, {1000.0f, 60.0f}, TOP);
    LocalizedText(scene, caption, "Level Select", 44, Color(1.0f, 1.0f, 1.0f, 0.85f));
    // Both titles occupy the same rectangle, so showing them together would overprint them. The
    // menu receives the two objects to switch between.
    GameObject& normalTitle =
        Box(scene, header, "NormalModeTitle", TOP, {0.0f, 200.0f}, {1000.0f, 110.0f}, TOP);
    Lifted(LocalizedText(scene, normalTitle, "Normal Mode", 80, Color::White()));
    GameObject& extremeTitle =
        Box(scene, header, "ExtremeModeTitle", TOP, {0.0f, 200.0f}, {1000.0f, 110.0f}, TOP);
    Lifted(LocalizedText(scene, extremeTitle, "Extreme Mode", 80, Color::White()));

    // The grid of levels: 5 columns of thumb-sized tiles in a scrolling view.
    const ScrollGrid levels = ScrollingGrid(scene, root, "LevelScroll", {0.0f, 340.0f}, {1000.0f, 1200.0f}, 5,
                                            {168.0f, 168.0f}, {24.0f, 24.0f}, 32.0f);
    // Five 168-wide tiles and four 24-wide gaps take 936 of the view's 1000, and centring leaves
    // 32 on each side, the same as the padding above and below. Six rows need 1192 of the 1200
    // height, so a seventh row is what makes the view scroll.
    GameObject& view = levels.view;
    GameObject& content = levels.content;
    Card(view, Color(1.0f, 1.0f, 1.0f, 0.12f), 48.0f);
    GameObject& itemTemplate = scene.CreateTemplate(
        "Level", [&a](GameObject& o) { BuildLevelItem(o, a); }, &content);
    itemTemplate.SetActive(true);  // the template is the first button of every page

    // Pages.
    GameObject& pageBar = Box(scene, root, "PageBar", TOP, {0.0f, 1570.0f}, {1000.0f, BUTTON_HEIGHT}, TOP);
    // The arrows are 150 wide and centred 75 from the bar's ends, so they sit flush with its
    // edges. The 440-wide page label runs from 280 to 720, leaving 130 pixels on each side.
    UiImage& previousPage = Arrow(scene, pageBar, "PreviousPageButton", "◀", {0.0f, 0.5f}, {75.0f, 0.0f});
    UiImage& nextPage = Arrow(scene, pageBar, "NextPageButton", "▶", {1.0f, 0.5f}, {-75.0f, 0.0f});
    // Wide enough for the page and its range on one line in every language.
    GameObject& page = Box(scene, pageBar, "PageText", CENTRE, {}, {440.0f, 110.0f});
    Card(page, palette::CARD, 52.0f);
    UiText& pageText = Bold(CodeText(scene, page, "", 48, palette::MUTED));

    // Close and the mode switch; Extreme's switch wears the lock until it opens.
    GameObject& bottom = Box(scene, root, "BottomBar", TOP, {0.0f, 1745.0f}, {1000.0f, 150.0f}, TOP);
    auto& close = Button(scene, bottom, "LevelCloseButton", "Close", {0.0f, 0.5f}, {150.0f, 0.0f},
                         {300.0f, BUTTON_HEIGHT}, palette::MUTED);
    // Close names the menu by id, so it can be bound before the menu component exists. The other
    // buttons have to wait for `menu`.
    CloseOnClick(close, a, a.levelMenuID);
    // This button and the normal mode one cover the same area, 320 to 1000 in the bar, 20 pixels
    // from Close. With both active they would lie on top of each other.
    engine::UiButton& extremeMode = Button(scene, bottom, "ExtremeModeButton", "Extreme Mode", {1.0f, 0.5f},
                                           {-340.0f, 0.0f}, {680.0f, BUTTON_HEIGHT}, palette::EXTREME);
    engine::UiButton& normalMode = Button(scene, bottom, "NormalModeButton", "Normal Mode", {1.0f, 0.5f},
                                          {-340.0f, 0.0f}, {680.0f, BUTTON_HEIGHT}, palette::ACCENT);

    GameObject& locked = Fill(scene, extremeMode.gameObject(), "ExtremeModeLocked");
    // Same 0.48 factor as in Button, giving a radius of 72, so the cover's corners follow those of
    // the button beneath.
    Card(locked, Color::FromBytes(70, 52, 92), BUTTON_HEIGHT * 0.48f);
    Emoji(scene, locked, "LockIcon", "🔒", {0.0f, 0.5f}, {80.0f, 0.0f}, {76.0f, 76.0f});
    // The left pivot starts the text at 140, past the lock picture that ends at 118, and its 510
    // width stops it 30 short of the button's right edge.
    GameObject& lockText =
        Box(scene, locked, "LockText", {0.0f, 0.5f}, {140.0f, 0.0f}, {510.0f, 140.0f}, {0.0f, 0.5f});
    UiText& lockedText =
        CodeText(scene, lockText, "", 32, Color(1.0f, 1.0f, 1.0f, 0.92f), engine::TextAlignH::Left);

    // The template's LevelItem is dereferenced here, so the template has to be built before this
    // call.
    auto& menu =
        AddMenu<game::LevelMenu>(context, root, a.levelMenuID, {},
                                 game::LevelMenu::Wiring{
                                     .dynamicPoolSO = a.dynamicPoolSO,
                                     .playerPrefSO = a.playerPrefSO,
                                     .gameStateSO = a.gameStateSO,
                                     .refreshPlayerInfoEvent = a.refreshPlayerInfoEvent,
                                     .levelItemTemplate = *itemTemplate.GetComponent<game::LevelItem>(),
                                     .levelItemTemplateHolder = content,
                                     .normalModeText = normalTitle,
                                     .extremeModeText = extremeTitle,
                                     .bg = bg,
                                     .titleBg = titleBg,
                                     .scrollRect = view,
                                     .nextPageButton = nextPage,
                                     .previousPageButton = previousPage,
                                     .normalModeButton = normalMode,
                                     .extremeModeButton = extremeMode,
                                     .extremeModeLocked = locked,
                                     .extremeModeLockedText = lockedText,
                                     .pageText = pageText,
                                 });
    // These pairs give the background, header and arrows their colour in each mode. The arrows
    // appear in the wiring as images rather than buttons, which leaves their colour open to
    // change.
    menu.normalModeBg = {nullptr, palette::PAPER};
    menu.normalModeHeader = {nullptr, palette::ACCENT};
    menu.normalModeArrow = {nullptr, palette::ACCENT};
    menu.extremeModeBg = {nullptr, EXTREME_BG};
    menu.extremeModeHeader = {nullptr, palette::EXTREME};
    menu.extremeModeArrow = {nullptr, EXTREME_TILE};
    // Arrow returns its image, so the button is fetched from the same object. Arrow always adds
    // one, which is why the result is used without a null check.
    previousPage.gameObject().GetComponent<engine::UiButton>()->onClick.AddListener(
        [&menu] { menu.PreviousPage(); });
    nextPage.gameObject().GetComponent<engine::UiButton>()->onClick.AddListener([&menu] { menu.NextPage(); });
    // Both switches call the same toggle, so which mode comes next is decided by the menu and not
    // by the button pressed.
    extremeMode.onClick.AddListener([&menu] { menu.SwitchMode(); });
    normalMode.onClick.AddListener([&menu] { menu.SwitchMode(); });
}

}  // namespace app::menus
