#pragma once

#include <string>

namespace game {

/// Body of "/api/v1/users/login" (no pin) and "/api/v1/auth".
struct LoginParams {
    std::string platform;          // always "mobile"
    std::string platform_user_id;  // dial code, '-', trimmed local number
    std::string pin;               // never log it

    bool operator==(const LoginParams&) const = default;
};

}  // namespace game
