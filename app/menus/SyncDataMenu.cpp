/*
 * Builds the screen on which the player chooses between the profile on this device and the one on
 * the server. BuildColumn is called once per copy and returns the texts that will show its gold,
 * stage and save time. Those six texts go into the wiring of game::SyncDataMenu, so both columns
 * have to exist before the menu is added. The two buttons and the save-success event are then
 * forwarded to that component, which carries out the choice.
 */
#include "app/menus/Screens.h"

#include <string>

#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "app/menus/PanelRows.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/backend/SyncDataMenu.h"

namespace app::menus {

using namespace rows;

namespace {

// One copy of the profile: a tinted column with its title and the gold, stage and save-time rows.
struct Column {
    // These refer to texts living in the scene, so a Column can be returned by value and even held
    // as const while the menu still writes to them.
    engine::UiText& gold;
    engine::UiText& stage;
    engine::UiText& updatedAt;
};

// `prefix` keeps the two columns' objects apart by name: "Local" gives "LocalColumn",
// "LocalGoldText" and so on. `x` and `y` are the column's top-left corner in the panel.
Column BuildColumn(engine::Scene& scene, engine::GameObject& panel, std::string_view prefix,
                   const std::string& titleKey, engine::Color accent, float x, float y) {
    // Half of the inner width after a gap of 40: (880 - 40) / 2 = 420. With IN on both sides the
    // texts get 360.
    constexpr float W = (INNER - 40.0f) * 0.5f;
    constexpr float IN = 30.0f;
    const std::string p(prefix);
    engine::GameObject& column = At(scene, panel, p + "Column", x, y, W, 580.0f);
    Card(column, palette::FIELD, 40.0f);

    engine::GameObject& band = At(scene, column, "TitleBand", 0.0f, 0.0f, W, 100.0f);
    Card(band, accent, 40.0f);
    Bold(LocalizedText(scene, band, titleKey, 44, engine::Color::White()));

    auto caption = [&](const std::string& key, float top) {
        engine::GameObject& o = At(scene, column, "Caption", IN, top, W - 2 * IN, 50.0f);
        LocalizedText(scene, o, key, 34, palette::MUTED, engine::TextAlignH::Left);
    };
    // The explicit return type matters: with plain auto deduction the lambda would return a UiText
    // by value instead of the one in the scene. The "-" stands until the menu writes a value.
    auto value = [&](std::string_view name, float top, float height, int size) -> engine::UiText& {
        engine::GameObject& o = At(scene, column, p + std::string(name), IN, top, W - 2 * IN, height);
        return Bold(Text(scene, o, "-", size, palette::INK, engine::TextAlignH::Left));
    };
    caption("Gold", 130.0f);
    engine::UiText& gold = value("GoldText", 180.0f, 70.0f, 54);
    caption("Stage", 275.0f);
    engine::UiText& stage = value("UnlockedStageText", 325.0f, 70.0f, 54);
    caption("Saved At", 420.0f);
    // Smaller type in a taller box than the other values, which gives a long date and time room
    // for a second line. It ends at 468 + 96 = 564, inside the 580 high column.
    engine::UiText& updatedAt = value("UpdatedAtText", 468.0f, 96.0f, 34);
    return {gold, stage, updatedAt};
}

}  // namespace

void BuildSyncDataMenu(MenuContext& context) {
    engine::Scene& scene = context.scene;
    SharedAssets& a = context.assets;
    engine::GameObject& root = MenuObject(context, a.syncDataMenuID);

    engine::GameObject& panel = ModalPanel(scene, root, 1390.0f);
    TitleRow(scene, panel, "Choose Your Data", 60.0f);
    Paragraph(scene, panel, "Description", "Sync Data Description", 165.0f, 170.0f);

    // Has to stay equal to W in BuildColumn. The local column then covers 40 to 460 and the server
    // column starts at 40 + 420 + 40 = 500 and ends at 920, exactly MARGIN short of the panel's
    // right edge.
    const float columnWidth = (INNER - 40.0f) * 0.5f;
    const Column local = BuildColumn(scene, panel, "Local", "This Device", palette::ACCENT, MARGIN, 370.0f);
    const Column server =
        BuildColumn(scene, panel, "Server", "Server", palette::SKY, MARGIN + columnWidth + 40.0f, 370.0f);

    engine::UiButton& useLocal =
        Button(scene, panel, "UseLocalDataButton", "Use This Device's Data", {0.5f, 0.0f}, {0.0f, 1075.0f},
               {INNER, BUTTON_HEIGHT}, palette::ACCENT);
    engine::UiButton& useServer = Button(scene, panel, "UseServerDataButton", "Use Server Data", {0.5f, 0.0f},
                                         {0.0f, 1255.0f}, {INNER, BUTTON_HEIGHT}, palette::SKY);

    // The back key picks neither copy: closing would keep the device's and upload it over the server's.
    auto& menu = AddMenu<game::SyncDataMenu>(context, root, a.syncDataMenuID, {.backCloses = false},
                                             game::SyncDataMenu::Wiring{
                                                 .gameStateSO = a.gameStateSO,
                                                 .playerPrefSO = a.playerPrefSO,
                                                 .messageMenuID = a.messageMenuID,
                                                 .networkSaveMeEvent = a.networkSaveMeEvent,
                                                 .refreshPlayerInfoEvent = a.refreshPlayerInfoEvent,
                                                 .openAnotherMenuEvent = a.openMenuWithDataEvent,
                                                 .localGoldText = local.gold,
                                                 .localUnlockedStageText = local.stage,
                                                 .localUpdatedAtText = local.updatedAt,
                                                 .serverGoldText = server.gold,
                                                 .serverUnlockedStageText = server.stage,
                                                 .serverUpdatedAtText = server.updatedAt,
                                             });
    // Each button has the colour of its column's title band, which ties the choice to the data
    // above it.
    useLocal.onClick.AddListener([&menu] { menu.OnUseLocalDataClick(); });
    useServer.onClick.AddListener([&menu] { menu.OnUseServerDataClick(); });

    // Only while the menu shows: the upload its own closing requests must not close it again.
    Listen(root, a.networkSaveMeSuccessEvent, [&menu] { menu.OnNetworkSaveMeSuccess(); });
}

}  // namespace app::menus
