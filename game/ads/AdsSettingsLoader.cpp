/*
 * Turns the settings text into an AdsConfiguration. Load fetches the text and passes it to Parse,
 * which gives datafile::Read a callback that checks the document key by key. A bad value is
 * reported by throwing a Problem from wherever it is found. The configuration is built in a local
 * object and assigned to the caller's only once the checks have passed.
 */
#include "game/ads/AdsSettingsLoader.h"

#include <algorithm>
#include <cmath>

#include "engine/Resources.h"
#include "game/framework/JsonDataFile.h"

namespace game {
namespace {

using nlohmann::json;

using datafile::Problem;

// With allowNegative set, zero and negative numbers pass as well: -1 is accepted for
// ready_delay_seconds but refused for video_seconds, and so is 0.
double Seconds(const json& value, const char* key, bool allowNegative) {
    if (!value.is_number()) throw Problem{std::string("ads.") + key + " must be a number of seconds"};
    const double seconds = value.get<double>();
    // The finiteness test is needed beside the sign test: NaN compares false with 0.0 and infinity
    // is greater, so both would otherwise get through.
    if (!std::isfinite(seconds) || (!allowNegative && seconds <= 0.0))
        throw Problem{std::string("ads.") + key + " must be a positive number of seconds"};
    return seconds;
}

AdsConfiguration Read(const json& doc) {
    if (!doc.is_object()) throw Problem{"must hold a JSON object with an \"ads\" section"};
    auto section = doc.find("ads");
    if (section == doc.end() || !section->is_object()) throw Problem{"must have an \"ads\" object"};

    AdsConfiguration config;
    bool hasGameId = false;
    // Walking the keys that are present, rather than looking up the known ones, is what lets an
    // unknown key reach the final else. A key that is absent leaves its field at the default.
    for (auto it = section->begin(); it != section->end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        if (key == "game_id") {
            // A null pointer stands for "not a string", and the test below checks it before the
            // size or the characters are read. The value stays text, so "0012345" passes and keeps
            // its leading zeros, while "351234" is one digit short.
            const std::string* id = value.is_string() ? value.get_ptr<const std::string*>() : nullptr;
            if (!id || id->size() != AdsSettingsLoader::GAME_ID_DIGITS ||
                !std::all_of(id->begin(), id->end(), [](char c) { return c >= '0' && c <= '9'; }))
                throw Problem{"ads.game_id must be a seven-digit number in quotes, such as \"3512345\""};
            config.gameId = *id;
            hasGameId = true;
        } else if (key == "ready_delay_seconds") {
            config.service.readyDelaySeconds = Seconds(value, "ready_delay_seconds", true);
        } else if (key == "video_seconds") {
            config.service.videoSeconds = Seconds(value, "video_seconds", false);
        } else if (key == "outcome") {
            if (!value.is_string() ||
                !engine::ParseAdOutcome(value.get<std::string>(), config.service.outcome))
                throw Problem{"ads.outcome must be one of \"finish\", \"skip\", \"fail\", \"interactive\""};
        } else if (key == "placements") {
            if (!value.is_array() || value.empty())
                throw Problem{"ads.placements must be a non-empty list of placement names"};
            // A given list replaces the default names instead of adding to them, so ["video"]
            // leaves exactly one placement.
            config.service.placements.clear();
            for (const json& p : value) {
                if (!p.is_string() || p.get_ref<const std::string&>().empty())
                    throw Problem{"ads.placements must hold non-empty names"};
                config.service.placements.push_back(p.get<std::string>());
            }
        } else {
            throw Problem{"ads has an unknown key \"" + key + "\""};
        }
    }
    if (!hasGameId) throw Problem{"ads.game_id is missing"};
    return config;
}

}  // namespace

engine::Status AdsSettingsLoader::Load(const engine::Resources& resources, AdsConfiguration& out,
                                       std::string_view path) {
    const auto file = resources.LoadText(path);
    if (!file) return file.error();
    return Parse(*file, path, out);
}

engine::Status AdsSettingsLoader::Parse(std::string_view text, std::string_view fileName,
                                        AdsConfiguration& out) {
    // The assignment runs only after Read has returned, so a Problem thrown inside it skips the
    // change to `out`.
    return datafile::Read(text, fileName, [&out](const json& doc) { out = Read(doc); });
}

}  // namespace game
