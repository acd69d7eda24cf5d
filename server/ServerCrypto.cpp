#include "server/ServerCrypto.h"

#include <cstdio>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace server {

namespace {

ServerCrypto::Digest HashTwo(std::string_view first, std::string_view second) {
    ServerCrypto::Digest out{};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned int length = 0;
    const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, first.data(), first.size()) == 1 &&
                    EVP_DigestUpdate(ctx, second.data(), second.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx, out.data(), &length) == 1 && length == out.size();
    EVP_MD_CTX_free(ctx);
    // A digest that failed must never match a stored one by accident: all-zero hashes are not stored.
    if (!ok) out.fill(0);
    return out;
}

}  // namespace

ServerCrypto::Digest ServerCrypto::Sha256(std::string_view data) {
    return HashTwo({}, data);
}

ServerCrypto::Digest ServerCrypto::SaltedSha256(std::string_view salt, std::string_view data) {
    return HashTwo(salt, data);
}

std::optional<std::string> ServerCrypto::RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> ServerCrypto::RandomPin() {
    // 4294 × 10^6 is the largest multiple of 10^6 below 2^32; rejecting above it keeps every PIN equally
    // likely.
    constexpr std::uint32_t LIMIT = 4294U * 1000000U;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const auto bytes = RandomBytes(4);
        if (!bytes) return std::nullopt;
        std::uint32_t n = 0;
        for (unsigned char c : *bytes)
            n = (n << 8) | c;
        if (n >= LIMIT) continue;
        char text[8];
        std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(n % 1000000U));
        return std::string(text);
    }
    return std::nullopt;
}

bool ServerCrypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Lengths are fixed (digests, tokens), so only the contents need hiding.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string ServerCrypto::ToHex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 0x0f]);
    }
    return out;
}

std::string_view ServerCrypto::AsText(const Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace server
