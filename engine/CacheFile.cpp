/*
 * Hashes the inputs of a cached result into a file name, and writes and reads such files whole.
 * File system errors come back as false or nothing, so the caller can go on without the cache.
 */
#include "engine/CacheFile.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

namespace engine {

CacheKey& CacheKey::Mix(std::string_view bytes) {
    for (const char c : bytes) {
        // Through unsigned char, since a negative char would sign-extend and flip the upper bits
        // of the hash.
        hash_ ^= static_cast<unsigned char>(c);
        hash_ *= 1099511628211ULL;
    }
    // Closes the part, so that "ab", "c" and "a", "bc" give different keys.
    hash_ ^= 0xff;
    hash_ *= 1099511628211ULL;
    return *this;
}

std::string CacheKey::Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
}

bool WriteCacheFile(const std::filesystem::path& path, std::string_view bytes) {
    // The process id separates processes; this counter separates writes within one, also from
    // several threads.
    static std::atomic<unsigned> written{0};
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
    const std::filesystem::path temporary =
        path.string() + ".part-" + std::to_string(getpid()) + "-" + std::to_string(written++);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Flushed before the rename, so a write error such as a full disk is noticed while the old
        // file is still in place.
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    std::filesystem::remove(temporary, error);
    return false;
}

std::optional<std::string> ReadCacheFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (error || size > maxBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    // A file that shrank since its size was taken fails here; an empty file gives an empty string,
    // not nothing.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    return bytes;
}

}  // namespace engine
