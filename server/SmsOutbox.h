#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "engine/Result.h"

namespace server {

/// Stand-in for an SMS gateway: each "sent" PIN is appended as one line "<time> <phone> <PIN>" to a file that
/// only the developer running the server can read. This file is the only place a PIN ever appears.
class SmsOutbox {
  public:
    explicit SmsOutbox(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    /// Checks, changing nothing, that the outbox can be written: a new file in an existing folder, or a
    /// regular file of this user that holds nothing but outbox lines. A link, a folder or another file is
    /// refused, so PINs are never appended to a file that is not the outbox.
    engine::Status Check() const;
    /// Appends the line and returns whether it reached the file. Safe to call from several threads.
    bool Send(std::string_view phone, std::string_view pin, std::string_view timeText);

  private:
    std::string path_;
    std::mutex mutex_;
};

}  // namespace server
