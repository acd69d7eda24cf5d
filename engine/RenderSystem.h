#pragma once

#include <vector>

#include "engine/Scene.h"

namespace engine {

class Camera;
class Renderer;
class SpriteRenderer;

/// Draws the scene's SpriteRenderers through a camera each frame: only active and enabled ones, by
/// sortingOrder, then scene-tree order (parents before children, siblings in order). Systems draw in the
/// order they were added to the scene, so add this one before anything drawn over the world (the UI canvas).
class RenderSystem : public SceneSystem {
  public:
    RenderSystem(Scene& scene, Renderer& renderer, Camera& camera);

    void Draw() override;

    /// Renderers drawn in the last frame.
    int drawnCount() const { return static_cast<int>(items_.size()); }
    /// The last frame's drawing order.
    const SpriteRenderer* drawnAt(int index) const {
        return items_[static_cast<std::size_t>(index)].renderer;
    }

  private:
    struct Item {
        int sortingOrder;
        int treeIndex;
        const SpriteRenderer* renderer;
    };
    void Collect(const GameObject& object);

    Scene& scene_;
    Renderer& renderer_;
    Camera& camera_;
    std::vector<Item> items_;
};

}  // namespace engine
