/*
 * Keeps the on and off pictures opposite, so one of each pair is active after every call.
 */
#include "game/menus/ToggleImageButton.h"

#include "engine/GameObject.h"

namespace game {

void ToggleImageButton::SetIsOn(bool isOn) {
    isOn_ = isOn;
    onIcon.SetActive(isOn);
    offIcon.SetActive(!isOn);
    if (onBadge) onBadge->SetActive(isOn);
    if (offBadge) offBadge->SetActive(!isOn);
}

}  // namespace game
