/*
 * Turns the JSON level table into the links, loop list and star thresholds of a LevelCollection.
 * Load fetches the text and passes it to Parse, which has Read fill local containers and moves
 * them into the collection only once the whole document has been accepted. Levels are gathered by
 * name first, because the links and the loop refer to them by name and share the same LevelSO
 * objects. The helpers report bad data by throwing a Problem, which ends the reading at the first
 * mistake.
 */
#include "game/gameplay/LevelTableLoader.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "engine/Resources.h"
#include "game/framework/JsonDataFile.h"
#include "game/gameplay/LevelCollection.h"

namespace game {
namespace {

using nlohmann::json;

using datafile::Problem;
using datafile::Where;

// Refuses an empty list as well as a missing one: an empty loop, for instance, would leave
// AddHighLevels nothing to append. The result refers into doc and is valid only as long as doc is.
const json& List(const json& doc, std::string_view key) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array())
        throw Problem{std::string("must have a \"").append(key) + "\" list"};
    if (it->empty()) throw Problem{std::string("\"").append(key) + "\" list is empty"};
    return *it;
}

const json& Field(const json& entry, std::string_view list, std::size_t index, std::string_view key) {
    // Tested before the lookup because find on a JSON value that is not an object gives end(), so
    // an entry such as 5 would be reported as lacking the key.
    if (!entry.is_object())
        throw Problem{Where(list, index) + " must be an object (got " + entry.dump() + ")"};
    auto it = entry.find(key);
    if (it == entry.end()) throw Problem{Where(list, index, key) + " is missing"};
    return *it;
}

int ReadCount(const json& entry, std::string_view list, std::size_t index, std::string_view key,
              int minimum) {
    // The type test comes before the get calls, which throw the library's own exception for text.
    // 2.0 fails it too, since it is not stored as an integer; 3000000000 passes it but exceeds the
    // int range.
    const json& v = Field(entry, list, index, key);
    // A huge unsigned value reads as a negative long long and fails the lower bound.
    const bool fits = v.is_number_integer() && v.get<long long>() >= minimum &&
                      v.get<long long>() <= std::numeric_limits<int>::max();
    if (!fits)
        throw Problem{Where(list, index, key) + " must be a whole number of at least " +
                      std::to_string(minimum) + " (got " + v.dump() + ")"};
    return v.get<int>();
}

using LevelsByName = std::map<std::string, std::shared_ptr<const LevelSO>, std::less<>>;

// Hands out shared ownership of the level, so it outlives the name map. The caller supplies the
// finished label because loop items are bare names without a key.
std::shared_ptr<const LevelSO> Reference(const json& v, const LevelsByName& levels,
                                         const std::string& where) {
    if (!v.is_string()) throw Problem{where + " must be a level name (got " + v.dump() + ")"};
    auto it = levels.find(v.get_ref<const std::string&>());
    if (it == levels.end()) throw Problem{where + " names an unknown level " + v.dump()};
    return it->second;
}

// "stars": {"two": a, "three": b}: the scores of two and three stars, as multiples of what eating the combo
// alone pays, 1 ≤ a ≤ b. Optional; a table without it keeps the defaults.
void ReadStars(const json& doc, LevelCollection::StarThresholds& stars) {
    auto it = doc.find("stars");
    if (it == doc.end()) return;
    if (!it->is_object()) throw Problem{"\"stars\" must be an object with \"two\" and \"three\""};
    // Once "stars" is present both keys are needed; a table with only "two" fails instead of
    // mixing with a default.
    const auto read = [&](const char* key, float& out) {
        auto v = it->find(key);
        if (v == it->end() || !v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 1.0)
            throw Problem{std::string("\"stars\".\"") + key + "\" must be a number of at least 1"};
        out = v->get<float>();
    };
    read("two", stars.two);
    read("three", stars.three);
    // Equal values are accepted: with both at 2, Stars tests three first, so a score of twice the
    // combo earns three stars at once.
    if (stars.three < stars.two) throw Problem{"\"stars\".\"three\" must be at least \"two\""};
}

// Appends to links and loop while it is still checking, so a throw can leave them half filled; the
// caller must pass containers it can discard.
void Read(const json& doc, std::vector<LevelSOLink>& links, std::vector<std::shared_ptr<const LevelSO>>& loop,
          LevelCollection::StarThresholds& stars) {
    if (!doc.is_object())
        throw Problem{"must hold a JSON object with \"levels\", \"level_links\" and \"infinity_loop\""};

    LevelsByName levels;
    const json& levelList = List(doc, "levels");
    for (std::size_t i = 0; i < levelList.size(); ++i) {
        const json& entry = levelList[i];
        const json& name = Field(entry, "levels", i, "name");
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            throw Problem{Where("levels", i, "name") + " must be a non-empty text (got " + name.dump() + ")"};
        auto level = std::make_shared<LevelSO>();
        level->name = name.get<std::string>();
        level->comboSequenceSize = ReadCount(entry, "levels", i, "combo_sequence_size", 1);
        level->foodTypeSize = ReadCount(entry, "levels", i, "food_type_size", 1);
        // emplace keeps the first level when the name is taken, and its false result exposes the
        // duplicate.
        if (!levels.emplace(level->name, level).second)
            throw Problem{Where("levels", i, "name") + " repeats level " + name.dump()};
    }

    // Wider than int because two counts near the int maximum would already overflow a sum of that
    // type.
    long long linkedStages = 0;
    const json& linkList = List(doc, "level_links");
    for (std::size_t i = 0; i < linkList.size(); ++i) {
        const json& entry = linkList[i];
        LevelSOLink link;
        link.levelSO =
            Reference(Field(entry, "level_links", i, "level"), levels, Where("level_links", i, "level"));
        link.NumberOfLevelsLinked = ReadCount(entry, "level_links", i, "number_of_levels_linked", 0);
        linkedStages += link.NumberOfLevelsLinked;
        links.push_back(std::move(link));
    }
    // Single links may have a count of 0, but if all did, Init would build an empty table and
    // GetCurrentLevelSO would return nullptr.
    if (linkedStages == 0) throw Problem{"\"level_links\" link no stage (every count is 0)"};

    const json& loopList = List(doc, "infinity_loop");
    for (std::size_t i = 0; i < loopList.size(); ++i)
        loop.push_back(Reference(loopList[i], levels, Where("infinity_loop", i)));
    ReadStars(doc, stars);
}

}  // namespace

engine::Status LevelTableLoader::Parse(std::string_view text, std::string_view fileName,
                                       LevelCollection& levels) {
    std::vector<LevelSOLink> links;
    std::vector<std::shared_ptr<const LevelSO>> loop;
    LevelCollection::StarThresholds stars;
    if (engine::Status read =
            datafile::Read(text, fileName, [&](const json& doc) { Read(doc, links, loop, stars); });
        !read)
        return read;
    // The collection is first touched here, after every check has passed. The built table is not
    // refreshed: linked stages keep their old levels until Init runs.
    levels.SetLevelSOLinks(std::move(links));
    levels.levelSOInfinityLoop = std::move(loop);
    levels.starThresholds = stars;
    return {};
}

engine::Status LevelTableLoader::Load(const engine::Resources& resources, LevelCollection& levels,
                                      std::string_view path) {
    const auto file = resources.LoadText(path);
    if (!file) return file.error();
    return Parse(*file, resources.FullPath(path), levels);
}

}  // namespace game
