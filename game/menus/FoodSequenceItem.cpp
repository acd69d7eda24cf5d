/*
 * Fills one food icon from the food collection, preferring the sprite and colour of the food's
 * template and falling back on its emoji image.
 */
#include "game/menus/FoodSequenceItem.h"

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/UiImage.h"
#include "game/framework/FoodCollection.h"
#include "game/framework/ImageLoader.h"

namespace game {

void FoodSequenceItem::Init(std::int64_t id) {
    EnableFullfilledGameObject(false);
    // Items come from a pool and are reused, so the previous food's picture and tint must go
    // before the early return for an unknown id.
    image.sprite = nullptr;
    image.color = engine::Color::White();
    const FoodModel* model = foodCollection.Get(id);
    if (!model) return;
    if (const engine::SpriteRenderer* renderer =
            model->food ? model->food->GetComponentInChildren<engine::SpriteRenderer>() : nullptr) {
        image.sprite = renderer->sprite;
        image.color = renderer->color;
    } else {
        // Also reached when the template exists but has no sprite renderer beneath it.
        image.sprite = ImageLoader::LoadSprite("emoji/" + model->emoji);
    }
}

void FoodSequenceItem::EnableFullfilledGameObject(bool isFulfilled) {
    fulfilledGameObject.SetActive(isFulfilled);
}

}  // namespace game
