/*
 * Turns the server's command-line arguments into a Parsed value holding a config, or into a
 * failure that describes the first bad argument. Parse walks the list once, separates each flag
 * from its value, and checks the value with ParsePort, IsVersionText or a folder test before
 * storing it. Options that are not given keep whatever Parsed starts with. No database or socket
 * is opened here; the file system is only asked whether a folder exists.
 */
#include "server/ServerCommandLine.h"

#include "server/ServerDatabase.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <set>

namespace server {

namespace {

// The whole text must be one decimal number: from_chars takes no leading space or plus sign, ptr
// == end refuses "80x", and ec catches overflow. out can change even on false ("70000" is stored,
// then fails the range), so callers must drop it on failure.
bool ParsePort(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= 0 && out <= 65535;
}

}  // namespace

// digitSeen is cleared at each dot, so every part needs a digit: "1..2" fails at the second dot
// and "1." at the end. "1.2.3" finishes with parts at 3 and passes.
bool ServerCommandLine::IsVersionText(const std::string& text) {
    int parts = 1;
    bool digitSeen = false;
    for (char c : text) {
        if (c == '.') {
            if (!digitSeen) return false;
            ++parts;
            digitSeen = false;
        } else if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else {
            return false;
        }
    }
    return digitSeen && parts >= 2 && parts <= 4;
}

std::string ServerCommandLine::UsageText() {
    return "usage: chompchain-server [OPTIONS]\n"
           "  --help               show this text and exit\n"
           "  --port N             port to listen on at 127.0.0.1 (0 to 65535, 0 picks a free one; default "
           "9003)\n"
           "  --db FILE|URI        SQLite database file (default ./chompchain-dev.db), or a PostgreSQL\n"
           "                       database shared by several servers: postgresql://user@host:port/dbname\n"
           "  --outbox FILE        where PINs are \"sent\" (default sms-outbox.txt beside the SQLite file, "
           "or\n"
           "                       in the working folder for PostgreSQL)\n"
           "  --client-connections N\n"
           "                       open connections one client address may hold (default 128; behind a\n"
           "                       reverse proxy the proxy is that one client)\n"
           "  --min-version X.Y.Z  lowest client version the server accepts (default " CHOMPCHAIN_VERSION
           ")\n";
}

engine::Result<ServerCommandLine::Parsed> ServerCommandLine::Parse(const std::vector<std::string>& args) {
    Parsed result;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, so a database URI may contain more of them. "--port=" counts
        // as having an empty value and does not take the next argument.
        if (const auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasValue = true;
        }
        // Parsing goes on after help, so a later bad option still fails the call.
        if ((flag == "--help" || flag == "-h") && !hasValue) {
            result.help = true;
            continue;
        }
        if (flag != "--port" && flag != "--db" && flag != "--min-version" && flag != "--outbox" &&
            flag != "--client-connections")
            return engine::Fail("unknown option '" + args[i] + "' (try --help)");
        // The flag is already cut from its value, so "--port 1 --port=2" is caught as a repeat.
        if (!seen.insert(flag).second) return engine::Fail(flag + " is given twice (try --help)");
        if (!hasValue) {
            if (i + 1 >= args.size()) return engine::Fail(flag + " needs a value");
            // Advancing i keeps the value from being read as a flag in the next round.
            value = args[++i];
        }
        if (flag == "--port") {
            if (!ParsePort(value, result.config.port))
                return engine::Fail("--port needs a whole number from 0 to 65535, got '" + value + "'");
        } else if (flag == "--db" || flag == "--outbox") {
            if (value.empty()) return engine::Fail(flag + " needs a file path");
            // A PostgreSQL URI has no local folder to test.
            const bool uri = flag == "--db" && ServerDatabase::IsPostgresUri(value);
            const std::filesystem::path folder = std::filesystem::path(value).parent_path();
            struct stat st {};
            // A bare file name has an empty parent and skips the test. The file itself need not
            // exist.
            if (!uri && !folder.empty() && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
                return engine::Fail(flag + " names a folder that does not exist: '" + folder.string() + "'");
            (flag == "--db" ? result.config.dbPath : result.config.outboxPath) = value;
        } else if (flag == "--client-connections") {
            int count = 0;
            // Shares the port parser for its 65535 limit; 0 passes there and is refused here.
            if (!ParsePort(value, count) || count < 1)
                return engine::Fail("--client-connections needs a whole number from 1 to 65535, got '" +
                                    value + "'");
            result.config.maxConnectionsPerClient = static_cast<std::size_t>(count);
        } else {
            if (!IsVersionText(value))
                return engine::Fail("--min-version needs a version like 1.2.3 (two to four numbers), got '" +
                                    value + "'");
            result.config.minVersion = value;
        }
    }
    return result;
}

}  // namespace server
