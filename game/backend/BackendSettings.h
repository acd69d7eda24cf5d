#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/gameplay/ServerEnvEnum.h"

namespace engine {
class Resources;
}

namespace game {

/// The "servers" and "app" sections of settings.json: the backend base URL of each server environment, and
/// the application's version text, package identifier and the platform name the backend knows it by.
struct BackendSettings {
    static constexpr const char* FILE_NAME = "settings.json";

    /// One entry per environment; an environment the file leaves out keeps its built-in URL.
    std::map<ServerEnvEnum, std::string> serverUrls = DefaultServerUrls();
    std::string version = CHOMPCHAIN_VERSION;
    std::string package = "com.chompchain.game";
    std::string platform = "android";

    struct LoadResult;

    /// Reads settings.json from the data folder. A missing or malformed file, a section or value of the
    /// wrong kind, or a base URL that is not one leaves the affected values at their built-in defaults and
    /// reports the first fault; other sections of the file are not this loader's business.
    static LoadResult Load(const engine::Resources& resources);
    /// The same from the file's text; `fileName` only names the file in the error.
    static LoadResult Parse(std::string_view text, const std::string& fileName = FILE_NAME);

    static std::map<ServerEnvEnum, std::string> DefaultServerUrls();

    /// A base URL: "http" or "https", "://", a host, an optional port, nothing after. Trailing slashes are
    /// dropped, since request paths start with one. Anything else (another scheme, a path, a query, user
    /// credentials, spaces) gives nothing.
    static std::optional<std::string> NormalizeBaseUrl(std::string_view url);
    /// Whether a base URL names a host reserved never to resolve ("example", "invalid", "test" and names
    /// under them): a placeholder for a server that does not exist yet.
    static bool IsPlaceholder(std::string_view url);
};

struct BackendSettings::LoadResult {
    BackendSettings settings;  // every value the file got right; built-in values for the rest
    std::string error;         // empty, or one line naming the file and what is wrong with it
};

/// The environment's name as the settings file spells it ("Development", "Staging", "Production").
const char* ServerEnvName(ServerEnvEnum env);

}  // namespace game
