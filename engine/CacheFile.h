#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Names a file kept between runs under the cache folder (SystemInfo::CacheDir) by everything that went into
/// it, so a stale file is never read: FNV-1a over each part, parts kept apart.
class CacheKey {
  public:
    CacheKey& Mix(std::string_view bytes);
    /// 16 hexadecimal digits.
    std::string Hex() const;

  private:
    std::uint64_t hash_ = 14695981039346656037ULL;
};

/// Writes `bytes` beside `path` under a name of this process's own and renames it into place, making the
/// missing folders: a reader never sees half a file, and two processes writing at once never mix. The folders
/// it makes are 0700 and the file 0600, whatever the umask. False when it could not; a cache is only a
/// saving, so callers go on without it.
bool WriteCacheFile(const std::filesystem::path& path, std::string_view bytes);

/// The bytes of a cache file, or nothing when it is missing, not a regular file or over `maxBytes`.
std::optional<std::string> ReadCacheFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace engine
