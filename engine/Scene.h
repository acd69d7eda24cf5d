#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/FrameClock.h"
#include "engine/GameObject.h"
#include "engine/RoutineScheduler.h"

namespace engine {

/// A subsystem that takes part in the frame loop beside the components (physics, input, drawing).
class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    /// Before Update: poll events and input.
    virtual void BeginFrame(float /*deltaTime*/) {}
    /// One fixed step of game time; deliver what happened only after the step.
    virtual void FixedStep(float /*fixedDeltaTime*/) {}
    /// After LateUpdate: draw the frame.
    virtual void Draw() {}
};

/// The scene tree and its frame loop, all on one thread:
/// systems' BeginFrame → Start of new components → Update → routines → fixed steps → LateUpdate → Draw →
/// end-of-frame routines → destruction of objects destroyed during the frame.
class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new active object, last child of `parent` (nullptr: a root).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// A hidden template built by `factory`; copies of it are made by Instantiate.
    GameObject& CreateTemplate(std::string name, ObjectFactory factory, GameObject* parent = nullptr);
    /// A fresh copy of `source` (a template) under `parent`, built by the template's factory. The copy takes
    /// the template's name, tag, local transform and active state.
    GameObject& Instantiate(const GameObject& source, GameObject* parent);
    /// Deactivates `object` at once and deletes it at the end of the frame.
    void Destroy(GameObject& object);
    /// Deletes every object (OnDisable, then OnDestroy), keeping the scene and its systems: the way to tear a
    /// game down while the systems its components leave are still there.
    void DestroyAll();
    /// Deletes `object` and its subtree now. Never call it from a component of that subtree.
    void DestroyImmediate(GameObject& object);

    /// Brings the scene to life: Awake and OnEnable for every active object, in tree order. Objects made
    /// before this get no calls, so the assembly can wire fields first, exactly like an edited scene that
    /// loads.
    void Start();
    bool started() const { return started_; }

    /// Runs one frame of `realDeltaSeconds`.
    void Tick(float realDeltaSeconds);

    void AddSystem(SceneSystem& system) { systems_.push_back(&system); }
    void RemoveSystem(SceneSystem& system);
    /// The first added system of type T, or nullptr; components use it to find the physics world or the
    /// input.
    template <typename T>
    T* GetSystem() const {
        for (SceneSystem* system : systems_)
            if (auto* t = dynamic_cast<T*>(system)) return t;
        return nullptr;
    }

    FrameClock& clock() { return clock_; }
    const FrameClock& clock() const { return clock_; }
    RoutineScheduler& routines() { return routines_; }

    int rootCount() const { return static_cast<int>(roots_.size()); }
    GameObject* GetRoot(int index) const { return roots_[static_cast<std::size_t>(index)].get(); }
    /// A root by name, or a path "root/child/…".
    GameObject* Find(std::string_view path) const;

  private:
    friend class GameObject;
    friend class Component;

    void RefreshComponent(Component& c);
    void Wake(GameObject& object);
    void AddToUpdates(Component& c);
    void RemoveFromUpdates(Component& c);
    void RunPendingStarts();
    void CompactUpdates();
    void RunDestroyCallbacks(GameObject& object);
    /// Frees an object and its subtree, taking them off the destroy queue.
    void Free(GameObject& object);
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* parent);

    FrameClock clock_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> updates_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startingNow_;
    std::vector<GameObject*> toDestroy_;
    std::vector<SceneSystem*> systems_;
    bool started_ = false;
    std::size_t updateHoles_ = 0;
    int walkingUpdates_ = 0;
};

}  // namespace engine
