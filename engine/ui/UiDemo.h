#pragma once

namespace engine {

class GameObject;
class Scene;

/// A showcase panel of the UI toolkit under `canvasRoot`: a button, a switch, a dropdown, a digits-only text
/// input, a countdown ring and a scrolling grid. Returns the panel. A Canvas must be in the scene.
GameObject& BuildUiDemoPanel(Scene& scene, GameObject& canvasRoot);

}  // namespace engine
