/*
 * Resets one icon to blank and unmarked, then draws the food looked up by id.
 */
#include "game/menus/FoodSequenceItem.h"

#include "engine/GameObject.h"
#include "engine/ui/UiImage.h"
#include "game/framework/FoodCollection.h"
#include "game/menus/FoodPicture.h"

namespace game {

void FoodSequenceItem::Init(std::int64_t id) {
    EnableFullfilledGameObject(false);
    // Cleared before the lookup because an unknown id skips ShowFoodPicture and would otherwise
    // leave an earlier food's picture showing.
    image.sprite = nullptr;
    image.color = engine::Color::White();
    if (const FoodModel* model = foodCollection.Get(id)) ShowFoodPicture(image, *model);
}

void FoodSequenceItem::EnableFullfilledGameObject(bool isFulfilled) {
    fulfilledGameObject.SetActive(isFulfilled);
}

}  // namespace game
