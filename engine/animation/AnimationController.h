#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace engine {

/// A state machine that drives what an object shows: named states with a length in seconds, bool and trigger
/// parameters, and transitions that fire on those parameters and, optionally, once a state has run long
/// enough. The drawing code reads the current state and its normalized time; game code sets parameters.
///
/// Each Update advances the current state, fires the animation events it passed, then takes at most one
/// transition: those from any state first, then the current state's, each in the order added. A trigger stays
/// set until a transition that tests it fires (which consumes it) or it is reset.
/// Enabling the controller starts it over: parameters at their defaults, triggers clear, the default state
/// entered, so a pooled copy behaves like a fresh one.
class AnimationController : public Component {
  public:
    struct Condition {
        enum class Kind { BoolEquals, Trigger };
        Kind kind = Kind::Trigger;
        std::string parameter;
        bool value = true;  // for BoolEquals
    };
    static Condition IfBool(std::string parameter, bool value) {
        return {Condition::Kind::BoolEquals, std::move(parameter), value};
    }
    static Condition IfTrigger(std::string parameter) {
        return {Condition::Kind::Trigger, std::move(parameter)};
    }

    struct Transition {
        Transition(std::string from_, std::string to_, std::vector<Condition> conditions_ = {},
                   std::optional<float> exitTime_ = std::nullopt, bool canTransitionToSelf_ = false)
            : from(std::move(from_)),
              to(std::move(to_)),
              conditions(std::move(conditions_)),
              exitTime(exitTime_),
              canTransitionToSelf(canTransitionToSelf_) {}

        std::string from;  // empty: from any state
        std::string to;
        std::vector<Condition> conditions;
        /// Normalized time of `from` (1 = its length once) before which the transition may not fire.
        std::optional<float> exitTime;
        /// Whether a transition from any state may re-enter the state it is in (restarting it).
        bool canTransitionToSelf;
    };

    using EnterCallback = std::function<void(const std::string& state)>;
    using EventCallback = std::function<void()>;

    // Set-up, done when the object is built. The first state added is the default state.
    void AddBool(std::string name, bool defaultValue = false);
    void AddTrigger(std::string name);
    /// `length` in seconds (> 0); a looping state wraps its normalized time and fires its events every cycle.
    void AddState(std::string name, float length, bool loop = false);
    void SetDefaultState(std::string_view name);
    /// Refused with an error for unknown states or parameters, or for a transition that would always fire.
    void AddTransition(Transition transition);
    /// Calls `callback` each time `state` passes `normalizedTime` (0..1): at its end with 1, on entry with 0.
    void AddEvent(std::string_view state, float normalizedTime, EventCallback callback);
    /// Called on every state entry, with the state's name.
    void OnStateEnter(EnterCallback callback) { enterCallbacks_.push_back(std::move(callback)); }

    // Parameters. An unknown name, or a bool used as a trigger, is an error in the log and changes nothing.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    /// Enters `state` now, from its start, as a transition would.
    void Play(std::string_view state);
    /// Empty before the controller is first enabled.
    const std::string& currentStateName() const;
    /// Time in the current state divided by its length; its whole part counts the cycles already played.
    float normalizedTime() const;

  protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

  private:
    struct Event {
        float normalizedTime;
        EventCallback callback;
    };
    struct State {
        std::string name;
        float length;
        bool loop;
        std::vector<Event> events;
    };
    struct Parameter {
        std::string name;
        bool isTrigger;
        bool defaultValue;
        bool value;
    };

    int FindState(std::string_view name) const;
    Parameter* FindParameter(std::string_view name, bool trigger, const char* use);
    const Parameter* FindParameter(std::string_view name, bool trigger, const char* use) const;
    bool ConditionsHold(const Transition& t) const;
    bool TryTransition(const Transition& t);
    void Enter(int state);
    void FireEvents(float from, float to);

    std::vector<State> states_;
    std::vector<Parameter> parameters_;
    std::vector<Transition> transitions_;
    std::vector<EnterCallback> enterCallbacks_;
    int defaultState_ = -1;
    int current_ = -1;
    float time_ = 0.0f;
    bool eventsFromEntry_ = false;  // the state was just entered: events at 0 are still due
    unsigned entries_ = 0;          // counts entries, so a callback that changes state ends the walk
};

}  // namespace engine
