#pragma once

#include <cstdint>
#include <string>

namespace game {

/// Body of a failed backend request.
struct NetworkError {
    std::int32_t err_code = 0;  // 401: not (or no longer) authorised
    std::string message;        // "user_unauthorized" also means not authorised

    bool operator==(const NetworkError&) const = default;
};

}  // namespace game
