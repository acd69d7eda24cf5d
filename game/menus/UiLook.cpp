/*
 * Copies a look's sprite, even a null one, and tint onto an image.
 */
#include "game/menus/UiLook.h"

#include "engine/ui/UiImage.h"

namespace game {

void UiLook::ApplyTo(engine::UiImage& image) const {
    image.sprite = sprite;
    image.color = color;
}

}  // namespace game
