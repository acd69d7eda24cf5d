#pragma once

#include "game/menus/Menu.h"

namespace engine {
class UiButton;
class UiText;
}  // namespace engine

namespace game {

/// The message box's widgets, given when it is added.
struct MessageMenuWiring {
    engine::UiText& messageText;
    engine::UiButton& closeButton;
};

/// The message box: a text from its caller (already localized) and, when the message may be dismissed, a
/// close button. Always opened through openMenuWithDataEvent.
class MessageMenu : public Menu, public MessageMenuWiring {
  public:
    using Wiring = MessageMenuWiring;
    MessageMenu(const MenuWiring& menu, const Wiring& wiring) : Menu(menu), Wiring(wiring) {}

    using Menu::OpenMenu;
    /// Opens the box with `message`; the close button shows only when `canClose`. The back key follows the
    /// close button: a message that may not be dismissed (an outdated client) stays up.
    void OpenMenu(const std::string& message, bool canClose) override;
};

}  // namespace game
