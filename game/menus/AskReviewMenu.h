#pragma once

#include <functional>
#include <string>

#include "game/menus/Menu.h"

namespace game {

class PlayerPrefSO;

/// The shared assets and channels the AskReviewMenu works with, given when it is added (its widgets are its
/// builder's).
struct AskReviewMenuWiring {
    PlayerPrefSO& playerPrefSO;
};

/// Asks the player to rate the game in the store. Either answer stops the question for good.
class AskReviewMenu : public Menu, public AskReviewMenuWiring {
  public:
    using Wiring = AskReviewMenuWiring;

    static constexpr const char* STORE_URL_PREFIX = "market://details?id=";

    /// The application's package identifier, which names the game's store page.
    std::string packageIdentifier;
    /// Hands a link to the system; tests replace it to see the link without leaving the game.
    std::function<bool(const std::string& url)> openUrl;

    AskReviewMenu(const MenuWiring& menu, const Wiring& wiring);

    /// Opens the game's store page and closes.
    void OnYesClick();
    void OnNoClick();
    /// The link OnYesClick opens.
    std::string StoreUrl() const { return STORE_URL_PREFIX + packageIdentifier; }
};

}  // namespace game
