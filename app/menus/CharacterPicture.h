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

/// The round's character's shapes and colours alone, `size` pixels wide, wearing nothing: the picture below,
/// and the page's icons (web/icons).
engine::GameObject& CharacterShapes(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                                    engine::Vector2 anchor, engine::Vector2 position, float size);

/// The round's character as a picture for the screens (start menu, tutorial, gacha): the same shapes and
/// colours, `size` pixels wide, wearing the profile's worn items. Each slot shows what is worn whenever it is
/// shown and after every refreshPlayerInfoEvent.
engine::GameObject& CharacterPicture(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                                     engine::Vector2 anchor, engine::Vector2 position, float size,
                                     SharedAssets& assets);

}  // namespace app::menus
