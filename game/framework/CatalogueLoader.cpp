/*
 * Turns the JSON text of a catalogue into typed records, accepting either the whole list or
 * nothing. Load fetches the text and passes it to ParseFoods or ParseEquips, which both go through
 * Parse with a lambda for the fields peculiar to their record. The small readers check one value
 * each and throw a Problem naming the list, index and key, so the first bad value ends the read.
 * Records gather in a local vector at each level and reach the caller's vector or collection only
 * after success.
 */
#include "game/framework/CatalogueLoader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>

#include "engine/Resources.h"
#include "game/framework/JsonDataFile.h"

namespace game {
namespace {

using nlohmann::json;

using datafile::Problem;
using datafile::Where;

// The returned reference points into `doc`, so it must not outlive the document. An empty list is
// refused like a missing one, so a successful parse yields at least one record.
const json& EntryList(const json& doc, std::string_view key) {
    if (!doc.is_object())
        throw Problem{std::string("must hold a JSON object with a \"").append(key) + "\" list"};
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array())
        throw Problem{std::string("must have a \"").append(key) + "\" list"};
    if (it->empty()) throw Problem{std::string("\"").append(key) + "\" list is empty"};
    return *it;
}

// Expects `entry` to be an object already: Parse runs RequireObject first, so an entry of the
// wrong type is reported as such and not as a missing key.
const json& Field(const json& entry, std::string_view list, std::size_t index, std::string_view key) {
    auto it = entry.find(key);
    if (it == entry.end()) throw Problem{Where(list, index, key) + " is missing"};
    return *it;
}

// `seen` lives for one Parse call, so ids must be unique within a list, while a food and an equip
// may share one. Negative ids pass; 1.0 is refused because JSON stores it as a float.
std::int64_t ReadId(const json& entry, std::string_view list, std::size_t index,
                    std::unordered_set<std::int64_t>& seen) {
    const json& v = Field(entry, list, index, "id");
    // The parser keeps non-negative integers as unsigned 64-bit values, so a number such as
    // 9223372036854775808 would turn negative when read as int64. The upper bound is tested on the
    // unsigned value, before the conversion below.
    const bool fits =
        v.is_number_integer() &&
        (!v.is_number_unsigned() ||
         v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (!fits) throw Problem{Where(list, index, "id") + " must be a whole number (got " + v.dump() + ")"};
    const auto id = v.get<std::int64_t>();
    if (!seen.insert(id).second)
        throw Problem{Where(list, index, "id") + " repeats id " + std::to_string(id)};
    return id;
}

std::string ReadEmoji(const json& entry, std::string_view list, std::size_t index) {
    const json& v = Field(entry, list, index, "emoji");
    // The type test has to come first, because get_ref throws the library's own exception on a
    // value that is not a string.
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        throw Problem{Where(list, index, "emoji") + " must be a non-empty text (got " + v.dump() + ")"};
    return v.get<std::string>();
}

// Gives 0 to 15 for a hex digit in either case and -1 for anything else, which ReadTint checks
// before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

FoodModel::Tint ReadTint(const json& entry, std::size_t index) {
    const json& v = Field(entry, "foods", index, "tint");
    const std::string bad =
        Where("foods", index, "tint") + " must be \"#RRGGBB\" or \"#RRGGBBAA\" (got " + v.dump() + ")";
    if (!v.is_string()) throw Problem{bad};
    const auto& s = v.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw Problem{bad};
    // Alpha starts at 255, so the six-digit form comes out opaque.
    std::uint8_t channels[4] = {255, 255, 255, 255};
    // Each pass reads two digits after the '#': seven characters give c = 0 to 2, nine give c = 0
    // to 3. For "#FF6B6B" the pairs become 15 * 16 + 15 = 255, then 6 * 16 + 11 = 107 twice.
    for (std::size_t c = 0; c * 2 + 1 < s.size(); ++c) {
        const int hi = HexDigit(s[1 + c * 2]);
        const int lo = HexDigit(s[2 + c * 2]);
        if (hi < 0 || lo < 0) throw Problem{bad};
        channels[c] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// World units; the view is about eleven high, so anything larger is a typo (and 1e200 would not even fit a
// float).
constexpr double MAX_BODY_SIZE = 100.0;

float ReadBodySize(const json& entry, std::size_t index) {
    const json& v = Field(entry, "foods", index, "body_size");
    // The range is checked as a double, before narrowing, so an oversized value never reaches the
    // float cast. Zero is refused and exactly 100 is accepted.
    if (!v.is_number() || !(v.get<double>() > 0.0) || !(v.get<double>() <= MAX_BODY_SIZE))
        throw Problem{Where("foods", index, "body_size") + " must be a positive number up to 100 (got " +
                      v.dump() + ")"};
    return static_cast<float>(v.get<double>());
}

// Names match exactly, in lower case. A value that is not a string falls through to the same error
// as an unknown name.
EquipType ReadSlot(const json& entry, std::size_t index) {
    const json& v = Field(entry, "equips", index, "slot");
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "eyewear") return EquipType::Eyewear;
        if (s == "headwear") return EquipType::Headwear;
        if (s == "neckwear") return EquipType::Neckwear;
    }
    throw Problem{Where("equips", index, "slot") +
                  " must be \"eyewear\", \"headwear\" or \"neckwear\" (got " + v.dump() + ")"};
}

void RequireObject(const json& entry, std::string_view list, std::size_t index) {
    if (!entry.is_object())
        throw Problem{Where(list, index) + " must be an object (got " + entry.dump() + ")"};
}

// `readEntry` fills whatever lies beyond the id, which is common to both lists. A Problem thrown
// for any entry leaves the loop before `out` is touched, so the caller's previous records survive
// a failed parse.
template <typename Record, typename ReadEntry>
engine::Status Parse(std::string_view text, std::string_view fileName, std::string_view listKey,
                     std::vector<Record>& out, ReadEntry readEntry) {
    std::vector<Record> records;
    engine::Status read = datafile::Read(text, fileName, [&](const json& doc) {
        const json& list = EntryList(doc, listKey);
        records.reserve(list.size());
        std::unordered_set<std::int64_t> seen;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& entry = list[i];
            RequireObject(entry, listKey, i);
            Record record;
            record.id = ReadId(entry, listKey, i, seen);
            readEntry(entry, i, record);
            records.push_back(std::move(record));
        }
    });
    if (read) out = std::move(records);
    return read;
}

// Works for both collections by taking the record type from what Array() returns. The full path
// goes to the parser only as a label for its messages.
template <typename Collection, typename ParseFn>
engine::Status Load(const engine::Resources& resources, std::string_view path, Collection& collection,
                    ParseFn parse) {
    const auto file = resources.LoadText(path);
    if (!file) return file.error();
    std::vector<typename std::remove_reference_t<decltype(collection.Array())>::value_type> records;
    engine::Status parsed = parse(*file, resources.FullPath(path), records);
    // SetArray runs only after a complete parse, which keeps the old catalogue in place when the
    // file is unreadable or wrong.
    if (parsed) collection.SetArray(std::move(records));
    return parsed;
}

}  // namespace

engine::Status CatalogueLoader::ParseFoods(std::string_view text, std::string_view fileName,
                                           std::vector<FoodModel>& out) {
    return Parse(text, fileName, "foods", out, [](const json& entry, std::size_t i, FoodModel& food) {
        food.emoji = ReadEmoji(entry, "foods", i);
        food.tint = ReadTint(entry, i);
        food.bodySize = ReadBodySize(entry, i);
    });
}

engine::Status CatalogueLoader::ParseEquips(std::string_view text, std::string_view fileName,
                                            std::vector<EquipModel>& out) {
    return Parse(text, fileName, "equips", out, [](const json& entry, std::size_t i, EquipModel& equip) {
        equip.emoji = ReadEmoji(entry, "equips", i);
        equip.equipType = ReadSlot(entry, i);
    });
}

engine::Status CatalogueLoader::LoadFoods(const engine::Resources& resources, FoodCollection& foods,
                                          std::string_view path) {
    return Load(resources, path, foods, &CatalogueLoader::ParseFoods);
}

engine::Status CatalogueLoader::LoadEquips(const engine::Resources& resources, EquipCollection& equips,
                                           std::string_view path) {
    return Load(resources, path, equips, &CatalogueLoader::ParseEquips);
}

}  // namespace game
