#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

/// The few cryptographic pieces the backend needs, all from OpenSSL.
class ServerCrypto {
  public:
    using Digest = std::array<std::uint8_t, 32>;

    static Digest Sha256(std::string_view data);
    /// SHA-256 of salt followed by data: what a PIN is stored as.
    static Digest SaltedSha256(std::string_view salt, std::string_view data);
    /// `count` bytes from the system's secure generator; nothing when it fails (then nothing may be issued).
    static std::optional<std::string> RandomBytes(std::size_t count);
    /// Six decimal digits drawn uniformly.
    static std::optional<std::string> RandomPin();
    /// Compares without an early exit, so the time taken tells nothing about where the texts differ.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
    static std::string ToHex(std::string_view bytes);
    static std::string_view AsText(const Digest& digest);
};

}  // namespace server
