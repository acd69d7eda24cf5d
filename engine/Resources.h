#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The game's built-in resources: files under the data folder, addressed by relative path ("levels.json",
/// "localization/EN.csv"). Paths that leave the data folder are refused.
class Resources {
  public:
    explicit Resources(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }

    struct TextResult {
        std::optional<std::string> text;  // the file's content, absent on failure
        std::string error;                // why it failed, naming the file
    };

    /// The largest data file read; the designer's files are a few kilobytes.
    static constexpr long long MAX_FILE_BYTES = 16LL * 1024 * 1024;

    /// Reads a text resource whole. A FIFO, a device, a folder or a file above MAX_FILE_BYTES is refused at
    /// once, naming the file.
    TextResult LoadText(std::string_view relativePath) const;
    /// The full path of a resource, or empty when the path is absolute or climbs out with "..".
    std::string FullPath(std::string_view relativePath) const;

  private:
    std::string root_;
};

}  // namespace engine
