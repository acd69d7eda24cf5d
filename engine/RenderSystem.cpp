#include "engine/RenderSystem.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"

namespace engine {

RenderSystem::RenderSystem(Scene& scene, Renderer& renderer, Camera& camera)
    : scene_(scene), renderer_(renderer), camera_(camera) {
    items_.reserve(512);
}

void RenderSystem::Collect(const GameObject& object) {
    // Pools keep many hidden objects; a hidden subtree is skipped whole.
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components())
        if (const auto* sr = dynamic_cast<const SpriteRenderer*>(component.get());
            sr && sr->isActiveAndEnabled())
            items_.push_back({sr->sortingOrder, static_cast<int>(items_.size()), sr});
    for (int i = 0; i < object.childCount(); ++i)
        Collect(*object.GetChild(i));
}

void RenderSystem::Draw() {
    items_.clear();
    for (int i = 0; i < scene_.rootCount(); ++i)
        Collect(*scene_.GetRoot(i));
    // std::sort on a total key: a stable sort would allocate a buffer each frame.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.treeIndex < b.treeIndex;
    });
    const Affine2 worldToCanvas = camera_.WorldToScreenMatrix();
    for (const Item& item : items_)
        item.renderer->Draw(renderer_, worldToCanvas);
}

}  // namespace engine
