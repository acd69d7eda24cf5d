#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace game {

/// The callbacks a listener forwards a payload to, bound by the scene assembly to public operations.
/// Invoking calls them in the order in which they were bound. Payloads arrive by const reference, so a raise
/// copies nothing however many callbacks there are.
template <typename... Ts>
class ResponseList {
  public:
    using Callback = std::function<void(const Ts&...)>;

    /// Appends a callback; an empty one is ignored, so invoking never meets an unbound slot.
    void Bind(Callback callback) {
        if (callback) callbacks_.push_back(std::move(callback));
    }

    void Invoke(const Ts&... data) const {
        // By position: a callback that binds another does not invalidate the walk.
        for (std::size_t i = 0; i < callbacks_.size(); ++i)
            callbacks_[i](data...);
    }

    std::size_t Count() const { return callbacks_.size(); }
    bool Empty() const { return callbacks_.empty(); }

  private:
    std::vector<Callback> callbacks_;
};

}  // namespace game
