#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

/// The listener list of a UI notification (a button's click, a toggle's new value…).
/// Listeners run in the order they were added. A listener may add or remove listeners while it runs: an added
/// one runs in the same raise, a removed one does not run again.
template <typename... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = int;

    ListenerId AddListener(Listener listener) {
        // Each entry lives on its own so a listener being called stays put when the list grows under it.
        entries_.push_back(std::make_unique<Entry>(Entry{++lastId_, std::move(listener), false}));
        return lastId_;
    }
    void RemoveListener(ListenerId id) {
        for (auto& e : entries_)
            if (e->id == id) e->removed = true;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_)
            e->removed = true;
        Compact();
    }
    int listenerCount() const {
        return static_cast<int>(
            std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; }));
    }

    void Invoke(Args... args) {
        ++invoking_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = *entries_[i];
            if (!e.removed) e.function(args...);
        }
        --invoking_;
        Compact();
    }

  private:
    struct Entry {
        ListenerId id;
        Listener function;
        bool removed;
    };
    void Compact() {
        if (invoking_ == 0) std::erase_if(entries_, [](const auto& e) { return e->removed; });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    ListenerId lastId_ = 0;
    int invoking_ = 0;
};

}  // namespace engine
