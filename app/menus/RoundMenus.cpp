#include "app/menus/RoundMenus.h"

#include "app/menus/Screens.h"

namespace app::menus {

void BuildRoundMenus(MenuContext& context) {
    // The order of the manager's list; later siblings draw on top until a menu is opened.
    BuildStartMenu(context);
    BuildGameModeMenu(context);
    BuildInGameUi(context);
    BuildTutorialMenu(context);
    BuildGameOverMenu(context);
    BuildLevelCompleteMenu(context);
    BuildAskReviewMenu(context);
    BuildPauseMenu(context);
    BuildQuitMenu(context);
    BuildMessageMenu(context);
    BuildBlocker(context);
}

}  // namespace app::menus
