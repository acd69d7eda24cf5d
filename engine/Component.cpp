/*
 * Passes a component's requests on to the scene of its game object. All of it goes through
 * gameObject_, which is null until the component is attached, so none of these calls may be made
 * from a constructor.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

Scene& Component::scene() const {
    return gameObject_->scene();
}

const FrameClock& Component::Time() const {
    return gameObject_->scene().clock();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Comes after the flag is stored, so the scene sees the new value when it brings the
    // component's state up to date.
    gameObject_->scene().RefreshComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject_->activeInHierarchy()) {
        Log::Error("A routine could not be started because the game object '" + gameObject_->name +
                   "' is inactive");
        return {};
    }
    // Passing this as the owner is what lets StopAllRoutines end the routine later.
    return gameObject_->scene().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    gameObject_->scene().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    gameObject_->scene().routines().StopAll(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return gameObject_->scene().routines().IsRunning(handle);
}

}  // namespace engine
