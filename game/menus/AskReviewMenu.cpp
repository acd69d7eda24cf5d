#include "game/menus/AskReviewMenu.h"

#include "engine/SystemInfo.h"
#include "game/profile/PlayerPrefSO.h"

namespace game {

AskReviewMenu::AskReviewMenu(const MenuWiring& menu, const Wiring& wiring)
    : Menu(menu), Wiring(wiring), openUrl(&engine::SystemInfo::OpenUrl) {}

void AskReviewMenu::OnYesClick() {
    playerPrefSO.SetCanAskToReview(false);
    // A device without a store app cannot follow the link; the player has answered all the same.
    if (openUrl) openUrl(StoreUrl());
    CloseMenu();
}

void AskReviewMenu::OnNoClick() {
    playerPrefSO.SetCanAskToReview(false);
    CloseMenu();
}

}  // namespace game
