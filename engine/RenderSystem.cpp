/*
 * Each frame gathers the active drawables of the scene into one list, sorts it and hands it to the
 * renderer in order. Draw empties items_, lays down the backdrop if one is set, then runs Collect
 * over the scene's roots and finishes with SortAndDraw. DrawBackdrop borrows the same list for its
 * own pass and empties it again, so after Draw the list holds just what was drawn over the
 * backdrop.
 */
#include "engine/RenderSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

RenderSystem::RenderSystem(Scene& scene, Renderer& renderer, Camera& camera)
    : scene_(scene), renderer_(renderer), camera_(camera) {
    items_.reserve(512);
}

void RenderSystem::Collect(const GameObject& object, const GameObject* skip) {
    // Pools keep many hidden objects; a hidden subtree is skipped whole.
    if (!object.activeInHierarchy() || &object == skip) return;
    // treeIndex is the list's size before the entry goes in, so it rises in visiting order, a
    // parent's components before its children's. No two entries share one, which makes the sort
    // key total.
    for (const auto& component : object.components())
        if (const auto* sr = dynamic_cast<const SpriteRenderer*>(component.get());
            sr && sr->isActiveAndEnabled())
            items_.push_back({sr->sortingOrder, static_cast<int>(items_.size()), sr});
        else if (const auto* ps = dynamic_cast<const ParticleSystem*>(component.get());
                 ps && ps->isActiveAndEnabled() && !ps->particles().empty())
            items_.push_back({ps->sortingOrder, static_cast<int>(items_.size()), nullptr, ps});
    for (int i = 0; i < object.childCount(); ++i)
        Collect(*object.GetChild(i), skip);
}

void RenderSystem::SetBackdrop(const GameObject* root) {
    backdrop_ = root;
    backdropStale_ = true;
    // The stale flag alone would leave the old picture's texture allocated.
    if (!root) renderer_.ForgetBackdrop();
}

void RenderSystem::Draw() {
    // Emptied before the enabled check, so drawnCount is 0 while drawing is off.
    items_.clear();
    if (!enabled) return;
    const Affine2 worldToCanvas = camera_.WorldToScreenMatrix();
    if (backdrop_ && backdrop_->activeInHierarchy()) DrawBackdrop(worldToCanvas);
    // The backdrop's root is skipped here because DrawBackdrop has already dealt with it.
    for (int i = 0; i < scene_.rootCount(); ++i)
        Collect(*scene_.GetRoot(i), backdrop_);
    SortAndDraw(worldToCanvas);
}

void RenderSystem::SortAndDraw(const Affine2& worldToCanvas) {
    // std::sort on a total key: a stable sort would allocate a buffer each frame.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.treeIndex < b.treeIndex;
    });
    for (const Item& item : items_) {
        if (item.renderer)
            item.renderer->Draw(renderer_, worldToCanvas);
        else
            DrawParticles(*item.particles, worldToCanvas);
    }
}

void RenderSystem::DrawBackdrop(const Affine2& worldToCanvas) {
    // Any one difference forces a redraw. hasBackdrop covers a changed canvas size, which the
    // matrix need not show.
    const bool current = !backdropStale_ && renderer_.hasBackdrop() && backdropMatrix_ == worldToCanvas &&
                         backdropClear_ == renderer_.clearColor;
    if (!current) {
        Collect(*backdrop_, nullptr);
        const bool intoPicture = renderer_.BeginBackdrop();
        // Without a picture to keep (a renderer that cannot draw into textures), it is drawn every frame.
        SortAndDraw(worldToCanvas);
        // Left in place, these entries would be drawn a second time by Draw's own SortAndDraw.
        items_.clear();
        if (!intoPicture) return;
        renderer_.EndBackdrop();
        ++backdropDraws_;
        backdropStale_ = false;
        backdropMatrix_ = worldToCanvas;
        backdropClear_ = renderer_.clearColor;
    }
    renderer_.DrawBackdrop();
}

void RenderSystem::DrawParticles(const ParticleSystem& system, const Affine2& worldToCanvas) {
    // One batch per effect: a small octagon per particle, fanned from its centre.
    constexpr int SIDES = 8;
    // Built on the first call and reused: eight points on the unit circle, 45 degrees apart.
    static const std::array<Vector2, SIDES> UNIT = [] {
        std::array<Vector2, SIDES> u{};
        for (int i = 0; i < SIDES; ++i) {
            const float a = static_cast<float>(i) * 6.2831853f / SIDES;
            u[static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a)};
        }
        return u;
    }();
    vertices_.clear();
    indices_.clear();
    const float scale = worldToCanvas.a;  // uniform world-to-canvas scale
    for (const ParticleSystem::Particle& p : system.particles()) {
        if (p.size <= 0.0f || p.color.a <= 0.0f) continue;
        const Color color{p.color.r, p.color.g, p.color.b, p.color.a};
        const Vector2 centre = worldToCanvas.Apply(p.position);
        // size is a diameter, and a mirrored axis must not give a negative radius: size 4 at scale
        // -3 gives 6.
        const float radius = p.size * 0.5f * (scale < 0 ? -scale : scale);
        const int base = static_cast<int>(vertices_.size());
        vertices_.push_back({centre, color, {}});
        for (const Vector2& u : UNIT)
            vertices_.push_back({centre + u * radius, color, {}});
        // Nine vertices and 24 indices per particle. At i = 7 the last index wraps to base + 1,
        // which closes the octagon.
        for (int i = 0; i < SIDES; ++i) {
            indices_.push_back(base);
            indices_.push_back(base + 1 + i);
            indices_.push_back(base + 1 + (i + 1) % SIDES);
        }
    }
    if (!vertices_.empty()) renderer_.DrawGeometry(nullptr, vertices_, indices_);
}

}  // namespace engine
