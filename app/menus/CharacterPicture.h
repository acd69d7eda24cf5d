#pragma once

#include <string_view>

#include "engine/Math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace app {
struct SharedAssets;
}

namespace app::menus {

/// The face the picture wears: the character's own, or the round's sick one (green, crossed eyes, a wavy
/// mouth).
enum class CharacterFace { Plain, Sick };

/// The round's character's shapes and colours alone, `size` pixels wide, wearing nothing: the picture below,
/// and the page's icons (web/icons).
engine::GameObject& CharacterShapes(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                                    engine::Vector2 anchor, engine::Vector2 position, float size,
                                    CharacterFace face = CharacterFace::Plain);

/// The round's character as a picture for the screens (start menu, tutorial, gacha, game over): the same
/// shapes and colours, `size` pixels wide, wearing the profile's worn items. Each slot shows what is worn
/// whenever it is shown and after every refreshPlayerInfoEvent.
engine::GameObject& CharacterPicture(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                                     engine::Vector2 anchor, engine::Vector2 position, float size,
                                     SharedAssets& assets, CharacterFace face = CharacterFace::Plain);

}  // namespace app::menus
