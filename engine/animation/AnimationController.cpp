/*
 * Runs a state machine on a component: set-up calls fill the lists of states, parameters and
 * transitions, and enabling resets the parameters and enters the default state. Update then moves
 * the time on, fires the events it passed and tries transitions until one is taken. Transitions
 * and Play both end in Enter, which restarts the clock and raises a shared entry counter; loops
 * that run callbacks compare that counter to notice that a callback has changed the state. States
 * and parameters must be added before the transitions that name them.
 */
#include "engine/animation/AnimationController.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {

const std::string NO_STATE;

}  // namespace

void AnimationController::AddBool(std::string name, bool defaultValue) {
    parameters_.push_back({std::move(name), false, defaultValue, defaultValue});
}

void AnimationController::AddTrigger(std::string name) {
    parameters_.push_back({std::move(name), true, false, false});
}

void AnimationController::AddState(std::string name, float length, bool loop) {
    // Written as a negation so that NaN is refused too; normalizedTime divides by this length.
    if (!(length > 0.0f)) {
        Log::Error("animation: state '" + name + "' needs a length above 0");
        return;
    }
    states_.push_back({std::move(name), length, loop, {}});
    if (defaultState_ < 0) defaultState_ = 0;
}

void AnimationController::SetDefaultState(std::string_view name) {
    const int index = FindState(name);
    if (index < 0) {
        Log::Error("animation: unknown state '" + std::string(name) + "'");
        return;
    }
    defaultState_ = index;
}

void AnimationController::AddTransition(Transition transition) {
    const std::string label = "animation: transition '" + transition.from + "' -> '" + transition.to + "'";
    if ((!transition.from.empty() && FindState(transition.from) < 0) || FindState(transition.to) < 0) {
        Log::Error(label + " names an unknown state");
        return;
    }
    if (transition.conditions.empty() && !transition.exitTime) {
        Log::Error(label + " has neither a condition nor an exit time");
        return;
    }
    // Only checked transitions are stored, so TryTransition can hand the target's index straight
    // to Enter and ConditionsHold can expect to find each parameter.
    for (const Condition& c : transition.conditions)
        if (!FindParameter(c.parameter, c.kind == Condition::Kind::Trigger, "tested")) return;
    transitions_.push_back(std::move(transition));
}

void AnimationController::AddEvent(std::string_view state, float normalizedTime, EventCallback callback) {
    const int index = FindState(state);
    if (index < 0) {
        Log::Error("animation: event on unknown state '" + std::string(state) + "'");
        return;
    }
    states_[static_cast<std::size_t>(index)].events.push_back({normalizedTime, std::move(callback)});
}

void AnimationController::SetBool(std::string_view name, bool value) {
    if (Parameter* p = FindParameter(name, false, "set")) p->value = value;
}

bool AnimationController::GetBool(std::string_view name) const {
    const Parameter* p = FindParameter(name, false, "read");
    return p && p->value;
}

void AnimationController::SetTrigger(std::string_view name) {
    if (Parameter* p = FindParameter(name, true, "set")) p->value = true;
}

void AnimationController::ResetTrigger(std::string_view name) {
    if (Parameter* p = FindParameter(name, true, "reset")) p->value = false;
}

bool AnimationController::IsTriggerSet(std::string_view name) const {
    const Parameter* p = FindParameter(name, true, "read");
    return p && p->value;
}

void AnimationController::Play(std::string_view state) {
    const int index = FindState(state);
    if (index < 0) {
        Log::Error("animation: unknown state '" + std::string(state) + "' on '" + gameObject().name + "'");
        return;
    }
    Enter(index);
}

const std::string& AnimationController::currentStateName() const {
    return current_ < 0 ? NO_STATE : states_[static_cast<std::size_t>(current_)].name;
}

float AnimationController::normalizedTime() const {
    return current_ < 0 ? 0.0f : time_ / states_[static_cast<std::size_t>(current_)].length;
}

void AnimationController::OnEnable() {
    for (Parameter& p : parameters_)
        p.value = p.defaultValue;
    // Without a default state the controller stays at -1, which Update and normalizedTime treat as
    // nothing running.
    current_ = -1;
    if (defaultState_ >= 0) Enter(defaultState_);
}

