#include "server/SmsOutbox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

// "<time> <phone> <PIN>" as Send writes it: three words, the last six digits.
bool IsOutboxLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    const std::size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == 0 || last == first) return false;
    const std::string_view pin = line.substr(last + 1);
    return pin.size() == 6 &&
           std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

engine::Status SmsOutbox::Check() const {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return engine::Fail("cannot use " + path_ + " as the PIN outbox: " + std::strerror(errno));
        const std::size_t slash = path_.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path_.substr(0, slash);
        struct stat folderStat {};
        if (::stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
            return engine::Fail("cannot use " + path_ + " as the PIN outbox: its folder " + folder +
                                " does not exist");
        return {};
    }
    if (S_ISLNK(st.st_mode))
        return engine::Fail(path_ + " is a symbolic link; the PIN outbox must be a plain file");
    if (!S_ISREG(st.st_mode))
        return engine::Fail(path_ + " is not a regular file; the PIN outbox must be one");
    if (st.st_uid != ::geteuid())
        return engine::Fail(path_ + " belongs to another user; the PIN outbox must be this user's own file");
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return engine::Fail("cannot read the PIN outbox " + path_ + ": " + std::strerror(errno));
    // The first lines tell an outbox from another file; a long outbox is not read whole.
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    std::string_view text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (static_cast<std::size_t>(st.st_size) > text.size()) text = text.substr(0, text.rfind('\n') + 1);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (!IsOutboxLine(text.substr(0, end)))
            return engine::Fail(path_ + " is not a PIN outbox (it holds other lines); it was left as it was");
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return {};
}

bool SmsOutbox::Send(std::string_view phone, std::string_view pin, std::string_view timeText) {
    std::string line;
    line.reserve(timeText.size() + phone.size() + pin.size() + 3);
    line.append(timeText).append(" ").append(phone).append(" ").append(pin).append("\n");

    std::lock_guard lock(mutex_);
    // O_NOFOLLOW: a symbolic link planted at this name must not redirect PINs elsewhere.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // An outbox left readable by an older run is made private again.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t written = 0;
    while (ok && written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

}  // namespace server
