#pragma once

namespace engine {
class Scene;
}

namespace app {

/// A stand-in scene until the game's own screens are assembled: a few falling foods over the character drawn
/// with shapes. It shows that drawing, sprites and the frame loop work end to end.
void BuildPreviewScene(engine::Scene& scene);

}  // namespace app
