#pragma once

#include <functional>
#include <utility>

namespace game {

/// Holds at most one parameterless operation (a member operation bound to its object, or a closure), such as
/// the reward handed to the ads component. An empty holder means there is nothing to call.
class GameDelegate {
  public:
    GameDelegate() = default;
    GameDelegate(std::function<void()> callback)
        : callback_(std::move(callback)) {}  // NOLINT: a closure is one

    /// Replaces the held operation; an empty one clears the holder.
    void Bind(std::function<void()> callback) { callback_ = std::move(callback); }
    void Clear() { callback_ = nullptr; }
    bool IsBound() const { return static_cast<bool>(callback_); }
    explicit operator bool() const { return IsBound(); }

    /// Calls the held operation once; returns false, calling nothing, when the holder is empty.
    bool Invoke() const {
        if (!callback_) return false;
        callback_();
        return true;
    }

  private:
    std::function<void()> callback_;
};

}  // namespace game
