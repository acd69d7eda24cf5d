#pragma once

#include <cstdint>

namespace game {

/// Which backend the client talks to; each has its own base URL in the settings.
enum class ServerEnvEnum : std::int32_t {
    Development = 0,
    Staging = 1,
    Production = 2,
};

}  // namespace game
