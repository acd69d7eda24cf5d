#pragma once

#include <cstddef>
#include <vector>

namespace game {

/// The walk every channel's Raise makes over its listener list: from the last position down to the first,
/// reading each entry afresh from the live list (never a copy), so that a response that registers or
/// unregisters listeners affects the rest of the same raise in a defined way:
/// - a listener registered during the walk sits behind the start position and is first called by the next
/// raise;
/// - a removal below the current position moves the later entries down, so one of them may be called again;
/// - when the list has become shorter than the next position, the walk ends there without reading past its
/// end.
/// Forced inline: as a call of its own the walk cost a third of a one-listener raise.
template <typename Listener, typename Visit>
[[gnu::always_inline]] inline void WalkLiveList(const std::vector<Listener*>& liveList, Visit&& visit) {
    const std::size_t n = liveList.size();
    for (std::size_t position = n; position-- > 0;) {
        if (position >= liveList.size()) return;
        visit(*liveList[position]);
    }
}

}  // namespace game
