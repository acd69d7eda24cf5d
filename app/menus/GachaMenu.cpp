/*
 * Builds the gacha screen as a tree of UI objects and then hands references to its parts to the
 * game components that drive it. The small builders lay out one catalogue cell, one odds row, the
 * odds dialog and the previewed character, and the main function places them under one menu root.
 * GachaMenu comes last because its wiring takes references to widgets, templates and panels that
 * must exist by then. After that, button clicks and the player refresh event are routed into it.
 * Siblings made later draw over earlier ones, so the order of the calls is also the layering.
 */
#include "app/menus/Screens.h"

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/CharacterPicture.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/ads/VideoAdsButton.h"
#include "game/gacha/GachaItem.h"
#include "game/gacha/GachaMenu.h"
#include "game/gacha/GachaOddsPanel.h"
#include "game/gacha/PlayerEquipSlotImage.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::UiImage;
using engine::UiRect;
using engine::UiText;

namespace {

// Builds one catalogue cell in layers from back to front: roll highlight, worn border, face,
// picture. The insets decide what shows. In a 160-unit cell the highlight is 184 wide, the border
// 160, the face 142 and the picture 108.
void BuildGachaItem(GameObject& root, SharedAssets& a) {
    engine::Scene& scene = root.scene();
    UiRect::Of(root);
    // The roll highlight reaches past the cell so it reads around the worn border too.
    GameObject& roll = Fill(scene, root, "RollHighlight", -12.0f);
    // With raycastTarget off, decoration takes no taps. The border and the picture do the same,
    // which leaves the face as the part of the cell that is hit.
    Card(roll, palette::GOLD, 52.0f).raycastTarget = false;
    GameObject& worn = Fill(scene, root, "EquippedBorder");
    auto& wornImage = Card(worn, palette::FRESH, 42.0f);
    wornImage.raycastTarget = false;
    // The inset of 9 leaves a 9-unit rim of the worn border visible around the face. At 0 the face
    // would hide the border almost completely.
    GameObject& bgObject = Fill(scene, root, "Bg", 9.0f);
    auto& bg = Card(bgObject, palette::FIELD, 34.0f);
    GameObject& previewObject = Fill(scene, root, "Preview", 26.0f);
    auto& preview = previewObject.AddComponent<UiImage>();
    preview.preserveAspect = true;
    preview.raycastTarget = false;
    auto& button = root.AddComponent<engine::UiButton>();
    // The face stands for the whole cell as the button's graphic, so the button must be given bg
    // and not one of the layers that ignore taps.
    button.targetGraphic = &bg;

    auto& item = root.AddComponent<game::GachaItem>(game::GachaItem::Wiring{
        .playerPrefSO = a.playerPrefSO,
        .networkSaveMeEvent = a.networkSaveMeEvent,
        .refreshPlayerInfoEvent = a.refreshPlayerInfoEvent,
        .previewImage = preview,
        .equippedHighlightBorder = wornImage,
        .rollHighlightBorder = roll,
        .bg = bg,
        .button = button,
    });
    // The lambda keeps a reference to the item on this same root, so each cell built here sends
    // its click to its own item. The item has to be added before this line.
    button.onClick.AddListener([&item] { item.OnEquipClick(); });
}

// Builds one row of the odds list. It attaches no game component and returns nothing, so whoever
// fills the row must reach the icon, chance and owned badge through the object tree. Keep the
// child names stable.
void BuildOddsRow(GameObject& root) {
    engine::Scene& scene = root.scene();
    UiRect::Of(root);
    Card(root, palette::FIELD, 34.0f).raycastTarget = false;
    Emoji(scene, root, "Icon", "❔", {0.0f, 0.5f}, {66.0f, 0.0f}, {84.0f, 84.0f});
    GameObject& chance =
        Box(scene, root, "Chance", {0.0f, 0.5f}, {126.0f, 0.0f}, {120.0f, 100.0f}, {0.0f, 0.5f});
    Bold(Text(scene, chance, "", 40, palette::INK, engine::TextAlignH::Left));
    // Anchored to the right edge, so its -86 is the centre of a 148-wide badge. In a 424-wide row
    // it covers 264 to 412, clear of the chance text, which ends at 246.
    GameObject& owned = Box(scene, root, "Owned", {1.0f, 0.5f}, {-86.0f, 0.0f}, {148.0f, 64.0f});
    Card(owned, palette::FRESH, 32.0f).raycastTarget = false;
    Bold(LocalizedText(scene, owned, "Owned", 28, Color::White()));
}

// Builds the odds dialog over a full-size layer and returns it hidden. The texts start empty and
// the list has no rows yet, because GachaOddsPanel receives the two labels, the row template and
// the holder to fill them.
game::GachaOddsPanel& BuildOddsPanel(engine::Scene& scene, GameObject& root, SharedAssets& a) {
    GameObject& layer = Fill(scene, root, "OddsPanel");
    Scrim(scene, layer);
    GameObject& card = Box(scene, layer, "Card", CENTRE, {}, {960.0f, 1640.0f});
    Card(card, palette::CARD, 60.0f);
    GameObject& title = Box(scene, card, "Title", TOP, {0.0f, 50.0f}, {860.0f, 100.0f}, TOP);
    Bold(LocalizedText(scene, title, "Odds", 68));
    GameObject& description = Box(scene, card, "Description", TOP, {0.0f, 160.0f}, {860.0f, 110.0f}, TOP);
    UiText& descriptionText = CodeText(scene, description, "", 38, palette::MUTED);
    GameObject& duplicate = Box(scene, card, "Duplicate", TOP, {0.0f, 270.0f}, {860.0f, 110.0f}, TOP);
    UiText& duplicateText = Bold(CodeText(scene, duplicate, "", 38, palette::ACCENT));

    // Two columns of 424 and one gap of 16 make 864 units, which fit the 880-wide view. A wider
    // row or gap needs a wider view, or the second column is cut.
    GameObject& content = ScrollingGrid(scene, card, "OddsScroll", {0.0f, 400.0f}, {880.0f, 1030.0f}, 2,
                                        {424.0f, 112.0f}, {16.0f, 16.0f}, 8.0f)
                              .content;
    // The builder is passed as a function, so a row's look is defined in BuildOddsRow alone. The
    // template hangs under the card and not under content, which keeps it out of the grid's cells.
    GameObject& rowTemplate = scene.CreateTemplate("OddsRow", BuildOddsRow, &card);

    auto& close = Button(scene, card, "OddsCloseButton", "Close", TOP, {0.0f, 1535.0f},
                         {860.0f, BUTTON_HEIGHT}, palette::ACCENT);
    auto& panel = layer.AddComponent<game::GachaOddsPanel>(game::GachaOddsPanel::Wiring{
        .playerPrefSO = a.playerPrefSO,
        .equipCollection = a.data.equipCollection,
        .dynamicPoolSO = a.dynamicPoolSO,
        .rowTemplate = rowTemplate,
        .rowHolder = content,
        .descriptionText = descriptionText,
        .duplicateText = duplicateText,
    });
    close.onClick.AddListener([&panel] { panel.Hide(); });
    // Hidden once the component and its close click are in place. The component sits on the hidden
    // layer itself, so opening has to come from outside, through the reference returned here.
    layer.SetActive(false);
    return panel;
}

// The character of the round, wearing the equipped items.
std::vector<game::PlayerEquipSlotImage*> BuildPreviewCharacter(engine::Scene& scene, GameObject& parent,
                                                               SharedAssets& a) {
    GameObject& character =
        CharacterPicture(scene, parent, "Character", {0.0f, 0.5f}, {250.0f, 20.0f}, 400.0f, a);
    std::vector<game::PlayerEquipSlotImage*> slots;
    // Collects the equip slots from the character's whole subtree. The pointers are borrowed: the
    // character's objects own the slots, so the list is valid no longer than the character is.
    character.GetComponentsInChildren(slots);
    return slots;
}

}  // namespace

