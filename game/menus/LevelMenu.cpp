/*
 * Fills a reused set of 100 buttons with one page of levels of the chosen mode and keeps the page
 * controls and label in step. Opening the menu works out how far each mode can be paged;
 * NormalMode or ExtremeMode then sets gameMode, numOfPages and currentPage. InitPage and
 * SetButtonsDisplay read those fields, so they run after each page or mode change. Update rewrites
 * the label as the grid scrolls.
 */
#include "game/menus/LevelMenu.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "game/framework/DynamicPoolSO.h"
#include "game/framework/GameEvent.h"
#include "game/gameplay/GameStateSO.h"
#include "game/menus/LevelItem.h"
#include "game/menus/LocaleText.h"
#include "game/menus/MenuText.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

void LevelMenu::Init() {
    Menu::Init();
    levelItems.clear();
    // InitPage tops this list up to 100 the first time a page is shown and refills the same
    // buttons for later pages.
    levelItems.push_back(&levelItemTemplate);
    gameMode = GameMode::Normal;
}

void LevelMenu::OpenMenu() {
    Menu::OpenMenu();
    UpdateLocalization();
    const int u = playerPrefSO.userModel().unlocked_stage;
    const int x = playerPrefSO.userModel().unlocked_extreme_stage;
    // Both values are the index of the last page that can be reached, not a page count. With u =
    // 98 the result is 0 and there is no next page; with u = 99 it is 1, although NormalMode still
    // opens page 0 because 99 / 100 is 0.
    normalModePages = (u + 1) / ITEMS_PER_PAGE;
    extremeModePages = (x + 1) / ITEMS_PER_PAGE;
    extremeModeAvailable = u >= GameStateSO::EXTREME_MODE_UNLOCKED_STAGE;
    extremeModeLocked.SetActive(!extremeModeAvailable);
    // The screen opens on the mode Play would start, even when the mode menu changed it meanwhile.
    if ((gameStateSO.currentGameMode == GameMode::Normal || extremeModeAvailable))
        gameMode = gameStateSO.currentGameMode;
    if (gameMode == GameMode::Extreme) {
        ExtremeMode();
    } else {
        NormalMode();
    }
}

void LevelMenu::NormalMode() {
    gameMode = GameMode::Normal;
    numOfPages = normalModePages;
    currentPage = (playerPrefSO.userModel().unlocked_stage) / ITEMS_PER_PAGE;
    InitPage();
    SetButtonsDisplay();
}

void LevelMenu::ExtremeMode() {
    gameMode = GameMode::Extreme;
    numOfPages = extremeModePages;
    currentPage = (playerPrefSO.userModel().unlocked_extreme_stage) / ITEMS_PER_PAGE;
    InitPage();
    SetButtonsDisplay();
}

void LevelMenu::SwitchMode() {
    const UserModel* user = &playerPrefSO.userModel();
    // The stage is chosen first, so the page shown marks it.
    if (gameMode == GameMode::Extreme) {
        gameStateSO.SelectStage(GameMode::Normal, user ? user->unlocked_stage : 0);
        NormalMode();
    } else {
        if (!extremeModeAvailable) return;
        gameStateSO.SelectStage(GameMode::Extreme, user ? user->unlocked_extreme_stage : 0);
        ExtremeMode();
    }
    refreshPlayerInfoEvent.Raise();
}

void LevelMenu::NextPage() {
    // The button is hidden on the last page; a stray call must not walk past it.
    if (currentPage >= numOfPages) return;
    ++currentPage;
    InitPage();
    SetButtonsDisplay();
}

void LevelMenu::PreviousPage() {
    if (currentPage <= 0) return;
    --currentPage;
    InitPage();
    SetButtonsDisplay();
}

