/*
 * Turns the inputs of a cached result into a fixed-length name, and stores and loads the bytes
 * kept under such names. Writing fills a temporary file in the target's folder, then renames it
 * over the target. Failures come back as false or nullopt, so a caller can treat them as a cache
 * miss.
 */
#include "engine/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace engine {

CacheKey& CacheKey::Mix(std::string_view bytes) {
    for (const char c : bytes) {
        hash_ ^= static_cast<unsigned char>(c);
        hash_ *= 1099511628211ULL;
    }
    // The closing 0xff marks where a part ends: "ab" then "c" feeds different bytes from "a" then
    // "bc".
    hash_ ^= 0xff;
    hash_ *= 1099511628211ULL;
    return *this;
}

std::string CacheKey::Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
}

namespace {

// Makes the missing folders of `folder`, each private to the user whatever the umask; folders found are left
// as they are.
bool MakePrivateFolders(const std::filesystem::path& folder) {
    std::error_code error;
    // An empty path ends the recursion for a relative path: "a/b", then "a", then "".
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
    if (!MakePrivateFolders(folder.parent_path())) return false;
    // Another process may make the folder after the check above, so EEXIST still succeeds if a
    // folder is there.
    if (::mkdir(folder.c_str(), 0700) != 0)
        return errno == EEXIST && std::filesystem::is_directory(folder, error);
    ::chmod(folder.c_str(),
            0700);  // a strict umask must not lock the owner out, nor a loose one let others in
    return true;
}

}  // namespace

bool WriteCacheFile(const std::filesystem::path& path, std::string_view bytes) {
    static std::atomic<unsigned> written{0};
    std::error_code error;
    if (!MakePrivateFolders(path.parent_path())) return false;
    // The pid separates processes and the counter separates calls within one.
    const std::filesystem::path temporary =
        path.string() + ".part-" + std::to_string(getpid()) + "-" + std::to_string(written++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    bool ok = true;
    // A write may take only part: 4 of 10 bytes leaves 6 for the next turn.
    for (std::string_view rest = bytes; ok && !rest.empty();) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // Close comes first in the condition so the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        std::filesystem::rename(temporary, path, error);
        if (!error) return true;
    }
    std::filesystem::remove(temporary, error);
    return false;
}

std::optional<std::string> ReadCacheFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    // Also fails if the file did not open or has shrunk since it was measured.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    return bytes;
}

}  // namespace engine
