#pragma once

namespace engine {
class UiImage;
}  // namespace engine

namespace game {

struct FoodModel;

/// Shows `model` in `image` as its falling template looks (sprite and tint). A food whose template is not
/// built shows its emoji.
void ShowFoodPicture(engine::UiImage& image, const FoodModel& model);

}  // namespace game
