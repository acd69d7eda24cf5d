#pragma once

#include <string>
#include <vector>

#include "server/ServerConfig.h"

namespace server {

/// The server's command line: --port N, --db FILE, --min-version X.Y[.Z[.W]], --help.
class ServerCommandLine {
  public:
    struct Result {
        ServerConfig config;
        bool help = false;
        std::string error;  // empty when the line was understood
    };

    /// Parses argv[1..]; flags take their value as the next word or after "=".
    static Result Parse(const std::vector<std::string>& args);
    static std::string UsageText();
    /// Two to four dot-separated runs of digits, as the game compares versions.
    static bool IsVersionText(const std::string& text);
};

}  // namespace server
