#pragma once

#include <string>
#include <vector>

#include "engine/Result.h"
#include "server/ServerConfig.h"

namespace server {

/// The server's command line: --port N, --db FILE, --min-version X.Y[.Z[.W]], --help.
class ServerCommandLine {
  public:
    struct Parsed {
        ServerConfig config;
        bool help = false;
    };

    /// Parses argv[1..]; flags take their value as the next word or after "=". A bad flag or value fails with
    /// one message naming it.
    static engine::Result<Parsed> Parse(const std::vector<std::string>& args);
    static std::string UsageText();
    /// Two to four dot-separated runs of digits, as the game compares versions.
    static bool IsVersionText(const std::string& text);
};

}  // namespace server
