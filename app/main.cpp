/*
 * Parses the arguments, answers help or version directly, and otherwise runs the game and exits
 * with its result; arguments that do not parse print an error and exit with 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const engine::Result<app::Options> parsed = app::ParseCommandLine(args);
    if (!parsed) {
        std::fprintf(stderr, "chompchain: %s\n", parsed.error().message.c_str());
        return 2;
    }
    if (parsed->help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed->version) {
        std::printf("chompchain %s\n", CHOMPCHAIN_VERSION);
        return 0;
    }
    return app::RunGame(*parsed);
}
