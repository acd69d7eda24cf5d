#include "server/SmsOutbox.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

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
