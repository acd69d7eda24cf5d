/*
 * Lays out the screen shown when a level is finished and hooks it to its menu component. A dimming
 * layer, a dialog with stage, score and gold labels, and two buttons come first, then full-screen
 * layers of coins and confetti. Each component is added only once the widgets it works on exist,
 * because its wiring holds references or pointers to them. The button callbacks come last since
 * they call into the finished menu.
 */
#include "app/menus/Screens.h"

#include <vector>

#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/menus/CoinFlight.h"
#include "game/menus/ConfettiBurst.h"
#include "game/menus/LevelCompleteMenu.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::TextAlignH;
using engine::UiImage;
using engine::UiText;

void BuildLevelCompleteMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    GameObject& root = MenuObject(c, a.levelCompleteMenuID);
    engine::Scene& s = c.scene;
    Scrim(c.scene, root);

    GameObject& panel = Dialog(s, root, {0, 20}, {940, 1200});
    Emoji(s, panel, "Party", "🎉", TOP, {0, 0}, 220);
    Bold(LocalizedTextAt(s, panel, "Title", "Level Complete", TOP, {0, 180}, {880, 110}, 76), palette::FRESH);
    UiText& stageText = Bold(TextAt(s, panel, "StageText", "", TOP, {0, 290}, {700, 80}, 52), palette::INK);

    LocalizedTextAt(s, panel, "ScoreCaption", "Score", TOP, {0, 400}, {600, 60}, 40, palette::MUTED);
    UiText& scoreText = Bold(TextAt(s, panel, "ScoreText", "0", TOP, {0, 480}, {700, 110}, 96), palette::INK);

    // The centre pivot puts the card's middle 720 below the panel's top, so with a height of 240
    // it spans 600 to 840. Its coin and labels are placed relative to the card and move with it.
    GameObject& goldCard = Box(s, panel, "GoldCard", TOP, {0, 720}, {800, 240});
    Card(goldCard, palette::GOLD_SOFT, 48).raycastTarget = false;
    Emoji(s, goldCard, "Coin", "🪙", {0, 0.5f}, {120, 0}, 140);
    LocalizedTextAt(s, goldCard, "Caption", "Gold Earned", {0, 0}, {240, 70}, {520, 60}, 40, palette::MUTED,
                    TextAlignH::Left);
    // Boxes centre on their position by default. With the pivot on the left edge, x = 240 becomes
    // where the 520-wide box starts, so it runs from 240 to 760 inside the 800-wide card; centred,
    // it would start at -20 and cross the coin.
    engine::UiRect::Of(*goldCard.Find("Caption")).pivot = {0, 0.5f};
    UiText& coinText = Bold(TextAt(s, goldCard, "CoinText", "+0", {0, 0}, {240, 150}, {520, 110}, 88,
                                   palette::INK, TextAlignH::Left),
                            Color::FromBytes(170, 100, 0));
    engine::UiRect::Of(*goldCard.Find("CoinText")).pivot = {0, 0.5f};

    // Home beside the way on.
    engine::UiButton& home =
        Button(s, panel, "LevelCompleteHomeButton", "Home", TOP, {-270, 1030}, {280, 180}, palette::SKY);
    Lifted(*home.gameObject().GetComponentInChildren<UiText>());
    // Home covers -410 to -130 from the panel's centre line and this button -120 to 420, which
    // leaves a 10 pixel gap. Widening one means moving the other.
    engine::UiButton& next =
        Button(s, panel, "NextStageButton", "Next Stage", TOP, {150, 1030}, {540, 180}, palette::FRESH);
    Lifted(*next.gameObject().GetComponentInChildren<UiText>());

    // The pay flies from the character into the gold card, each time the menu opens.
    GameObject& flight = Fill(s, root, "CoinFlight");
    std::vector<UiImage*> coins;
    for (int i = 0; i < 8; ++i) {
        UiImage& coin = Emoji(s, flight, "FlyingCoin", "🪙", CENTRE, {}, 90);
        coin.raycastTarget = false;
        coins.push_back(&coin);
    }
    // The target is looked up by name and dereferenced at once, so the gold card's picture has to
    // keep the name "Coin".
    flight.AddComponent<game::CoinFlight>(
        game::CoinFlight::Wiring{.coins = std::move(coins), .target = *goldCard.Find("Coin")});
    // Confetti over the card and the dimmed round, each time the menu opens.
    GameObject& confetti = Fill(s, root, "Confetti");
    std::vector<UiImage*> pieces;
    const Color colours[] = {palette::ACCENT, palette::FRESH, palette::SKY, palette::GOLD, palette::EXTREME};
    for (int i = 0; i < 36; ++i) {
        // Width depends on i % 3, height on i % 2 and colour on i % 5, so the mix repeats after 30
        // pieces. Piece 7, for example, is 22 by 18 in SKY.
        GameObject& piece =
            Box(s, confetti, "Piece", CENTRE, {}, {i % 3 == 0 ? 34.0f : 22.0f, i % 2 ? 18.0f : 30.0f});
        auto& image = piece.AddComponent<UiImage>(colours[i % 5], engine::UiShape::RoundedRectangle, 5.0f);
        // The layer covers the screen, buttons included, so the pieces must let taps through.
        image.raycastTarget = false;
        pieces.push_back(&image);
    }
    confetti.AddComponent<game::ConfettiBurst>(game::ConfettiBurst::Wiring{.pieces = std::move(pieces)});

    // The empty options keep both defaults: the back key closes this menu and it plays the open
    // and close sounds.
    auto& menu = AddMenu<game::LevelCompleteMenu>(c, root, a.levelCompleteMenuID, {},
                                                  game::LevelCompleteMenu::Wiring{
                                                      .startGameEvent = a.startGameEvent,
                                                      .gamePendingEvent = a.gamePendingEvent,
                                                      .gameStateSO = a.gameStateSO,
                                                      .playerStateSO = a.playerStateSO,
                                                      .playerPrefSO = a.playerPrefSO,
                                                      .askReviewMenuID = a.askReviewMenuID,
                                                      .stageText = stageText,
                                                      .scoreText = scoreText,
                                                      .coinText = coinText,
                                                  });
    // `menu` is a reference to the component, so the callbacks stay valid after this function
    // returns.
    home.onClick.AddListener([&menu] { menu.OnHomeClick(); });
    next.onClick.AddListener([&menu] { menu.CloseMenu(); });
}

}  // namespace app::menus
