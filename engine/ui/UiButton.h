#pragma once

#include "engine/ui/UiEvent.h"
#include "engine/ui/UiSelectable.h"

namespace engine {

/// A tap target: onClick runs when a finger lifts over the button after going down on it, while it is
/// interactable. A drag that turns into scrolling cancels the press.
class UiButton : public UiSelectable {
  public:
    UiButton() { pressedScale = 0.95f; }

    UiEvent<> onClick;

  protected:
    void OnPointerClick(Vector2 position) override;
};

}  // namespace engine
