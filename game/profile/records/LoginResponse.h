#pragma once

#include <cstdint>
#include <string>

namespace game {

/// Answer of "/api/v1/users/login" and "/api/v1/users/phone_pin". Only its success matters: the client never
/// shows, stores or fills in `pin`.
struct LoginResponse {
    std::int32_t status = 0;
    std::string pin;

    bool operator==(const LoginResponse&) const = default;
};

}  // namespace game
