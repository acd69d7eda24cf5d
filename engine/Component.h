#pragma once

#include "engine/Routine.h"

namespace engine {

class GameObject;
class Scene;
class FrameClock;

/// A behaviour attached to a scene object. The scene calls, in this order over an object's life:
/// Awake (once, the first time the object is active), OnEnable (each time it becomes active and enabled),
/// Start (once, before its first Update), Update and LateUpdate (each frame while enabled),
/// OnDisable (each time it stops being active and enabled), OnDestroy (once, if it was awoken).
class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *gameObject_; }
    Scene& scene() const;
    const FrameClock& Time() const;

    /// The component's own switch; it gets frame calls only while enabled and its object is active.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return isLive_; }

    /// Starts a timed routine owned by this component; it runs at once up to its first wait.
    /// Refused (with an error log) while the object is inactive. The routine ends when the object is
    /// deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

  protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(float /*deltaTime*/) {}
    virtual void LateUpdate(float /*deltaTime*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool isLive_ = false;  // OnEnable has run without a matching OnDisable
    int updateSlot_ = -1;  // position in the scene's update list
};

}  // namespace engine
