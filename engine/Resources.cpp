#include "engine/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

std::string Resources::FullPath(std::string_view relativePath) const {
    const std::filesystem::path rel(relativePath);
    if (relativePath.empty() || rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == "..") return {};
    return (std::filesystem::path(root_) / rel).string();
}

Resources::TextResult Resources::LoadText(std::string_view relativePath) const {
    TextResult result;
    const std::string path = FullPath(relativePath);
    if (path.empty()) {
        result.error =
            "resource path '" + std::string(relativePath) + "' is not a path inside the data folder";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = path + ": cannot be opened";
        return result;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        result.error = path + ": read error";
        return result;
    }
    result.text = content.str();
    return result;
}

}  // namespace engine
