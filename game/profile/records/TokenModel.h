#pragma once

#include <cstdint>
#include <string>

namespace game {

/// Answer of "/api/v1/auth" and "/api/v1/refresh_token".
struct TokenModel {
    std::int32_t code = 0;
    std::string expire;  // date-time text
    std::string token;   // bearer token: never log it

    bool operator==(const TokenModel&) const = default;
};

}  // namespace game