void AnimationController::Update(float deltaTime) {
    if (current_ < 0) return;
    const unsigned entry = entries_;
    // The first update after an entry starts its range at -1, below the event times 0..1, so an
    // event at 0 passes the strict `from < at` test. Later updates start at the time already
    // reached, which keeps an event from firing twice.
    const float before = eventsFromEntry_ ? -1.0f : normalizedTime();
    // Cleared before the events fire, because a callback that enters a state sets it again for
    // that state.
    eventsFromEntry_ = false;
    time_ += deltaTime;
    FireEvents(before, normalizedTime());
    if (entry != entries_) return;  // an event moved the controller elsewhere

    for (const Transition& t : transitions_)
        if (t.from.empty() && TryTransition(t)) return;
    const std::string& here = currentStateName();
    for (const Transition& t : transitions_)
        if (t.from == here && TryTransition(t)) return;
}

int AnimationController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

const AnimationController::Parameter* AnimationController::FindParameter(std::string_view name, bool trigger,
                                                                         const char* use) const {
    for (const Parameter& p : parameters_) {
        if (p.name != name) continue;
        // The first parameter with the name decides; a wrong kind ends the search.
        if (p.isTrigger == trigger) return &p;
        Log::Error("animation: parameter '" + std::string(name) + "' is not a " +
                   (trigger ? "trigger" : "bool") + " and cannot be " + use + " as one");
        return nullptr;
    }
    Log::Error("animation: unknown parameter '" + std::string(name) + "' cannot be " + use);
    return nullptr;
}

AnimationController::Parameter* AnimationController::FindParameter(std::string_view name, bool trigger,
                                                                   const char* use) {
    // as_const selects the const overload; without it this function would call itself.
    return const_cast<Parameter*>(std::as_const(*this).FindParameter(name, trigger, use));
}

bool AnimationController::ConditionsHold(const Transition& t) const {
    // The time is not wrapped for loops: an exit time of 2.5 on a looping state of 2 seconds holds
    // from 5 seconds on.
    if (t.exitTime && normalizedTime() < *t.exitTime) return false;
    for (const Condition& c : t.conditions) {
        for (const Parameter& p : parameters_) {
            if (p.name != c.parameter) continue;
            const bool holds = c.kind == Condition::Kind::Trigger ? p.value : p.value == c.value;
            if (!holds) return false;
            break;
        }
    }
    return true;
}

bool AnimationController::TryTransition(const Transition& t) {
    const int target = FindState(t.to);
    // Without this check a bool that stays true would restart the state on every update. Returning
    // here also leaves the tested triggers set.
    if (t.from.empty() && target == current_ && !t.canTransitionToSelf) return false;
    if (!ConditionsHold(t)) return false;
    // Triggers are cleared once all conditions hold and before Enter, so a trigger set by an enter
    // callback survives for a later update.
    for (const Condition& c : t.conditions)
        if (c.kind == Condition::Kind::Trigger)
            for (Parameter& p : parameters_)
                if (p.name == c.parameter) p.value = false;
    Enter(target);
    return true;
}

void AnimationController::Enter(int state) {
    current_ = state;
    time_ = 0.0f;
    eventsFromEntry_ = true;
    // If a callback calls Play, the nested Enter notifies about the newer state first; this loop
    // then sees a changed counter and stops, so no callback hears of the older state afterwards.
    const unsigned entry = ++entries_;
    // Copied because a callback may add states, which can move the stored names.
    const std::string name = states_[static_cast<std::size_t>(state)].name;
    for (std::size_t i = 0; i < enterCallbacks_.size() && entry == entries_; ++i)
        enterCallbacks_[i](name);
}

void AnimationController::FireEvents(float from, float to) {
    const unsigned entry = entries_;
    const std::size_t stateIndex = static_cast<std::size_t>(current_);
    const bool loop = states_[stateIndex].loop;
    // Indexes, not iterators: a callback may add events or leave the state.
    for (std::size_t i = 0; i < states_[stateIndex].events.size(); ++i) {
        const float at = states_[stateIndex].events[i].normalizedTime;
        int times = 0;
        if (loop) {
            // Every cycle k with from < k + at <= to.
            const float first = std::max(0.0f, std::floor(from - at) + 1.0f);
            const float last = std::floor(to - at);
            times = static_cast<int>(std::max(0.0f, last - first + 1.0f));
        } else if (from < at && at <= to) {
            times = 1;
        }
        for (int n = 0; n < times; ++n) {
            // Copied, since a callback that adds an event to this state may reallocate the vector
            // holding the running function.
            EventCallback callback = states_[stateIndex].events[i].callback;
            callback();
            if (entry != entries_) return;
        }
    }
}

}  // namespace engine
