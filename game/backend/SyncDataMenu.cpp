#include "game/backend/SyncDataMenu.h"

#include <ctime>
#include <optional>
#include <string_view>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/ui/UiText.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameUtil.h"
#include "game/gameplay/GameStateSO.h"
#include "game/profile/PlayerPrefSO.h"
#include "game/profile/records/UserModel.h"

namespace game {

namespace {

std::optional<engine::Instant> ParseSaveTime(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // A time without a zone designator is UTC, not device time: read it as such first. A text that already
    // has a zone does not parse with a second one and is read as it stands.
    std::string utc(text);
    if (utc.size() == 10) utc += "T00:00";
    utc += 'Z';
    if (std::optional<engine::Instant> at = engine::DateTime::Parse(utc)) return at;
    return engine::DateTime::Parse(text);
}

}  // namespace

std::string SyncDataMenu::FormatUpdatedAt(const std::string& updatedAt) {
    const std::optional<engine::Instant> at = ParseSaveTime(updatedAt);
    if (!at) return "-";
    const engine::DateTime::Fields f = engine::DateTime::ToLocalFields(*at);
    std::tm local{};
    local.tm_year = f.year - 1900;
    local.tm_mon = f.month - 1;
    local.tm_mday = f.day;
    local.tm_hour = f.hour;
    local.tm_min = f.minute;
    local.tm_sec = f.second;
    return GameUtil::FormatDateTime(local, GameUtil::DATETIME_STRING_FORMAT);
}

void SyncDataMenu::Fill(const UserModel* user, engine::UiText& gold, engine::UiText& stage,
                        engine::UiText& updatedAt) {
    gold.SetText(user ? GameUtil::FormatDouble(static_cast<double>(user->gold)) : "-");
    // Stages are 0-based in data and shown from 1.
    stage.SetText(user ? std::to_string(static_cast<long long>(user->unlocked_stage) + 1) : "-");
    updatedAt.SetText(user ? FormatUpdatedAt(user->updated_at) : "-");
}

void SyncDataMenu::OpenMenu() {
    Menu::OpenMenu();
    hasDecision = false;
    Fill(&playerPrefSO.userModel(), localGoldText, localUnlockedStageText, localUpdatedAtText);
    Fill(gameStateSO.tempServerUserModel.get(), serverGoldText, serverUnlockedStageText, serverUpdatedAtText);
}

void SyncDataMenu::OnUseLocalDataClick() {
    CloseMenu();
}

void SyncDataMenu::OnUseServerDataClick() {
    if (gameStateSO.tempServerUserModel) {
        playerPrefSO.InitUserWithServerData(*gameStateSO.tempServerUserModel);
        gameStateSO.SelectProfileStage(playerPrefSO.userModel());
        refreshPlayerInfoEvent.Raise();
    } else {
        // Nothing to adopt: keeping the device's copy is the only choice that loses nothing.
        engine::Log::Error("SyncDataMenu has no server profile to adopt; the device's data is kept");
    }
    CloseMenu();
}

void SyncDataMenu::CloseMenu() {
    Menu::CloseMenu();
    networkSaveMeEvent.Raise(false);
}

void SyncDataMenu::OnNetworkSaveMeSuccess() {
    hasDecision = true;
    CloseMenu();
}

}  // namespace game
