/*
 * Fills the design data from the data folder in a fixed order. The first failure is returned at
 * once, leaving earlier members filled and later ones untouched; only a problem in the backend
 * settings is logged and passed over.
 */
#include "app/EditTimeData.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/ads/AdsSettingsLoader.h"
#include "game/framework/CatalogueLoader.h"
#include "game/gameplay/LevelTableLoader.h"
#include "game/menus/localization/LocalizationService.h"

namespace app {

engine::Status EditTimeData::Load(const engine::Resources& resources, const std::string& cacheDir) {
    if (engine::Status s = game::CatalogueLoader::LoadFoods(resources, foodCollection); !s) return s;
    if (engine::Status s = game::CatalogueLoader::LoadEquips(resources, equipCollection); !s) return s;
    if (engine::Status s = game::LevelTableLoader::Load(resources, levelCollection); !s) return s;
    if (engine::Status s = game::AdsSettingsLoader::Load(resources, ads); !s) return s;
    if (engine::Status s = game::DailyGift::Load(resources, dailyGift); !s) return s;
    // Only the verdict matters here; nothing from these tables is stored in this struct.
    if (engine::Status s = Localization::LocalizationService::CheckTables(resources); !s) return s;
    game::BackendSettings::LoadResult loaded = game::BackendSettings::Load(resources);
    if (!loaded.error.empty()) engine::Log::Error(loaded.error);
    settings = std::move(loaded.settings);
    // The synthesizer reports its problem through the log; hand that one line back instead of a second one.
    std::string synthError;
    // The temporary sink refers to a local string, so the previous one must be back before this
    // function returns: add no early return in between. Meanwhile only the first error is kept,
    // and other log lines are dropped.
    engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error && synthError.empty()) synthError = text;
    });
    if (!cacheDir.empty()) sounds.SetCacheDir(cacheDir + "/sounds");
    const bool built = sounds.LoadRecipes(resources);
    engine::Log::SetSink(std::move(previous));
    if (!built)
        return engine::Fail(synthError.empty() ? resources.FullPath("sounds.json") + ": cannot be read"
                                               : synthError);
    return {};
}

}  // namespace app
