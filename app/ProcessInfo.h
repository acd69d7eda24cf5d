#pragma once

#include <cstddef>

namespace app {

/// Resident memory of this process in bytes (0 when the system does not say).
std::size_t ResidentMemoryBytes();

}  // namespace app