void LevelMenu::InitPage() {
    LevelItem* lastUnlocked = nullptr;
    for (int i = 0; i < ITEMS_PER_PAGE; ++i) {
        LevelItem* item = nullptr;
        if (i < static_cast<int>(levelItems.size())) {
            item = levelItems[static_cast<std::size_t>(i)];
        } else {
            item = &dynamicPoolSO.GetObjectFromPool(levelItemTemplate, &levelItemTemplateHolder.transform(),
                                                    ITEMS_PER_PAGE);
            // Goes behind the earlier buttons, so the sibling order matches the level order in
            // levelItems.
            item->gameObject().SetAsLastSibling();
            levelItems.push_back(item);
        }
        item->Init(currentPage * ITEMS_PER_PAGE + i, gameMode);
        if (item->IsUnlocked()) lastUnlocked = item;
    }

    engine::Canvas* canvas = scene().GetSystem<engine::Canvas>();
    // A page without an unlocked level keeps the scroll position it had.
    if (!canvas || !lastUnlocked) return;
    // The buttons need up-to-date rects before the offset is measured from them.
    canvas->UpdateLayout();
    auto* view = scrollRect.GetComponent<engine::UiScrollView>();
    if (!view) return;
    // The highest unlocked level comes to the middle of the view, half a button below it.
    const engine::Rect viewport = engine::UiRect::Of(scrollRect).rect();
    const engine::Rect button = engine::UiRect::Of(lastUnlocked->gameObject()).rect();
    const engine::Vector2 range = view->scrollRange();
    // There is nothing to scroll, and range.y could not serve as the divisor below.
    if (range.y <= 0.0f) {
        view->SetNormalizedPosition({0.0f, 0.0f});
        return;
    }
    // The rects already reflect the current scroll, so it is added back to get a position within
    // the content. With scroll 200, button.y 700, viewport.y 100 and viewport.h 400 the offset is
    // 600; a range of 1200 turns that into 0.5. The clamp covers levels too near either end to be
    // centred.
    const float offset = view->scrollOffset().y + button.y - viewport.y - viewport.h * 0.5f;
    view->StopMovement();
    view->SetNormalizedPosition({0.0f, std::clamp(offset / range.y, 0.0f, 1.0f)});
}

void LevelMenu::SetButtonsDisplay() {
    nextPageButton.gameObject().SetActive(currentPage < numOfPages);
    previousPageButton.gameObject().SetActive(currentPage > 0);
    const bool extreme = gameMode == GameMode::Extreme;
    // Each button leads to the other mode, so the one for the mode on show is hidden.
    normalModeButton.gameObject().SetActive(extreme);
    extremeModeButton.gameObject().SetActive(!extreme);
    (extreme ? extremeModeBg : normalModeBg).ApplyTo(bg);
    (extreme ? extremeModeHeader : normalModeHeader).ApplyTo(titleBg);
    normalModeText.SetActive(!extreme);
    extremeModeText.SetActive(extreme);
    const UiLook& arrow = extreme ? extremeModeArrow : normalModeArrow;
    arrow.ApplyTo(nextPageButton);
    arrow.ApplyTo(previousPageButton);
    // Forced because the label contains currentPage, which the comparison of levels in view does
    // not cover.
    ShowLevelsInView(true);
}

void LevelMenu::Update(float /*deltaTime*/) {
    ShowLevelsInView(false);
}

void LevelMenu::ShowLevelsInView(bool force) {
    // A row is in view when its middle is; the rects are this frame's layout.
    int first = -1;
    // -1 stands for no level in view; if both keep it, the label shows just the page.
    int last = -1;
    const engine::Rect viewport = engine::UiRect::Of(scrollRect).rect();
    for (const LevelItem* item : levelItems) {
        if (!item->gameObject().activeSelf()) continue;
        const engine::Rect r = engine::UiRect::Of(item->gameObject()).rect();
        const float middle = r.y + r.h * 0.5f;
        if (middle < viewport.y || middle > viewport.y + viewport.h) continue;
        // The first visible item replaces -1 outright, since std::min would hold on to it.
        first = first < 0 ? item->level : std::min(first, item->level);
        last = std::max(last, item->level);
    }
    if (!force && first == firstInView_ && last == lastInView_) return;
    firstInView_ = first;
    lastInView_ = last;
    std::string label = MenuText::Filled("Page {0}", std::to_string(currentPage + 1));
    if (first >= 0) label += " · " + std::to_string(first + 1) + "–" + std::to_string(last + 1);
    pageText.SetText(label);
}

void LevelMenu::UpdateLocalization() {
    extremeModeLockedText.SetText(MenuText::Filled("Extreme Mode Locked Description",
                                                   std::to_string(GameStateSO::EXTREME_MODE_UNLOCKED_STAGE)));
    // Forced since the label's words can change with the language while the levels in view stay
    // the same.
    ShowLevelsInView(true);
    std::vector<LocaleText*> labels;
    gameObject().GetComponentsInChildren(labels);
    for (LocaleText* label : labels)
        label->UpdateLocalization();
}

}  // namespace game
