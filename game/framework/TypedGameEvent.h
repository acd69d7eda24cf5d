#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/framework/LiveListWalk.h"
#include "game/framework/ResponseList.h"

namespace game {

template <typename... Ts>
class TypedGameEventListener;

/// A channel with a payload: a shared asset that components raise and listeners answer. Every typed channel
/// of the game (StringGameEvent, Vector2BoolIntGameEvent, ...) is a named subclass of this template.
///
/// Raise calls the registered listeners from the most recently registered to the first, synchronously; a
/// response may raise any channel again, this one included. A raise allocates nothing and copies no payload.
/// The channel does not own its listeners: each one leaves when it is disabled, so a channel must outlive the
/// scene objects that listen to it (shared assets live for the whole run).
template <typename... Ts>
class TypedGameEvent {
  public:
    using Listener = TypedGameEventListener<Ts...>;

    TypedGameEvent() = default;
    TypedGameEvent(const TypedGameEvent&) = delete;
    TypedGameEvent& operator=(const TypedGameEvent&) = delete;
    /// A channel that goes first lets its listeners know, so they have nothing to leave later.
    ~TypedGameEvent() {
        for (Listener* listener : eventListeners)
            if (listener->registeredWith_ == this) listener->registeredWith_ = nullptr;
    }

    void Raise(const Ts&... data) {
        WalkLiveList(eventListeners, [&](Listener& listener) { listener.OnEventRaised(data...); });
    }

    /// Appends `listener` unless it is registered already.
    void RegisterListener(Listener* listener) {
        if (listener == nullptr ||
            std::find(eventListeners.begin(), eventListeners.end(), listener) != eventListeners.end())
            return;
        eventListeners.push_back(listener);
    }

    /// Removes the first occurrence of `listener`; the ones behind it move up. Unknown listeners are ignored.
    void UnregisterListener(Listener* listener) {
        const auto it = std::find(eventListeners.begin(), eventListeners.end(), listener);
        if (it != eventListeners.end()) eventListeners.erase(it);
    }

    /// The registered listeners in registration order.
    const std::vector<Listener*>& Listeners() const { return eventListeners; }

  private:
    std::vector<Listener*> eventListeners;
};

/// The listener of a typed channel: a component that is registered with `Event`, given when it is added,
/// exactly while it is enabled, and forwards every payload to `Response`. The scene assembly binds the
/// response before the scene starts.
template <typename... Ts>
class TypedGameEventListener : public engine::Component {
  public:
    using Channel = TypedGameEvent<Ts...>;

    explicit TypedGameEventListener(Channel& channel) : Event(channel) {}

    Channel& Event;
    ResponseList<Ts...> Response;

  protected:
    void OnEnable() override {
        registeredWith_ = &Event;
        Event.RegisterListener(this);
    }

    void OnDisable() override {
        // Empty when the channel went first.
        if (registeredWith_ != nullptr) registeredWith_->UnregisterListener(this);
        registeredWith_ = nullptr;
    }

  private:
    friend class TypedGameEvent<Ts...>;
    void OnEventRaised(const Ts&... data) { Response.Invoke(data...); }

    Channel* registeredWith_ = nullptr;
};

}  // namespace game
