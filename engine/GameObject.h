#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Scene;
class GameObject;

/// Builds the content of a template (components, children) on a fresh root. Running the same factory on
/// another root yields an independent copy whose internal references point into that copy.
using ObjectFactory = std::function<void(GameObject& root)>;

/// A node of the scene tree: name, tag, identity, activation, parent and ordered children, components.
/// Children are owned by their parent; sibling order is drawing order.
class GameObject {
  public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;

    /// Unique within the process, never 0, never reused.
    std::uint32_t GetInstanceID() const { return id_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating or deactivating enables or disables the components of the whole subtree, parent first.
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    /// Moves this object under `newParent` (nullptr: a scene root) at `index` (-1: last). Keeps local values.
    void SetParent(GameObject* newParent, int index = -1);
    /// True when `ancestor` is this object's parent, or its parent's parent, and so on.
    bool IsInside(const GameObject& ancestor) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const { return children_[static_cast<std::size_t>(index)].get(); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    /// Direct child by name, or a path "a/b/c"; nullptr when absent.
    GameObject* Find(std::string_view path) const;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    template <typename T>
    T* GetComponent() const {
        // The exact type is the common case and far cheaper than a failing dynamic_cast per component. Type
        // names are compared by address: the game is linked statically, so each type has one name, and
        // type_info's own == would run strcmp on every mismatch.
        for (const auto& c : components_) {
            const Component& component = *c;
            if (typeid(component).name() == typeid(T).name()) return static_cast<T*>(c.get());
        }
        if constexpr (!std::is_final_v<T>) {
            for (const auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }

    /// First component of type T on this object or below it (depth first). Inactive objects are searched too.
    template <typename T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }

    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children_)
            child->GetComponentsInChildren(out);
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// The template this object was copied from, nullptr for objects built directly.
    const GameObject* sourceTemplate() const { return template_; }
    /// The factory that builds this object's content, when it is a template.
    const ObjectFactory& factory() const { return factory_; }

  private:
    friend class Scene;
    GameObject(Scene& scene, std::string objectName);

    void Attach(std::unique_ptr<Component> component);
    void RefreshActive(bool parentActive);
    std::unique_ptr<GameObject> DetachFromParent();

    Scene* scene_;
    std::uint32_t id_;
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    const GameObject* template_ = nullptr;
    ObjectFactory factory_;
};

}  // namespace engine
