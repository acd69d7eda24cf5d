/*
 * Messages at or above the minimum level go to the installed sink, or to stderr while there is
 * none; both settings are shared by the whole process.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
    Log::Sink sink;
    LogLevel minimum = LogLevel::Debug;
};

// Built on first use, so a static initialiser in another file can already log.
LogState& State() {
    static LogState state;
    return state;
}

void WriteToStderr(LogLevel, std::string_view message) {
    // Written by length, because a string_view need not end in a NUL.
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (level < state.minimum) return;
    if (state.sink) {
        state.sink(level, message);
    } else {
        WriteToStderr(level, message);
    }
}

void Log::SetMinimumLevel(LogLevel level) {
    State().minimum = level;
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(State().sink);
    State().sink = std::move(sink);
    return previous;
}

}  // namespace engine
