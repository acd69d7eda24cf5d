#pragma once

#include <string>

namespace game {

/// Body of "/api/v1/users/phone_pin".
struct SendPhonePinParams {
    std::string phone;  // composed like LoginParams::platform_user_id

    bool operator==(const SendPhonePinParams&) const = default;
};

}  // namespace game
