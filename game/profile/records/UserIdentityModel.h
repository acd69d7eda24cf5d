#pragma once

#include <string>

#include "game/profile/records/Model.h"

namespace game {

/// An account linked to the profile, as the backend describes it.
struct UserIdentityModel : Model {
    std::string masked_platform_user_id;  // the phone number as the server masks it for display

    bool operator==(const UserIdentityModel&) const = default;
};

}  // namespace game
