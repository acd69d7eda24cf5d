#include "engine/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
    // Non-blocking, so a FIFO planted in the data folder cannot hang the start; only a regular file of a sane
    // size is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return result;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        result.error = path + ": not a regular file";
        return result;
    }
    if (st.st_size > MAX_FILE_BYTES) {
        close(fd);
        result.error = path + ": larger than " + std::to_string(MAX_FILE_BYTES / (1024 * 1024)) + " MiB";
        return result;
    }
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    const bool failed = got < content.size();
    close(fd);
    if (failed) {
        result.error = path + ": read error";
        return result;
    }
    result.text = std::move(content);
    return result;
}

}  // namespace engine
