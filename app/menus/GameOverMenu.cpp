/*
 * Builds the game over dialog: the sick character with the food that caused it, the score, a timed
 * offer to revive by video, and the buttons to retry or go home. The offer is one box holding its
 * ring, caption, button and loading card, so the menu can show or hide it as a whole without
 * touching the buttons below. GameOverMenu is added once these parts exist, and the retry and home
 * clicks are connected to it last.
 */
#include "app/menus/Screens.h"

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/menus/CharacterPicture.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/ads/VideoAdsButton.h"
#include "game/menus/GameOverMenu.h"

namespace app::menus {

using engine::Color;
using engine::GameObject;
using engine::UiImage;
using engine::UiText;

void BuildGameOverMenu(MenuContext& c) {
    SharedAssets& a = c.assets;
    GameObject& root = MenuObject(c, a.gameOverMenuID);
    engine::Scene& s = c.scene;
    Scrim(c.scene, root);

    GameObject& panel = Dialog(s, root, {0, 30}, {940, 1320});
    CharacterPicture(s, panel, "Sick", TOP, {0, 0}, 210, a, CharacterFace::Sick);
    // What made it sick, held up beside the face.
    GameObject& wrong = Box(s, panel, "WrongFood", TOP, {190, 30}, {150, 150});
    Card(wrong, palette::ACCENT_SOFT, 75).raycastTarget = false;
    // The apple is what the picture is built with. The menu gets the image as well as the tile, so
    // picture and visibility can be changed apart.
    UiImage& wrongPicture = Emoji(s, wrong, "Picture", "🍎", CENTRE, {}, 110);
    Emoji(s, wrong, "Cross", "❌", {1, 1}, {-18, -18}, 56);
    Bold(LocalizedTextAt(s, panel, "Title", "Game Over", TOP, {0, 180}, {860, 110}, 80), palette::ACCENT);
    LocalizedTextAt(s, panel, "ScoreCaption", "Score", TOP, {0, 280}, {600, 60}, 40, palette::MUTED);
    UiText& scoreText =
        Bold(TextAt(s, panel, "ScoreText", "0", TOP, {0, 370}, {700, 120}, 110), palette::INK);

    // The revive offer, while it runs: a ring that runs out in five seconds around the seconds left, and the
    // video beside it.
    GameObject& offer = Box(s, panel, "ReviveOffer", TOP, {0, 615}, {860, 330});
    Card(offer, palette::GOLD_SOFT, 48).raycastTarget = false;
    GameObject& ringBack = Box(s, offer, "RingBack", TOP, {-290, 165}, {200, 200});
    auto& back = ringBack.AddComponent<UiImage>(palette::ACCENT_SOFT, engine::UiShape::Circle);
    back.ringThickness = 22.0f;
    back.raycastTarget = false;
    // Fills the back ring exactly and has the same thickness of 22, so the pale ring shows
    // wherever the arc is missing. Change both thicknesses together.
    GameObject& ring = Fill(s, ringBack, "Ring");
    auto& ringImage = ring.AddComponent<UiImage>(palette::ACCENT, engine::UiShape::Circle);
    ringImage.ringThickness = 22.0f;
    // Radial fill draws a part of the circle: with three of five seconds left, a fill of 0.6 is an
    // arc of 216 degrees.
    ringImage.fillMethod = engine::UiFillMethod::Radial360;
    ringImage.raycastTarget = false;
    UiText& countdownText = Bold(Text(s, ringBack, "5", 84, palette::INK), palette::INK);
    LocalizedTextAt(s, offer, "Caption", "Watch a video to revive", TOP, {110, 80}, {560, 90}, 38,
                    palette::INK);
    engine::UiButton& revive =
        Button(s, offer, "ReviveButton", "Revive", TOP, {110, 215}, {540, 150}, palette::FRESH);
    Emoji(s, revive.gameObject(), "Icon", "🎬", {0, 0.5f}, {80, 0}, 76);
    LocalizedTextAt(s, offer, "LoadingText", "Loading video...", TOP, {110, 215}, {540, 150}, 40,
                    Color::White());
    // Looked up by name, so the string must match the one given to the text above. A mismatch
    // would dereference null.
    GameObject& loadingBox = *offer.Find("LoadingText");
    Card(loadingBox, Color(0.18f, 0.19f, 0.26f, 0.85f), 75);
    // It has the revive button's position and size and is made later, so it would cover the button
    // if left shown. As a sibling, it does not depend on the button's object being active.
    loadingBox.SetActive(false);
    // The revive click goes straight to the ad component. The menu holds the same component
    // through its wiring, not the button.
    auto& video = revive.gameObject().AddComponent<game::VideoAdsButton>(
        game::VideoAdsButton::Wiring{.loadingText = loadingBox});
    revive.onClick.AddListener([&video] { video.ShowAds(); });

    // The same stage again, and the way home, from the first moment: the offer does not hold them back.
    engine::UiButton& retry =
        Button(s, panel, "RetryButton", "Retry", TOP, {0, 930}, {700, 180}, palette::FRESH);
    Lifted(*retry.gameObject().GetComponentInChildren<UiText>()).SetFontSize(64);
    Emoji(s, retry.gameObject(), "Icon", "🔁", {0, 0.5f}, {90, 0}, 90);

    engine::UiButton& close =
        Button(s, panel, "GameOverCloseButton", "Home", TOP, {0, 1150}, {620, 140}, palette::SKY);
    Emoji(s, close.gameObject(), "Icon", "🏠", {0, 0.5f}, {80, 0}, 70);

    // The wiring takes the offer box, the ring, the ad component and the texts by reference, so it
    // has to follow their creation.
    auto& menu = AddMenu<game::GameOverMenu>(c, root, a.gameOverMenuID, {},
                                             game::GameOverMenu::Wiring{
                                                 .gameStateSO = a.gameStateSO,
                                                 .playerStateSO = a.playerStateSO,
                                                 .inGameMenuID = a.inGameMenuID,
                                                 .startGameEvent = a.startGameEvent,
                                                 .gamePendingEvent = a.gamePendingEvent,
                                                 .revivePlayerEvent = a.revivePlayerEvent,
                                                 .foodCollection = a.data.foodCollection,
                                                 .videoAdsHolder = offer,
                                                 .videoAdsCountdownImage = ringImage,
                                                 .videoAdsButton = video,
                                                 .scoreText = scoreText,
                                                 .videoAdsCountdownText = countdownText,
                                                 .wrongFood = wrong,
                                                 .wrongFoodImage = wrongPicture,
                                             });
    retry.onClick.AddListener([&menu] { menu.OnRetryClick(); });
    // Home goes through the menu's own CloseMenu, not the shared CloseOnClick helper that the
    // gacha screen uses.
    close.onClick.AddListener([&menu] { menu.CloseMenu(); });
}

}  // namespace app::menus
