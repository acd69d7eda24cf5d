#pragma once

#include "engine/Log.h"

// Bad input is expected to be logged; millions of such lines would only slow the run down.
inline void QuietLog() {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}
