/*
 * Scene tree nodes are linked, moved and switched on or off here. A node's owning pointer sits in
 * the list that Scene::SiblingsOf gives for its parent, so a move takes it out of one list and
 * inserts it in another. The effective active state is cached per node, and RefreshActive pushes
 * changes down the tree, handing each component to the scene when the state flips.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {
namespace {
std::uint32_t g_nextInstanceId = 1;
}

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), id_(g_nextInstanceId++), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
    // Set before RefreshComponent, so the component already knows its object when the scene
    // handles it.
    component->gameObject_ = this;
    Component& c = *component;
    components_.push_back(std::move(component));
    scene_->RefreshComponent(c);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive && !destroyed_;
    // An unchanged state ends the walk, since the children already follow it. Activating a child
    // under an inactive parent therefore only stores its own flag.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Walk by index: a callback may add components or children while we go.
    for (std::size_t i = 0; i < components_.size(); ++i)
        scene_->RefreshComponent(*components_[i]);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // A callback may have changed our own state meanwhile; children follow what we are now.
        children_[i]->RefreshActive(activeInHierarchy_);
    }
}

// The caller takes over ownership: dropping the result destroys the object and its subtree.
// parent_ still names the old parent afterwards.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    auto& siblings = scene_->SiblingsOf(parent_);
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    return self;
}

void GameObject::SetParent(GameObject* newParent, int index) {
    // A node placed under its own descendant would form a ring that owns itself, cut off from the
    // scene.
    if (newParent && (newParent == this || newParent->IsInside(*this))) {
        Log::Error("Unable to set the parent of " + name + " to " + newParent->name +
                   ": it is the object itself or one of its descendants");
        return;
    }
    std::unique_ptr<GameObject> self = DetachFromParent();
    parent_ = newParent;
    auto& siblings = scene_->SiblingsOf(newParent);
    // The size is read after detaching, so within the same parent the index counts the other
    // siblings only.
    if (index < 0 || index > static_cast<int>(siblings.size())) index = static_cast<int>(siblings.size());
    siblings.insert(siblings.begin() + index, std::move(self));
    RefreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

bool GameObject::IsInside(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

int GameObject::GetSiblingIndex() const {
    const auto& siblings = scene_->SiblingsOf(parent_);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& siblings = scene_->SiblingsOf(parent_);
    const int from = GetSiblingIndex();
    const int last = static_cast<int>(siblings.size()) - 1;
    if (index < 0 || index > last) index = last;
    if (from == index) return;
    std::unique_ptr<GameObject> self = std::move(siblings[static_cast<std::size_t>(from)]);
    // Erasing first makes index the final position: in A, B, C, moving A to 1 gives B, A, C.
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + index, std::move(self));
}

GameObject* GameObject::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& child : children_) {
        if (child->name != head) continue;
        if (slash == std::string_view::npos) return child.get();
        // Siblings may share a name, so a failed branch does not end the search: for "a/b", a
        // second "a" is tried when the first has no "b".
        if (GameObject* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace engine
