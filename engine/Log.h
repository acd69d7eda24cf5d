#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Warning = 1, Error = 2 };

/// Plain-text logging at three levels, no prefix. The sink defaults to stderr; tests replace it to capture
/// lines. Never pass a token, a PIN or a request body.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    /// Lines below this level are dropped (default Debug: everything is written).
    static void SetMinimumLevel(LogLevel level);
    /// Replaces the sink; returns the previous one so it can be restored. An empty sink restores stderr.
    static Sink SetSink(Sink sink);
};

}  // namespace engine
