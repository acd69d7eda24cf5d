/*
 * Takes over the engine's log sink for the object's lifetime and keeps each line in a vector for
 * tests to search.
 */
#include "tests/support/LogCapture.h"

namespace testsupport {

LogCapture::LogCapture() {
    engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
    // The sink holds `this`, so the object has to stay at one address until the destructor swaps
    // the old sink back.
    previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    engine::Log::SetSink(std::move(previous_));
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
}

// An empty fragment is found in every text, so the default counts all lines at `level`.
int LogCapture::Count(engine::LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (const Line& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const Line& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::string LogCapture::Dump() const {
    std::string out;
    for (const Line& l : lines_)
        out += l.text + "\n";
    return out;
}

}  // namespace testsupport
