#pragma once

#include "engine/ui/UiEvent.h"
#include "engine/ui/UiSelectable.h"

namespace engine {

/// An on/off switch: a tap flips isOn and raises onValueChanged with the new value. `graphic` (a check mark,
/// a knob…) is enabled exactly while it is on.
class UiToggle : public UiSelectable {
  public:
    UiElement* graphic = nullptr;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Raises onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

  protected:
    void OnEnable() override;
    void OnPointerClick(Vector2 position) override;

  private:
    void RefreshGraphic();
    bool isOn_ = false;
};

}  // namespace engine
