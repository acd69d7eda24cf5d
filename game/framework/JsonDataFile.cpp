#include "game/framework/JsonDataFile.h"

namespace game::datafile {

std::string Where(std::string_view list, std::size_t index, std::string_view key) {
    std::string where = std::string(list) + "[" + std::to_string(index) + "]";
    if (!key.empty()) {
        where += '.';
        where += key;
    }
    return where;
}

engine::Status Read(std::string_view text, std::string_view fileName,
                    const std::function<void(const nlohmann::json&)>& read) {
    const std::string prefix = std::string(fileName) + ": ";
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // A number too big for a double is reported as out_of_range, not as a parse error.
        return engine::Fail(prefix + "is not valid JSON (" + e.what() + ")");
    }
    try {
        read(doc);
    } catch (const Problem& p) {
        return engine::Fail(prefix + p.text);
    }
    return {};
}

}  // namespace game::datafile
