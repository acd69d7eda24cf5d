// Both command lines, the game's and the development backend's: arguments are the input split at NUL bytes.
// A line is either refused with one short message or understood into values inside their stated ranges.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "fuzz/FuzzCheck.h"
#include "server/ServerCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool serverLine = data[0] & 1;
    std::vector<std::string> args(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    if (serverLine) {
        const auto parsed = server::ServerCommandLine::Parse(args);
        if (!parsed) return 0;
        FUZZ_CHECK(parsed->config.port >= 0 && parsed->config.port <= 65535);
        FUZZ_CHECK(!parsed->config.dbPath.empty());
        FUZZ_CHECK(server::ServerCommandLine::IsVersionText(parsed->config.minVersion));
        return 0;
    }
    const auto parsed = app::ParseCommandLine(args);
    if (!parsed) {
        FUZZ_CHECK(parsed.error().message.size() < 400);
        return 0;
    }
    const app::Options& o = *parsed;
    if (o.frames) FUZZ_CHECK(*o.frames >= 1 && *o.frames <= 1'000'000'000);
    if (o.seconds) FUZZ_CHECK(*o.seconds > 0.0 && *o.seconds <= 1'000'000.0);
    if (!o.screenshot.empty()) FUZZ_CHECK(o.screenshot.ends_with(".png"));
    if (!o.serverUrl.empty()) {
        std::string scheme = o.serverUrl.substr(0, 8);
        for (char& c : scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        FUZZ_CHECK(scheme.starts_with("http://") || scheme.starts_with("https://"));
        FUZZ_CHECK(o.serverUrl.size() <= 2048);
    }
    return 0;
}
