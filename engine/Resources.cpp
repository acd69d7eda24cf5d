/*
 * Turns relative resource names into paths under the data folder and reads whole files from there.
 * LoadText lets FullPath check the name first, then judges type and size on the opened descriptor,
 * so the checks hold for the very file that is read. Each failure comes back as a message, and the
 * descriptor is closed on each path after a successful open.
 */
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
    // Compares whole path parts: "a..b" passes, while "a/../b" is refused although it would stay
    // inside.
    for (const auto& part : rel)
        if (part == "..") return {};
    return (std::filesystem::path(root_) / rel).string();
}

Result<std::string> Resources::LoadText(std::string_view relativePath) const {
    const std::string path = FullPath(relativePath);
    if (path.empty()) {
        return Fail("resource path '" + std::string(relativePath) + "' is not a path inside the data folder");
    }
    // Non-blocking, so a FIFO planted in the data folder cannot hang the start; only a regular file of a sane
    // size is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Fail(path + ": cannot be opened (" + std::strerror(errno) + ")");
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(path + ": not a regular file");
    }
    if (st.st_size > MAX_FILE_BYTES) {
        close(fd);
        return Fail(path + ": larger than " + std::to_string(MAX_FILE_BYTES / (1024 * 1024)) + " MiB");
    }
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size fstat reported, which counts as a failure
        // below; an empty file skips the loop and succeeds.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    const bool failed = got < content.size();
    close(fd);
    if (failed) {
        return Fail(path + ": read error");
    }
    return content;
}

}  // namespace engine
