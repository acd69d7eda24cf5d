/*
 * Reads the server URLs and application fields out of the settings JSON into a structure that
 * starts with built-in defaults, so a value is replaced only after it has passed its check. Load
 * fetches the text and hands it to Parse, which sends each server URL through NormalizeBaseUrl and
 * keeps the first fault for the caller. IsPlaceholder goes through the same normalizer before it
 * judges a host name. One bad value does not undo the others: what was read correctly stays in the
 * result beside the error.
 */
#include "game/backend/BackendSettings.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/Resources.h"

namespace game {

namespace {

// Parse looks up these names only, so an environment missing from this list would keep its default
// URL whatever the settings say.
constexpr ServerEnvEnum ALL_ENVS[] = {ServerEnvEnum::Development, ServerEnvEnum::Staging,
                                      ServerEnvEnum::Production};

bool IsHostChar(char c) {
    // The cast matters: std::isalnum is undefined for a negative char, which a non-ASCII byte can
    // be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

}  // namespace

const char* ServerEnvName(ServerEnvEnum env) {
    switch (env) {
        case ServerEnvEnum::Development:
            return "Development";
        case ServerEnvEnum::Staging:
            return "Staging";
        case ServerEnvEnum::Production:
            return "Production";
    }
    // Reached only by a value outside the enumeration.
    return "Production";
}

std::map<ServerEnvEnum, std::string> BackendSettings::DefaultServerUrls() {
    return {{ServerEnvEnum::Development, "http://127.0.0.1:9003"},
            {ServerEnvEnum::Staging, "https://staging.api.chompchain.example"},
            {ServerEnvEnum::Production, "https://api.chompchain.example"}};
}

bool BackendSettings::IsPlaceholder(std::string_view url) {
    const std::optional<std::string> normalized = NormalizeBaseUrl(url);
    if (!normalized) return false;
    std::string host = normalized->substr(normalized->find("://") + 3);
    // A bracketed IPv6 literal is an address, not a name, and its colons would mislead the port
    // cut below.
    if (host.starts_with('[')) return false;
    host = host.substr(0, host.find(':'));
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A trailing dot only marks a fully qualified name, so it must not hide a reserved ending.
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    for (const std::string_view reserved : {"example", "invalid", "test"})
        if (host == reserved || host.ends_with("." + std::string(reserved))) return true;
    return false;
}

std::optional<std::string> BackendSettings::NormalizeBaseUrl(std::string_view url) {
    while (!url.empty() && url.back() == '/')
        url.remove_suffix(1);
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t hostStart;
    if (lower.starts_with("https://"))
        hostStart = 8;
    else if (lower.starts_with("http://"))
        hostStart = 7;
    else
        return std::nullopt;
    std::string_view authority = url.substr(hostStart);
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {  // IPv6 literal
        const std::size_t close = authority.find(']');
        // Rejects a missing bracket and the empty literal "[]", whose closing bracket is at index
        // 1.
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        const std::string_view inside = authority.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            }))
            return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            // After the closing bracket only a port may follow.
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            // A colon with nothing after it is refused here, because an empty port further down
            // means that none was given.
            if (port.empty()) return std::nullopt;
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return std::nullopt;
    }
    if (!port.empty()) {
        // The limit of five digits comes first so that std::stoi cannot overflow or throw; 99999
        // still reaches the range check and fails there.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535) return std::nullopt;
    }
    return std::string(url);
}

BackendSettings::LoadResult BackendSettings::Load(const engine::Resources& resources) {
    const auto loaded = resources.LoadText(FILE_NAME);
    if (!loaded) {
        // A fresh result already holds the defaults, so the caller has usable settings even when
        // the file could not be read.
        LoadResult result;
        result.error = loaded.error().message;
        return result;
    }
    return Parse(*loaded, resources.FullPath(FILE_NAME));
}

BackendSettings::LoadResult BackendSettings::Parse(std::string_view text, const std::string& fileName) {
    LoadResult result;
    // Later faults are dropped, but parsing goes on, so values after the first fault are still
    // taken.
    auto fault = [&](const std::string& what) {
        if (result.error.empty()) result.error = fileName + ": " + what;
    };
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value instead of being thrown.
    if (root.is_discarded()) {
        fault("not valid JSON");
        return result;
    }
    if (!root.is_object()) {
        fault("the file must hold one JSON object");
        return result;
    }

    if (const auto servers = root.find("servers"); servers != root.end()) {
        if (!servers->is_object()) {
            fault("\"servers\" must be an object of base URLs");
        } else {
            for (ServerEnvEnum env : ALL_ENVS) {
                const auto entry = servers->find(ServerEnvName(env));
                if (entry == servers->end()) continue;
                const std::optional<std::string> url =
                    entry->is_string() ? NormalizeBaseUrl(entry->get<std::string>()) : std::nullopt;
                if (url)
                    result.settings.serverUrls[env] = *url;
                else
                    fault(std::string("\"servers\".\"") + ServerEnvName(env) +
                          "\" must be an http or https base URL (scheme, host, optional port)");
            }
        }
    }

    if (const auto app = root.find("app"); app != root.end()) {
        if (!app->is_object()) {
            fault("\"app\" must be an object");
        } else {
            // Pointers into the result let one loop fill all three fields, and the address also
            // tells which one is the platform.
            const std::pair<const char*, std::string*> fields[] = {{"version", &result.settings.version},
                                                                   {"package", &result.settings.package},
                                                                   {"platform", &result.settings.platform}};
            for (const auto& [key, field] : fields) {
                const auto entry = app->find(key);
                if (entry == app->end()) continue;
                if (!entry->is_string() || entry->get<std::string>().empty()) {
                    fault(std::string("\"app\".\"") + key + "\" must be a non-empty text");
                    continue;
                }
                const std::string value = entry->get<std::string>();
                // The platform becomes part of a request path.
                if (field == &result.settings.platform &&
                    !std::all_of(value.begin(), value.end(), IsHostChar)) {
                    // A '/' or '?' in the platform would change which path is requested.
                    fault("\"app\".\"platform\" may hold only letters, digits, '.', '-' and '_'");
                    continue;
                }
                *field = value;
            }
        }
    }
    return result;
}

}  // namespace game
