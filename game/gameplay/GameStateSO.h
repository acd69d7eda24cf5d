#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <chrono>

#include "engine/DateTime.h"
#include "game/gameplay/GameMode.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/ServerEnvEnum.h"

namespace engine {
class Random;
}

namespace game {

class FoodCollection;
class LevelCollection;
struct UserModel;

/// What is being played: state, stage, mode, the stage's foods and combo sequence, the revive flag, and the
/// values start-up and the backend client hand each other. One per game, shared by reference.
class GameStateSO {
  public:
    /// Seconds the game-over menu offers the revive.
    static constexpr float REVIVE_COUNTDOWN_TIME_LIMIT = 5.0f;
    /// Extreme mode opens once the profile's unlocked_stage reaches this.
    static constexpr int EXTREME_MODE_UNLOCKED_STAGE = 10;

    /// Edit-time references; both must outlive this asset. `editTimeServerEnv` holds until ResetState.
    GameStateSO(const FoodCollection& foodCollection, LevelCollection& levelCollection,
                ServerEnvEnum editTimeServerEnv = ServerEnvEnum::Production);

    /// Lowest client version the server accepts; absent until the version request answers.
    std::optional<std::string> serverRequiredVersion;
    /// Takes the server's clock as it answered now; ServerNow follows it by the device's steady clock, so the
    /// device's own clock being set differently changes nothing.
    void SetServerTime(engine::Instant serverTime);
    /// The server's clock now, once a server has told it in this run.
    std::optional<engine::Instant> ServerNow() const;
    /// The profile as last fetched from the server; null until fetched.
    std::shared_ptr<UserModel> tempServerUserModel;
    GameState currentGameState = GameState::Pending;
    /// Stage being played or about to be played, from 0. The game changes it and the mode only through
    /// SelectStage.
    int currentStage = 0;
    GameMode currentGameMode = GameMode::Normal;
    /// Start-up loading completed with a server profile.
    bool isPreloaded = false;
    /// The game-over menu may offer a revive.
    bool canRevive = false;
    /// This build's version text, compared against serverRequiredVersion. The scene assembly may replace it
    /// with the version from the settings.
    std::string applicationVersion = CHOMPCHAIN_VERSION;

    ServerEnvEnum CurrentServerEnv() const { return currentServerEnv_; }

    /// Ids of the foods that can fall in the current stage, in collection order.
    const std::vector<std::int64_t>& foodList() const { return foodList_; }
    void SetFoodList(std::vector<std::int64_t> list) { foodList_ = std::move(list); }
    /// The combo sequence: ids of the foods to eat, in order.
    const std::vector<std::int64_t>& foodSequence() const { return foodSequence_; }
    void SetFoodSequence(std::vector<std::int64_t> sequence) { foodSequence_ = std::move(sequence); }

    /// The one way to choose what is played next: sets the mode and the stage and extends the level table so
    /// the stage has its level before the round's stage data is built.
    void SelectStage(GameMode mode, int stage);
    /// Puts the player where a start on this profile puts them, Normal mode at its unlocked stage, unless a
    /// round is in play: that round keeps its stage, so its pay-out and unlock stay right.
    void SelectProfileStage(const UserModel& user);
    /// The furthest stage a profile has reached in a mode: the first one not yet completed.
    static int FurthestStage(GameMode mode, const UserModel& user);

    /// Start-up reset: clears the server values, the flags and the lists and selects the production server.
    /// State, stage and mode are left for start-up to set.
    void ResetState();

    /// Builds foodList (the first foodTypeSize foods) and draws foodSequence for currentStage.
    /// Each of the comboSequenceSize draws is independent and uniform over foodList.
    void InitStageData();
    void InitStageData(engine::Random& random);

    /// Whether applicationVersion satisfies serverRequiredVersion. Versions are two to four non-negative
    /// decimal integers joined by dots, compared numerically from the left; a missing component ranks below
    /// a present one (1.2 < 1.2.0).
    /// No required version: up to date. A version text of another form (the server's or ours) cannot prove
    /// this client outdated, so it counts as up to date and a warning naming the text is logged: a bad value
    /// on the server must not lock every player out, and the server still refuses clients it cannot serve.
    bool CheckVersionIsUpToDate() const;

  private:
    std::optional<engine::Instant> serverTime_;
    std::chrono::steady_clock::time_point serverTimeTakenAt_;
    ServerEnvEnum currentServerEnv_;
    const FoodCollection* foodCollection_;
    LevelCollection* levelCollection_;
    std::vector<std::int64_t> foodList_;
    std::vector<std::int64_t> foodSequence_;
};

}  // namespace game
