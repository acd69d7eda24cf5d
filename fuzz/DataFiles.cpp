// The edit-time data files a designer writes by hand: a typo must give an error, never a crash, and a failed
// read must leave what was loaded before untouched. The first byte picks the reader; the rest is the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundSynth.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/QuietLog.h"
#include "game/ads/AdsSettingsLoader.h"
#include "game/backend/BackendSettings.h"
#include "game/framework/CatalogueLoader.h"
#include "game/framework/GameUtil.h"
#include "game/gameplay/LevelCollection.h"
#include "game/gameplay/LevelTableLoader.h"

namespace {

// Each helper hands the text to one parser and checks what comes back. The food, equip, level and
// ads helpers take an empty error message as success: a failure must name the file and leave the
// output argument as it was, and a success must meet the limits checked below. Backend settings,
// sounds and the integer grid follow looser rules, because their output must hold up, or explain
// itself, whatever the text was. The entry point picks the helper, and a broken rule aborts the
// run through FUZZ_CHECK.
constexpr std::string_view FILE_NAME = "data.json";

// The separator counts too: "data.json: bad id" passes, while "data.json" alone does not.
bool Named(const std::string& error) {
    return error.starts_with(std::string(FILE_NAME) + ": ");
}

void FuzzFoods(std::string_view text) {
    // One recognisable entry goes in, so a parser that clears, overwrites or appends to the output
    // before it fails is caught by the check on the error path.
    std::vector<game::FoodModel> foods(1);
    foods[0].id = -7;
    foods[0].emoji = "sentinel";
    const std::string error = game::CatalogueLoader::ParseFoods(text, FILE_NAME, foods).error().message;
    if (!error.empty()) {
        FUZZ_CHECK(Named(error));
        FUZZ_CHECK(foods.size() == 1 && foods[0].id == -7 && foods[0].emoji == "sentinel");
        return;
    }
    FUZZ_CHECK(!foods.empty());
    std::set<std::int64_t> ids;
    for (const auto& food : foods) {
        // insert reports false for an id already in the set, so two foods with id 5 fail at the
        // second one.
        FUZZ_CHECK(ids.insert(food.id).second);
        FUZZ_CHECK(!food.emoji.empty());
        // Infinity is greater than zero, so the sign test alone would let it through.
        FUZZ_CHECK(std::isfinite(food.bodySize) && food.bodySize > 0.0f);
    }
}

void FuzzEquips(std::string_view text) {
    std::vector<game::EquipModel> equips(1);
    equips[0].id = -7;
    const std::string error = game::CatalogueLoader::ParseEquips(text, FILE_NAME, equips).error().message;
    if (!error.empty()) {
        FUZZ_CHECK(Named(error));
        FUZZ_CHECK(equips.size() == 1 && equips[0].id == -7);
        return;
    }
    FUZZ_CHECK(!equips.empty());
    std::set<std::int64_t> ids;
    for (const auto& equip : equips) {
        FUZZ_CHECK(ids.insert(equip.id).second);
        FUZZ_CHECK(!equip.emoji.empty());
    }
}

void FuzzLevels(std::string_view text) {
    // The collection starts empty, so after a failure both of its level lists must still be empty.
    game::LevelCollection levels;
    const std::string error = game::LevelTableLoader::Parse(text, FILE_NAME, levels).error().message;
    if (!error.empty()) {
        FUZZ_CHECK(Named(error));
        FUZZ_CHECK(levels.levelSOLinks().empty() && levels.levelSOInfinityLoop.empty());
        return;
    }
    // What start-up does with the table next.
    levels.Init();
    FUZZ_CHECK(!levels.levelSOs.empty());
    FUZZ_CHECK(!levels.levelSOInfinityLoop.empty());
    // The lookup must give a level even for a negative stage and for one that may lie far past the
    // end of the table.
    for (int stage : {-1, 0, 1, 1000})
        FUZZ_CHECK(levels.GetCurrentLevelSO(stage) != nullptr);
    // Counted after Init, so the difference of one is the work of AddHighLevels alone.
    const std::size_t before = levels.levelSOs.size();
    levels.AddHighLevels();
    FUZZ_CHECK(levels.levelSOs.size() == before + 1);
    // This runs after AddHighLevels, so the added level is checked too; the null test comes first
    // because the other two dereference the pointer.
    for (const auto& level : levels.levelSOs)
        FUZZ_CHECK(level && level->comboSequenceSize >= 1 && level->foodTypeSize >= 1);
}

void FuzzAds(std::string_view text) {
    game::AdsConfiguration config;
    config.gameId = "sentinel";
    const std::string error = game::AdsSettingsLoader::Parse(text, FILE_NAME, config).error().message;
    if (!error.empty()) {
        FUZZ_CHECK(Named(error));
        FUZZ_CHECK(config.gameId == "sentinel");
        return;
    }
    FUZZ_CHECK(config.gameId.size() == game::AdsSettingsLoader::GAME_ID_DIGITS);
    FUZZ_CHECK(std::isfinite(config.service.readyDelaySeconds));
    FUZZ_CHECK(std::isfinite(config.service.videoSeconds) && config.service.videoSeconds > 0.0);
    FUZZ_CHECK(!config.service.placements.empty());
}

// The settings are checked whether or not there was an error, so a failed parse must still return
// three normalised URLs and non-empty version, package and platform texts.
void FuzzBackendSettings(std::string_view text) {
    const auto result = game::BackendSettings::Parse(text, std::string(FILE_NAME));
    FUZZ_CHECK(result.error.empty() || Named(result.error));
    FUZZ_CHECK(result.settings.serverUrls.size() == 3);
    for (const auto& [env, url] : result.settings.serverUrls) {
        // A stored URL is already in its normal form.
        const auto normal = game::BackendSettings::NormalizeBaseUrl(url);
        FUZZ_CHECK(normal && *normal == url);
    }
    FUZZ_CHECK(!result.settings.version.empty() && !result.settings.package.empty() &&
               !result.settings.platform.empty());
    for (char c : result.settings.platform)
        FUZZ_CHECK(c != '/' && c != '?' && c != '#' && c != '%' && c != ' ');
}

void FuzzSounds(std::string_view text) {
    engine::SoundSynth synth;
    synth.LoadRecipesFromText(text, FILE_NAME);
    // No result is looked at here: the rate must lie within these bounds even after unusable text.
    FUZZ_CHECK(synth.sampleRate() >= 8000 && synth.sampleRate() <= 96000);
    for (const auto& name : synth.names())
        FUZZ_CHECK(synth.Find(name) != nullptr);
}

void FuzzIntGrid(std::string_view text) {
    const auto grid = game::GameUtil::ConvertJSONTo2DIntArray(text);
    FUZZ_CHECK(grid.ok() || !grid.error().message.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder spreads all byte values over the helpers: 7 gives 0 and reaches the foods, 13
    // gives 6 and reaches the grid.
    switch (data[0] % 7) {
        case 0:
            FuzzFoods(text);
            break;
        case 1:
            FuzzEquips(text);
            break;
        case 2:
            FuzzLevels(text);
            break;
        case 3:
            FuzzAds(text);
            break;
        case 4:
            FuzzBackendSettings(text);
            break;
        case 5:
            FuzzSounds(text);
            break;
        default:
            FuzzIntGrid(text);
            break;
    }
    return 0;
}
