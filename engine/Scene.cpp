/*
 * Owns the tree of game objects and drives their components through each frame. RefreshComponent
 * is the one place that compares what a component should be with what it is, and from that issues
 * Awake, OnEnable and OnDisable and queues Start. Tick fixes the frame order: systems begin,
 * pending Starts, Update, routines, fixed steps, LateUpdate, drawing, end-of-frame routines, then
 * queued destruction. Callbacks may change the scene while it is being walked, so lists are walked
 * by index, entries are blanked instead of erased, and freeing waits for the end of the frame.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

Scene::Scene() : routines_(clock_) {
    updates_.reserve(256);
    pendingStart_.reserve(64);
    startingNow_.reserve(64);
}

Scene::~Scene() {
    DestroyAll();
}

void Scene::DestroyAll() {
    // Disable everything first (listeners leave their channels), then run OnDestroy, then free.
    for (auto& root : roots_)
        root->RefreshActive(false);
    // While started_ is false RefreshComponent returns at once, so nothing switched on by an
    // OnDestroy is awoken. The old value is restored so the scene can be filled again.
    const bool wasStarted = started_;
    started_ = false;
    for (auto& root : roots_)
        RunDestroyCallbacks(*root);
    roots_.clear();
    toDestroy_.clear();
    started_ = wasStarted;
}

std::vector<std::unique_ptr<GameObject>>& Scene::SiblingsOf(GameObject* parent) {
    return parent ? parent->children_ : roots_;
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
    GameObject& ref = *object;
    ref.parent_ = parent;
    SiblingsOf(parent).push_back(std::move(object));
    // Set directly, without callbacks: the object has no components yet. A root counts as active;
    // a child follows its parent.
    ref.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return ref;
}

GameObject& Scene::CreateTemplate(std::string name, ObjectFactory factory, GameObject* parent) {
    GameObject& t = CreateObject(std::move(name), parent);
    t.SetActive(false);
    t.factory_ = std::move(factory);
    // Runs after the template is switched off, so components added here are not awoken.
    if (t.factory_) t.factory_(t);
    return t;
}

GameObject& Scene::Instantiate(const GameObject& source, GameObject* parent) {
    GameObject& copy = CreateObject(source.name, parent);
    // Build while hidden so the factory can wire fields before any Awake runs.
    copy.SetActive(false);
    copy.tag = source.tag;
    copy.transform_.localPosition = source.transform_.localPosition;
    copy.transform_.localRotation = source.transform_.localRotation;
    copy.transform_.localScale = source.transform_.localScale;
    copy.template_ = &source;
    if (source.factory_) {
        source.factory_(copy);
    } else {
        Log::Error("Instantiate: the source object has no factory, the copy is empty");
    }
    // Takes over the source's own switch: a copy of a template that is still off stays off until
    // the caller activates it.
    copy.SetActive(source.activeSelf_);
    return copy;
}

void Scene::Destroy(GameObject& object) {
    // Guards against queueing an object twice, which would leave a dangling pointer after the
    // first Free.
    if (object.destroyed_) return;
    object.destroyed_ = true;
    object.RefreshActive(false);
    toDestroy_.push_back(&object);
}

// Also works on an object already queued by Destroy, since Free removes the queue entry. The
// reference is dead afterwards.
void Scene::DestroyImmediate(GameObject& object) {
    object.destroyed_ = true;
    object.RefreshActive(false);
    RunDestroyCallbacks(object);
    Free(object);
}

void Scene::Free(GameObject& object) {
    // Whatever of the subtree is still queued goes with it; the queue must not keep pointers into it.
    std::erase_if(toDestroy_,
                  [&object](GameObject* queued) { return queued == &object || queued->IsInside(object); });
    object.DetachFromParent();  // the returned owner frees the subtree here
}

void Scene::RunDestroyCallbacks(GameObject& object) {
    for (auto& c : object.components_) {
        routines_.StopAll(c.get());
        if (c->awoken_) c->OnDestroy();
        std::erase(pendingStart_, c.get());
        // RunPendingStarts may be walking this list right now, so the entry is blanked; erasing it
        // would shift the ones behind.
        std::replace(startingNow_.begin(), startingNow_.end(), c.get(), static_cast<Component*>(nullptr));
    }
    for (auto& child : object.children_)
        RunDestroyCallbacks(*child);
}

void Scene::Start() {
    if (started_) return;
    // Set before waking, as RefreshComponent does nothing until then. The loop rereads the size,
    // so roots that an Awake adds are reached too.
    started_ = true;
    for (std::size_t i = 0; i < roots_.size(); ++i)
        Wake(*roots_[i]);
}

void Scene::Wake(GameObject& object) {
    if (!object.activeInHierarchy_) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        RefreshComponent(*object.components_[i]);
    for (std::size_t i = 0; i < object.children_.size(); ++i)
        Wake(*object.children_[i]);
}

void Scene::RefreshComponent(Component& c) {
    if (!started_) return;
    GameObject& go = *c.gameObject_;
    if (go.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Worked out after Awake, which may itself have switched the component or its object off.
    // Awake runs even for a disabled component, as long as its object is active.
    const bool live = go.activeInHierarchy_ && c.enabled_;
    if (live && !c.isLive_) {
        c.isLive_ = true;
        AddToUpdates(c);
        // Switching off and on again before Start has run must not queue the component twice.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.push_back(&c);
        }
        c.OnEnable();
    } else if (!live && c.isLive_) {
        c.isLive_ = false;
        RemoveFromUpdates(c);
        // Disabling only the component leaves its routines running; deactivating the object stops
        // them.
        if (!go.activeInHierarchy_) routines_.StopAll(&c);
        c.OnDisable();
    }
}

void Scene::AddToUpdates(Component& c) {
    c.updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(&c);
}

void Scene::RemoveFromUpdates(Component& c) {
    if (c.updateSlot_ >= 0) updates_[static_cast<std::size_t>(c.updateSlot_)] = nullptr;
    c.updateSlot_ = -1;
    // Holes are cheap to skip; squeeze them out only when they are many, so that switching pooled objects on
    // and off stays constant time.
    if (++updateHoles_ > 16 && updateHoles_ * 2 > updates_.size() && walkingUpdates_ == 0) CompactUpdates();
}

void Scene::CompactUpdates() {
    if (updateHoles_ == 0) return;
    updateHoles_ = 0;
    std::size_t kept = 0;
    for (Component* c : updates_) {
        if (!c) continue;
        // Slots must follow the move, or a later removal would blank another component's entry.
        c->updateSlot_ = static_cast<int>(kept);
        updates_[kept++] = c;
    }
    updates_.resize(kept);
}

void Scene::RunPendingStarts() {
    // Start may enable further components; those start next frame.
    startingNow_.swap(pendingStart_);
    for (Component* c : startingNow_) {
        if (!c) continue;  // destroyed by an earlier Start
        c->startQueued_ = false;
        // One switched off before its turn is dropped; with startQueued_ cleared, enabling it
        // again queues it anew.
        if (!c->isLive_ || c->started_) continue;
        c->started_ = true;
        c->Start();
    }
    startingNow_.clear();
}

void Scene::RemoveSystem(SceneSystem& system) {
    std::erase(systems_, &system);
}

void Scene::Tick(float realDeltaSeconds) {
    if (!started_) Start();
    clock_.Advance(realDeltaSeconds);
    const float dt = clock_.DeltaTime();

    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->BeginFrame(dt);
    RunPendingStarts();

    ++walkingUpdates_;
    // Components enabled during the walk land behind n. New ones are also held back by started_
    // until their Start next frame.
    const std::size_t n = updates_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = updates_[i]; c && c->started_) c->Update(dt);
    --walkingUpdates_;

    routines_.ResumeFrame();

    const int steps = clock_.ConsumeFixedSteps();
    for (int s = 0; s < steps; ++s)
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->FixedStep(clock_.fixedDeltaTime);

    ++walkingUpdates_;
    // Measured afresh: a component started earlier and switched back on during Update misses that
    // Update but gets this LateUpdate.
    const std::size_t m = updates_.size();
    for (std::size_t i = 0; i < m; ++i)
        if (Component* c = updates_[i]; c && c->started_) c->LateUpdate(dt);
    --walkingUpdates_;
    CompactUpdates();

    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->Draw();
    routines_.ResumeEndOfFrame();

    // Runs until empty, so objects destroyed by an OnDestroy go in the same frame. If a parent
    // comes up before its queued child, Free drops the child's entry and OnDestroy runs once.
    while (!toDestroy_.empty()) {
        GameObject* object = toDestroy_.back();
        toDestroy_.pop_back();
        RunDestroyCallbacks(*object);
        Free(*object);
    }
}

GameObject* Scene::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->name != head) continue;
        if (slash == std::string_view::npos) return root.get();
        // "UI/Panel/Title" looks for "Panel/Title" below a root named "UI". If that fails, the
        // search goes on to further roots of the same name.
        if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace engine
