/*
 * Turns the program's arguments into a filled set of options, or into the message for the first
 * thing wrong. One pass runs from left to right: it splits a flag from its value, refuses repeats,
 * then looks the flag up in one of two tables whose handlers write into the result. Handlers of
 * flags with values check the text before storing it, so a returned result holds no rejected
 * value. The help text and the fallback profile folder are worked out here too.
 */
#include "app/CommandLine.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <locale>
#include <map>
#include <set>
#include <sstream>

#include "engine/Utf8.h"
#include "game/backend/BackendSettings.h"

namespace app {
namespace {

// The help text and the error messages spell these two run limits out as plain text, so a change
// here must be made there as well.
constexpr long long MAX_FRAMES = 1'000'000'000;
constexpr double MAX_SECONDS = 1'000'000.0;
constexpr std::size_t MAX_URL_BYTES = 2048;

// The whole text has to be the number: "12x" stops the parser at the x, short of the end, and is
// refused. A number too large for T fails through the error code instead of wrapping round.
template <typename T>
bool ParseInteger(const std::string& text, T& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Plain decimal only: no sign, no spaces, no hexadecimal, no exponent, within a sane range.
bool ParseSeconds(const std::string& text, double& out) {
    // Keeps out what the parsers below might accept, such as "-1", "inf" or "1e3". "1.2.3" gets
    // past this test, but parsing stops at the second dot and the check for leftover text refuses
    // it.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    // This C++ library (the browser build's) reads no floating-point numbers with from_chars.
    std::istringstream in(text);
    // A new stream takes the global locale, which may expect a decimal comma; the classic one
    // reads "2.5" the same everywhere.
    in.imbue(std::locale::classic());
    in >> out;
    // The failure test must come first: peek() on a stream already at its end sets the fail bit
    // itself.
    const bool whole = !in.fail() && in.peek() == std::char_traits<char>::eof();
#else
    const auto [ptr, ec] =
        std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
    const bool whole = ec == std::errc() && ptr == text.data() + text.size();
#endif
    return whole && out > 0.0 && out <= MAX_SECONDS;
}

// Outside text shown in a message: what is wrong with it, not its raw bytes.
std::string Shown(const std::string& value) {
    return engine::QuotedForLog(value, 40);
}

}  // namespace

std::string UsageText() {
    return "usage: chompchain [OPTIONS]\n"
           "  --help               show this text and exit\n"
           "  --version            print the version and exit\n"
           "  --headless           no window and no sound device; frames run as fast as possible\n"
           "  --frames N           run N frames (1 to 1000000000), then quit\n"
           "  --seconds S          run S seconds of game time (above 0, at most 1000000), then quit\n"
           "  --autoplay           a bot plays the game\n"
           "  --until-start-menu   show the start menu's first frame, print \"start menu shown\", then quit\n"
           "  --preview            the engine's demo scene (physics, UI) instead of the game\n"
           "  --screenshot FILE    save the last frame as a PNG file, then quit\n"
           "  --seed N             seed of the random generator (0 to 4294967295)\n"
           "  --profile-dir DIR    where the player's profile is kept\n"
           "  --data-dir DIR       where the game's data files are read from\n"
           "  --server-url URL     backend base URL (http:// or https://)\n";
}

engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
    Options o;
    using ValueHandler = std::function<engine::Status(const std::string&)>;

