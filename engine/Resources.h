#pragma once

#include <string>
#include <string_view>

#include "engine/Result.h"

namespace engine {

/// The game's built-in resources: files under the data folder, addressed by relative path ("levels.json",
/// "localization/EN.csv"). Paths that leave the data folder are refused.
class Resources {
  public:
    explicit Resources(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }

    /// The largest data file read; the designer's files are a few kilobytes.
    static constexpr long long MAX_FILE_BYTES = 16LL * 1024 * 1024;

    /// Reads a text resource whole. A FIFO, a device, a folder or a file above MAX_FILE_BYTES is refused at
    /// once, naming the file.
    Result<std::string> LoadText(std::string_view relativePath) const;
    /// The full path of a resource, or empty when the path is absolute or climbs out with "..".
    std::string FullPath(std::string_view relativePath) const;

  private:
    std::string root_;
};

}  // namespace engine
