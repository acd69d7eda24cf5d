#pragma once

#include <vector>

#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace engine {

class Camera;
class Renderer;
class SpriteRenderer;
class ParticleSystem;

/// Draws the scene's SpriteRenderers and particle effects through a camera each frame: only active and
/// enabled ones, by sortingOrder, then scene-tree order (parents before children, siblings in order). Systems
/// draw in the order they were added to the scene, so add this one before anything drawn over the world (the
/// UI canvas).
class RenderSystem : public SceneSystem {
  public:
    RenderSystem(Scene& scene, Renderer& renderer, Camera& camera);

    void Draw() override;

    /// Off: frames are simulated but not drawn (fast headless runs).
    bool enabled = true;

    /// The objects under `root`, a background whose shapes and sprites do not change, are drawn beneath
    /// everything else into the renderer's backdrop once, and the backdrop is copied each frame; they are
    /// drawn again when the camera, the canvas's size or the clear colour change, or after
    /// InvalidateBackdrop. nullptr: no backdrop. Set it back to nullptr before destroying `root`.
    void SetBackdrop(const GameObject* root);
    void InvalidateBackdrop() { backdropStale_ = true; }
    /// How many times the backdrop's objects were drawn.
    int backdropDraws() const { return backdropDraws_; }

    /// The camera the world is seen through: the scene's main camera.
    Camera& camera() const { return camera_; }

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
        const SpriteRenderer* renderer;  // one of the two is set
        const ParticleSystem* particles = nullptr;
    };
    void DrawParticles(const ParticleSystem& system, const Affine2& worldToCanvas);
    void Collect(const GameObject& object, const GameObject* skip);
    void SortAndDraw(const Affine2& worldToCanvas);
    void DrawBackdrop(const Affine2& worldToCanvas);

    Scene& scene_;
    Renderer& renderer_;
    Camera& camera_;
    std::vector<Item> items_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    const GameObject* backdrop_ = nullptr;
    bool backdropStale_ = true;
    Affine2 backdropMatrix_;
    Color backdropClear_;
    int backdropDraws_ = 0;
};

}  // namespace engine