// Lays the screen out from top to bottom, then adds the two overlays, then the menu component,
// then the listeners. Vertical positions are fixed numbers, so moving one block means checking its
// neighbours.
void BuildGachaMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    GameObject& root = MenuObject(context, a.gachaMenuID);

    Card(Fill(scene, root, "Background"), palette::PAPER, 0.0f);
    // Starts 60 units above the root's top edge, which pushes the rounded top corners out of view
    // and ends the header at 280. Children are measured from that raised edge: the title's 140
    // lands at 80 on the screen.
    GameObject& header = Box(scene, root, "Header", TOP, {0.0f, -60.0f}, {1080.0f, 340.0f}, TOP);
    Card(header, palette::ACCENT, 64.0f);
    GameObject& title = Box(scene, header, "Title", TOP, {0.0f, 140.0f}, {420.0f, 130.0f}, TOP);
    Lifted(LocalizedText(scene, title, "Gacha", 76, Color::White()));
    engine::UiButton& close = Button(scene, header, "GachaCloseButton", "Close", TOP_LEFT, {160.0f, 205.0f},
                                     {250.0f, BUTTON_HEIGHT}, Color(0.0f, 0.0f, 0.0f, 0.2f));
    CloseOnClick(close, a, a.gachaMenuID);
    // The radius of 56 on the next line is half the height of 112, which gives the pill its round
    // ends. Change the two together.
    GameObject& goldPill = Box(scene, header, "GoldPill", {1.0f, 0.0f}, {-180.0f, 205.0f}, {300.0f, 112.0f});
    Card(goldPill, palette::CARD, 56.0f);
    Emoji(scene, goldPill, "Coin", "🪙", {0.0f, 0.5f}, {56.0f, 0.0f}, {72.0f, 72.0f});
    GameObject& gold =
        Box(scene, goldPill, "GachaGoldText", {0.0f, 0.5f}, {102.0f, 0.0f}, {180.0f, 100.0f}, {0.0f, 0.5f});
    UiText& goldText = Bold(Text(scene, gold, "0", 48, palette::INK, engine::TextAlignH::Left));

    // Preview of the character, the hint and the odds.
    GameObject& stage = Box(scene, root, "Preview", TOP, {0.0f, 310.0f}, {1000.0f, 460.0f}, TOP);
    Card(stage, palette::CARD, 52.0f);
    // Taken now, while the stage is being built, and kept in a local until the menu exists to
    // receive it.
    std::vector<game::PlayerEquipSlotImage*> slots = BuildPreviewCharacter(scene, stage, a);
    GameObject& hint =
        Box(scene, stage, "Hint", {1.0f, 0.0f}, {-250.0f, 60.0f}, {440.0f, 200.0f}, {0.5f, 0.0f});
    // The hint names the way to use the grid below: a tap on a cell goes to that item's
    // OnEquipClick.
    LocalizedText(scene, hint, "Tap an owned item to wear it", 40, palette::MUTED);
    engine::UiButton& odds = Button(scene, stage, "OddsButton", "Odds", {1.0f, 1.0f}, {-250.0f, -110.0f},
                                    {360.0f, BUTTON_HEIGHT}, palette::SKY);

    // Every item of the catalogue.
    const ScrollGrid items = ScrollingGrid(scene, root, "GachaScroll", {0.0f, 800.0f}, {1000.0f, 740.0f}, 5,
                                           {160.0f, 160.0f}, {22.0f, 20.0f}, 20.0f);
    Card(items.view, Color(1.0f, 1.0f, 1.0f, 0.6f), 48.0f);
    GameObject& content = items.content;
    // The builder captures the shared assets by reference, so they must live as long as cells can
    // still be built from it. BuildGachaItem needs them for its wiring, which is why it is wrapped
    // in a lambda and BuildOddsRow is not.
    GameObject& itemTemplate = scene.CreateTemplate(
        "GachaItem", [&a](GameObject& o) { BuildGachaItem(o, a); }, &root);

    // The spin, with its price; dimmed under a dark layer while it cannot be bought.
    auto& spin =
        Button(scene, root, "SpinButton", "", TOP, {0.0f, 1650.0f}, {1000.0f, 160.0f}, palette::ACCENT);
    // The button's own label is empty. Caption and price are separate children at opposite ends,
    // 70 to 550 and 660 to 960 of the 1000 units, so a long translation has 480 units before it
    // nears the price.
    GameObject& spinCaption =
        Box(scene, spin.gameObject(), "Caption", {0.0f, 0.5f}, {70.0f, 0.0f}, {480.0f, 160.0f}, {0.0f, 0.5f});
    Lifted(LocalizedText(scene, spinCaption, "Spin", 64, Color::White(), engine::TextAlignH::Left));
    GameObject& price =
        Box(scene, spin.gameObject(), "Price", {1.0f, 0.5f}, {-190.0f, 0.0f}, {300.0f, 104.0f});
    Card(price, Color(1.0f, 1.0f, 1.0f, 0.95f), 52.0f).raycastTarget = false;
    Emoji(scene, price, "Coin", "🪙", {0.0f, 0.5f}, {52.0f, 0.0f}, {64.0f, 64.0f});
    GameObject& priceText =
        Box(scene, price, "PriceText", {0.0f, 0.5f}, {96.0f, 0.0f}, {190.0f, 100.0f}, {0.0f, 0.5f});
    // Mind the crossed names: this price goes to the menu as gachaGoldText, while the header
    // object called GachaGoldText goes in as goldText.
    UiText& spinPrice = Bold(Text(scene, priceText, "", 46, palette::ACCENT, engine::TextAlignH::Left));
    GameObject& overlay = Fill(scene, spin.gameObject(), "SpinBlackOverlay");
    Card(overlay, Color(0.1f, 0.08f, 0.12f, 0.5f), 76.0f);
    // It dims the button's face, under the caption and the price, which stay readable.
    overlay.SetAsFirstSibling();

    // The video reward.
    auto& video =
        Button(scene, root, "VideoButton", "", TOP, {0.0f, 1830.0f}, {1000.0f, BUTTON_HEIGHT}, palette::SKY);
    Emoji(scene, video.gameObject(), "Clapper", "🎬", {0.0f, 0.5f}, {90.0f, 0.0f}, {80.0f, 80.0f});
    GameObject& videoCaption = Box(scene, video.gameObject(), "Caption", {0.0f, 0.5f}, {150.0f, 0.0f},
                                   {560.0f, BUTTON_HEIGHT}, {0.0f, 0.5f});
    Lifted(LocalizedText(scene, videoCaption, "Watch a video for gold", 42, Color::White(),
                         engine::TextAlignH::Left));
    GameObject& reward =
        Box(scene, video.gameObject(), "Reward", {1.0f, 0.5f}, {-150.0f, 0.0f}, {240.0f, 100.0f});
    UiText& videoReward = Lifted(Text(scene, reward, "", 50, Color::White()));
    // Made after the clapper, caption and reward, so it covers them while shown. It ignores taps,
    // so they still land on the button underneath.
    GameObject& loading = Fill(scene, video.gameObject(), "VideoLoading");
    Card(loading, palette::SKY, BUTTON_HEIGHT * 0.48f).raycastTarget = false;
    Lifted(LocalizedText(scene, loading, "Loading video...", 44, Color::White()));
    // The ad component lives on the button's own object and gets the whole loading card, not just
    // its label. The menu is later given both this component and the button.
    auto& ads = video.gameObject().AddComponent<game::VideoAdsButton>(
        game::VideoAdsButton::Wiring{.loadingText = loading});
    video.onClick.AddListener([&ads] { ads.ShowAds(); });

    // Made after the screen's ordinary content so that it draws over it. The menu needs the
    // returned reference to open it.
    game::GachaOddsPanel& oddsPanel = BuildOddsPanel(scene, root, a);

    // The reveal over the preview: the won item large on a burst, "New!" or the duplicate's gold back.
    GameObject& reveal = Box(scene, root, "Reveal", TOP, {0.0f, 280.0f}, {1000.0f, 520.0f}, TOP);
    Card(reveal, Color(1.0f, 0.97f, 0.88f, 0.97f), 52.0f).raycastTarget = false;
    GameObject& burst = Box(scene, reveal, "Burst", CENTRE, {0.0f, -20.0f}, {400.0f, 400.0f});
    burst.AddComponent<UiImage>(Color(1.0f, 0.84f, 0.3f, 0.55f), engine::UiShape::Circle).raycastTarget =
        false;
    Emoji(scene, reveal, "Sparkles", "✨", CENTRE, {150.0f, -150.0f}, {110.0f, 110.0f});
    Emoji(scene, reveal, "Sparkles2", "✨", CENTRE, {-160.0f, 110.0f}, {80.0f, 80.0f});
    // Shares the burst's centre and is 300 wide against 400, so about 50 units of the circle show
    // around the picture at the sides. It must be made after the burst to draw over it.
    GameObject& won = Box(scene, reveal, "WonItem", CENTRE, {0.0f, -20.0f}, {300.0f, 300.0f});
    auto& wonImage = won.AddComponent<UiImage>();
    wonImage.preserveAspect = true;
    wonImage.raycastTarget = false;
    GameObject& isNew = Box(scene, reveal, "New", {0.5f, 1.0f}, {0.0f, -60.0f}, {360.0f, 90.0f});
    Card(isNew, palette::ACCENT, 45.0f).raycastTarget = false;
    Lifted(LocalizedText(scene, isNew, "New!", 56, Color::White()));
    // Sits on the same spot as the "New!" badge, 60 above the lower edge. The two are
    // alternatives, and showing both at once would print one over the other.
    GameObject& refund = Box(scene, reveal, "Refund", {0.5f, 1.0f}, {0.0f, -60.0f}, {900.0f, 90.0f});
    UiText& refundText = Bold(CodeText(scene, refund, "", 44, palette::ACCENT));
    reveal.SetActive(false);

    // The initializers must follow the order in which Wiring declares its fields, so a new field
    // goes in at its declared place. The template dereference relies on BuildGachaItem having
    // added a GachaItem.
    auto& menu =
        AddMenu<game::GachaMenu>(context, root, a.gachaMenuID, {},
                                 game::GachaMenu::Wiring{
                                     .playerPrefSO = a.playerPrefSO,
                                     .equipCollection = a.data.equipCollection,
                                     .dynamicPoolSO = a.dynamicPoolSO,
                                     .gachaRollSoundSO = a.sounds.gachaRoll,
                                     .revealSoundSO = a.sounds.reveal,
                                     .networkSaveMeEvent = a.networkSaveMeEvent,
                                     .refreshPlayerInfoEvent = a.refreshPlayerInfoEvent,
                                     .playAudioSfxGameEvent = a.playSfxEvent,
                                     .gachaItemTemplate = *itemTemplate.GetComponent<game::GachaItem>(),
                                     .gachaItemHolder = content,
                                     .spinGachaButton = spin,
                                     .spinGachaButtonBlackOverlay = overlay,
                                     .videoAdsButton = ads,
                                     .videoButton = video,
                                     .closeButton = close,
                                     .goldText = goldText,
                                     .gachaGoldText = spinPrice,
                                     .gachaVideoGoldText = videoReward,
                                     .oddsPanel = oddsPanel,
                                     .revealPanel = reveal,
                                     .revealImage = wonImage,
                                     .revealNew = isNew,
                                     .revealRefundText = refundText,
                                     .oddsButton = odds,
                                 });
    // The catalogue items are wired to this same event, so the menu and its cells share one
    // refresh signal.
    Listen(root, a.refreshPlayerInfoEvent, [&menu] { menu.UpdatePlayerInfo(); });
    // One entry for each equip type listed, with no picture supplied, so the colours tell the
    // types apart: a strong one and a pale one, such as 226, 238, 255 for eyewear. The locked tint
    // is the same for the three.
    menu.gachaItemUiDatas = {
        {game::EquipType::Eyewear,
         {nullptr, palette::SKY},
         palette::LOCKED_TINT,
         {nullptr, Color::FromBytes(226, 238, 255)}},
        {game::EquipType::Headwear,
         {nullptr, palette::ACCENT},
         palette::LOCKED_TINT,
         {nullptr, Color::FromBytes(255, 232, 224)}},
        {game::EquipType::Neckwear,
         {nullptr, palette::FRESH},
         palette::LOCKED_TINT,
         {nullptr, Color::FromBytes(226, 246, 232)}},
    };
    // This list and the colours above are set after AddMenu returns, so GachaMenu's constructor
    // cannot rely on them. The local is moved from here and must not be read afterwards.
    menu.playerEquipSlots = std::move(slots);
    odds.onClick.AddListener([&menu] { menu.OnOddsClick(); });
    spin.onClick.AddListener([&menu] { menu.OnSpinGachaClick(); });
}

}  // namespace app::menus
