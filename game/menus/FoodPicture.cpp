#include "game/menus/FoodPicture.h"

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/UiImage.h"
#include "game/framework/FoodModel.h"
#include "game/framework/ImageLoader.h"

namespace game {

void ShowFoodPicture(engine::UiImage& image, const FoodModel& model) {
    // The template's own picture: no name to build and no lookup each time a screen shows the food.
    if (const engine::SpriteRenderer* renderer =
            model.food ? model.food->GetComponentInChildren<engine::SpriteRenderer>() : nullptr) {
        image.sprite = renderer->sprite;
        image.color = renderer->color;
    } else {
        image.sprite = ImageLoader::LoadSprite("emoji/" + model.emoji);
        image.color = engine::Color::White();
    }
}

}  // namespace game
