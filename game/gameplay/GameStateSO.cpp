/*
 * Keeps what is being played and derives the stage's food list and combo sequence from the level
 * table and the food collection. A stage is selected first, which prepares its level, and
 * InitStageData then builds both lists for it. The spawner reads these lists while the round runs.
 * Apart from that, it carries the server's clock forward between answers and compares the client's
 * version with the one the server requires.
 */
#include "game/gameplay/GameStateSO.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "engine/Log.h"
#include "engine/Random.h"
#include "game/framework/FoodCollection.h"
#include "game/gameplay/LevelCollection.h"
#include "game/profile/records/UserModel.h"

namespace game {
namespace {

// major.minor[.build[.revision]]; -1 marks an absent component so it ranks below every present one.
using Version = std::array<int, 4>;

// Fills the components from the left and leaves the rest at -1: "4.10" becomes {4, 10, -1, -1}.
std::optional<Version> ParseVersion(std::string_view text) {
    Version version{-1, -1, -1, -1};
    std::size_t count = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        // Each turn must begin on a digit. This refuses an empty text, a trailing dot as in
        // "1.2.", a fifth component, and a minus sign, which from_chars would accept.
        if (count == version.size() || p == end || *p < '0' || *p > '9') return std::nullopt;
        int value = 0;
        const auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc()) return std::nullopt;  // out of range
        version[count++] = value;
        p = next;
        if (p == end) break;
        if (*p != '.') return std::nullopt;
        ++p;
    }
    if (count < 2) return std::nullopt;
    return version;
}

// The text may come from the network; a log line needs no more than its start.
std::string Shown(std::string_view text) {
    constexpr std::size_t LIMIT = 40;
    return text.size() <= LIMIT ? std::string(text) : std::string(text.substr(0, LIMIT)) + "...";
}

}  // namespace

GameStateSO::GameStateSO(const FoodCollection& foodCollection, LevelCollection& levelCollection,
                         ServerEnvEnum editTimeServerEnv)
    : currentServerEnv_(editTimeServerEnv),
      foodCollection_(&foodCollection),
      levelCollection_(&levelCollection) {}

void GameStateSO::ResetState() {
    serverRequiredVersion.reset();
    serverTime_.reset();
    tempServerUserModel.reset();
    isPreloaded = false;
    canRevive = false;
    foodList_.clear();
    foodSequence_ = {};
    currentServerEnv_ = ServerEnvEnum::Production;
}

void GameStateSO::SelectStage(GameMode mode, int stage) {
    currentGameMode = mode;
    currentStage = stage;
    levelCollection_->PrepareStage(stage);
}

void GameStateSO::SelectProfileStage(const UserModel& user) {
    // Not only a running round blocks this: the level-complete and game-over states keep their
    // stage too, until the game is pending again.
    if (currentGameState != GameState::Pending) return;
    SelectStage(GameMode::Normal, user.unlocked_stage);
}

void GameStateSO::SetServerTime(engine::Instant serverTime) {
    serverTime_ = serverTime;
    // Taken together with the server's time; ServerNow adds the steady time passed since this
    // point. An answer of 12:00:00 reads as 12:01:30 ninety seconds later.
    serverTimeTakenAt_ = std::chrono::steady_clock::now();
}

std::optional<engine::Instant> GameStateSO::ServerNow() const {
    if (!serverTime_) return std::nullopt;
    return *serverTime_ +
           std::chrono::duration_cast<engine::Ticks>(std::chrono::steady_clock::now() - serverTimeTakenAt_);
}

int GameStateSO::FurthestStage(GameMode mode, const UserModel& user) {
    return mode == GameMode::Extreme ? user.unlocked_extreme_stage : user.unlocked_stage;
}

void GameStateSO::InitStageData() {
    InitStageData(engine::Random::Shared());
}

void GameStateSO::InitStageData(engine::Random& random) {
    const LevelSO* level = levelCollection_->GetCurrentLevelSO(currentStage);
    // Emptied before the level is checked, so a failure leaves no foods of the stage before.
    foodList_.clear();
    foodSequence_.clear();
    if (level == nullptr) {
        engine::Log::Error("Level table is empty, unable to build stage data");
        return;
    }
    const auto& foods = foodCollection_->Array();
    // The negative case is cut to 0 before the cast, which would otherwise make it a huge number.
    // With 8 foods in the collection, a foodTypeSize of 12 gives 8 and -1 gives 0.
    const std::size_t kinds =
        std::min(static_cast<std::size_t>(std::max(level->foodTypeSize, 0)), foods.size());
    for (std::size_t i = 0; i < kinds; ++i)
        foodList_.push_back(foods[i].id);

    // Returns before the draws below, which need at least one food to pick from. An empty list is
    // an error here only if the level wants a sequence.
    if (foodList_.empty()) {
        if (level->comboSequenceSize > 0)
            engine::Log::Error("No food for the stage, unable to build a combo sequence");
        return;
    }
    const int listSize = static_cast<int>(foodList_.size());
    // The upper bound is exclusive, so each draw is a valid index. The same food may come up
    // several times, even in a row.
    for (int i = 0; i < level->comboSequenceSize; ++i)
        foodSequence_.push_back(foodList_[static_cast<std::size_t>(random.Range(0, listSize))]);
}

bool GameStateSO::CheckVersionIsUpToDate() const {
    if (!serverRequiredVersion) return true;
    const auto required = ParseVersion(*serverRequiredVersion);
    if (!required) {
        engine::Log::Warning("Server required version is not a version number, treated as up to date: " +
                             Shown(*serverRequiredVersion));
        return true;
    }
    const auto own = ParseVersion(applicationVersion);
    if (!own) {
        engine::Log::Warning("Application version is not a version number, treated as up to date: " +
                             Shown(applicationVersion));
        return true;
    }
    // Arrays compare element by element from the left, as numbers and not as text: 1.10 satisfies
    // a required 1.9.3 because 10 exceeds 9, and the absent third component is never reached.
    return *own >= *required;
}

}  // namespace game
