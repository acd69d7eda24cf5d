#pragma once

#include <vector>

#include "game/gameplay/GameMode.h"
#include "game/menus/Menu.h"
#include "game/menus/UiLook.h"

namespace engine {
class GameObject;
class UiButton;
class UiImage;
class UiText;
}  // namespace engine

namespace game {

class DynamicPoolSO;
class GameEvent;
class GameStateSO;
class LevelItem;
class PlayerPrefSO;

/// What the LevelMenu works with (shared assets, channels and its widgets), given when it is added.
struct LevelMenuWiring {
    DynamicPoolSO& dynamicPoolSO;
    PlayerPrefSO& playerPrefSO;
    GameStateSO& gameStateSO;
    GameEvent& refreshPlayerInfoEvent;
    /// A button inside the grid built from a template factory: the first button of every page and the
    /// template of the other 99.
    LevelItem& levelItemTemplate;
    /// The scroll view's content, laid out as a grid.
    engine::GameObject& levelItemTemplateHolder;
    engine::GameObject& normalModeText;
    engine::GameObject& extremeModeText;
    engine::UiImage& bg;
    engine::UiImage& titleBg;
    /// The scroll view (a UiScrollView on it) the content is aligned in.
    engine::GameObject& scrollRect;
    engine::UiImage& nextPageButton;
    engine::UiImage& previousPageButton;
    engine::UiButton& normalModeButton;
    engine::UiButton& extremeModeButton;
    engine::GameObject& extremeModeLocked;
    engine::UiText& extremeModeLockedText;
    /// "Page n · 6–30" under the grid, the levels in view following the scroll; optional.
    engine::UiText& pageText;
};

/// Level select: the levels of one mode as a scrolling grid of 100 buttons per page, page buttons, and the
/// switch between Normal and Extreme (locked until ten Normal stages are done). Each mode has its own look.
class LevelMenu : public Menu, public LevelMenuWiring {
  public:
    using Wiring = LevelMenuWiring;
    LevelMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    static constexpr int ITEMS_PER_PAGE = 100;

    UiLook normalModeBg, normalModeHeader, normalModeArrow;
    UiLook extremeModeBg, extremeModeHeader, extremeModeArrow;

    // Run time.
    std::vector<LevelItem*> levelItems;
    GameMode gameMode = GameMode::Normal;
    bool extremeModeAvailable = false;
    int normalModePages = 0;
    int extremeModePages = 0;
    int numOfPages = 0;
    int currentPage = 0;

    void Init() override;
    void OpenMenu() override;
    /// Show the pages of one mode, on the page of its highest unlocked level; the round is left alone.
    void NormalMode();
    void ExtremeMode();
    /// The mode-switch buttons: shows the other mode and makes its highest unlocked level current. Nothing
    /// happens while Extreme is locked.
    void SwitchMode();
    void NextPage();
    void PreviousPage();
    void InitPage();
    void SetButtonsDisplay();
    void UpdateLocalization() override;

  protected:
    void Update(float deltaTime) override;

  private:
    /// Writes the page label when the levels in view changed since it was last written (or `force`).
    void ShowLevelsInView(bool force);
    int firstInView_ = -1;
    int lastInView_ = -1;
};

}  // namespace game
