#pragma once

#include <optional>
#include <string>

namespace game {

/// Answer of "/api/v1/app/version/<platform>".
struct VersionResponse {
    /// Lowest accepted client version. Absent (or null) reads as no value, which the start-up loader takes as
    /// "not fetched yet"; an empty text is a value of its own.
    std::optional<std::string> version;
    /// The server's clock when it answered (ISO 8601 with its zone); "" from a server that does not send it.
    std::string server_time;

    bool operator==(const VersionResponse&) const = default;
};

}  // namespace game
