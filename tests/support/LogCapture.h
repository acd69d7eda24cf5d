#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace testsupport {

/// Collects every log line written while it lives (all levels), then restores the previous sink.
class LogCapture {
  public:
    struct Line {
        engine::LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    /// Number of lines at `level` whose text contains `fragment`.
    int Count(engine::LogLevel level, std::string_view fragment = {}) const;
    bool Contains(std::string_view fragment) const;
    /// Everything, one line each, for failure messages.
    std::string Dump() const;

  private:
    std::vector<Line> lines_;
    engine::Log::Sink previous_;
};

}  // namespace testsupport