    // The handlers in both tables write to the local result by reference, so the tables must not
    // outlive this call.
    const std::map<std::string, std::function<void()>> switches = {
        {"--help", [&] { o.help = true; }},
        {"-h", [&] { o.help = true; }},
        {"--version", [&] { o.version = true; }},
        {"--headless", [&] { o.headless = true; }},
        {"--autoplay", [&] { o.autoplay = true; }},
        {"--preview", [&] { o.preview = true; }},
        {"--until-start-menu", [&] { o.untilStartMenu = true; }},
    };
    const std::map<std::string, ValueHandler> valued = {
        {"--frames",
         [&](const std::string& v) -> engine::Status {
             long long n = 0;
             if (!ParseInteger(v, n) || n < 1 || n > MAX_FRAMES)
                 return engine::Fail("--frames needs a whole number from 1 to 1000000000, got '" + Shown(v) +
                                     "'");
             o.frames = n;
             return {};
         }},
        {"--seconds",
         [&](const std::string& v) -> engine::Status {
             double s = 0;
             if (!ParseSeconds(v, s))
                 return engine::Fail(
                     "--seconds needs a number of seconds above 0 and at most 1000000, such as 12 or 2.5, "
                     "got '" +
                     Shown(v) + "'");
             o.seconds = s;
             return {};
         }},
        {"--seed",
         [&](const std::string& v) -> engine::Status {
             // The type sets the range: 4294967296 does not fit in 32 bits and "-1" has a sign an
             // unsigned parse refuses, so both fail without a separate check.
             std::uint32_t n = 0;
             if (!ParseInteger(v, n))
                 return engine::Fail("--seed needs a whole number from 0 to 4294967295, got '" + Shown(v) +
                                     "'");
             o.seed = n;
             return {};
         }},
        {"--profile-dir",
         [&](const std::string& v) -> engine::Status {
             if (v.empty()) return engine::Fail("--profile-dir needs a folder path");
             o.profileDir = v;
             return {};
         }},
        {"--data-dir",
         [&](const std::string& v) -> engine::Status {
             if (v.empty()) return engine::Fail("--data-dir needs a folder path");
             o.dataDir = v;
             return {};
         }},
        {"--screenshot",
         [&](const std::string& v) -> engine::Status {
             // Five characters is the shortest name with something before the ending: "a.png"
             // passes, ".png" alone does not. The comparison is case-sensitive, so "a.PNG" is
             // refused.
             if (v.size() < 5 || v.substr(v.size() - 4) != ".png")
                 return engine::Fail("--screenshot needs a file name ending in .png, got '" + Shown(v) + "'");
             // Found out now, not after the whole run when the picture cannot be saved.
             const std::filesystem::path folder = std::filesystem::path(v).parent_path();
             struct stat st {};
             // A bare file name has no folder part and goes to the current directory, so there is
             // nothing to look up.
             if (!folder.empty() && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
                 return engine::Fail("--screenshot names a folder that does not exist: '" +
                                     Shown(folder.string()) + "'");
             o.screenshot = v;
             return {};
         }},
        {"--server-url",
         [&](const std::string& v) -> engine::Status {
             // Length is tested first, so an overlong address is never normalized. Normalizing
             // serves only as a test here; the text is stored as it was typed.
             if (v.size() > MAX_URL_BYTES || !game::BackendSettings::NormalizeBaseUrl(v))
                 return engine::Fail(
                     "--server-url needs an http:// or https:// base address with a host and an optional "
                     "port, such as http://127.0.0.1:9003, got '" +
                     Shown(v) + "'");
             o.serverUrl = v;
             return {};
         }},
    };

    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        // Tells "--data-dir=" from "--data-dir": the first hands an empty value to its handler,
        // which refuses it, while the second takes the next argument.
        bool hasInlineValue = false;
        // Splits at the first equals sign, so a value may contain more of them: "--data-dir=a=b"
        // gives the folder "a=b".
        if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasInlineValue = true;
        }
        const bool known = switches.count(flag) || valued.count(flag);
        // Both spellings of help count as one flag. Unknown flags are not recorded, so they reach
        // the unknown-option message below.
        if (known && !seen.insert(flag == "-h" ? "--help" : flag).second)
            return engine::Fail(flag + " is given twice (see --help)");
        // A switch given a value, such as "--headless=1", is not run; it falls through to the
        // other table, is not found there and is reported as unknown.
        if (auto s = switches.find(flag); s != switches.end() && !hasInlineValue) {
            s->second();
            continue;
        }
        auto v = valued.find(flag);
        if (v == valued.end()) return engine::Fail("unknown option '" + Shown(args[i]) + "' (see --help)");
        if (!hasInlineValue) {
            if (i + 1 >= args.size()) return engine::Fail(flag + " needs a value (see --help)");
            // Advancing the index keeps the loop from reading the value as a flag. The argument is
            // taken as it stands, even if it begins with dashes.
            value = args[++i];
        }
        if (engine::Status understood = v->second(value); !understood) return understood.error();
    }
    return o;
}

std::string DefaultProfileDir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/chompchain";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/chompchain";
    // With neither variable to go by, the profile lands in a folder relative to the current
    // directory.
    return ".chompchain";
}

}  // namespace app
