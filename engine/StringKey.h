#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Hash for maps keyed by std::string that are looked up by std::string_view without building a string.
struct StringKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    std::size_t operator()(const std::string& s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace engine
