#include "game/profile/PlayerPrefSO.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "game/framework/EquipCollection.h"
#include "game/framework/GameUtil.h"
#include "game/menus/localization/LocalizationService.h"
#include "game/profile/DailyGift.h"
#include "game/profile/records/RecordJson.h"

namespace game {

PlayerPrefSO::PlayerPrefSO(engine::PreferenceStore& store, const EquipCollection& equipCollection)
    : store_(store), equipCollection(&equipCollection) {
    // A save whose fate is known only later (in a page, once the browser's storage has its copy).
    store_.onSaveSettled = [this](bool kept) {
        if (kept)
            saveFailureReported_ = false;
        else
            ReportSaveFailure();
    };
}

PlayerPrefSO::~PlayerPrefSO() {
    store_.onSaveSettled = nullptr;
}

// Loading -------------------------------------------------------------------------------------------------

void PlayerPrefSO::ResetState() {
    isRefreshedToken = false;
    accessToken = store_.GetString(ACCESS_TOKEN_KEY);
    accessTokenExpire = store_.GetString(ACCESS_TOKEN_EXPIRE_KEY);
    sfxVolume = store_.GetFloat(SFX_VOLUME_KEY, 1.0f);
    bgmVolume = store_.GetFloat(BGM_VOLUME_KEY, 1.0f);
    vibration = ReadFlag(VIBRATION_KEY, true);
    canAskToReview = ReadFlag(CAN_ASK_TO_REVIEW_KEY, true);

    std::string userText = store_.GetString(USER_KEY, "{}");
    if (auto parsed = ParseRecord<UserModel>(userText)) {
        userModel_ = std::move(*parsed);
        unreadableUserText_.clear();
        KeepInRange(userModel_);
    } else {
        // The text may hold the player's gold in a form a later build reads; it stays on disk, and the first
        // save keeps a copy of it beside the new profile. Its content is the player's, not the log's.
        engine::Log::Warning(
            "The stored profile could not be read; the game starts from an empty profile and keeps the "
            "stored text until the next save.");
        userModel_ = UserModel{};
        unreadableUserText_ = std::move(userText);
    }

    hasLocalUnsavedChanges = ReadFlag(HAS_LOCAL_UNSAVED_CHANGES_KEY, true);
    hasShownExtremeModeAvailable = ReadFlag(HAS_SHOWN_EXTREME_MODE_AVAILABLE, false);
    InitEquips();
    InitLanguage();
}

void PlayerPrefSO::InitLanguage() {
    Localization::LocalizationService* service = Localization::LocalizationService::Instance();
    if (service == nullptr) return;
    std::string language;
    if (store_.HasKey(LANGUAGE_KEY)) {
        language = store_.GetString(LANGUAGE_KEY);
    } else {
        // Not stored: only a choice made in the settings is the player's.
        switch (systemLanguage ? systemLanguage() : engine::SystemLanguage::Other) {
            case engine::SystemLanguage::ChineseSimplified:
                language = "ZH_CN";
                break;
            case engine::SystemLanguage::ChineseTraditional:
                language = "ZH_TW";
                break;
            default:
                language = "EN";
                break;
        }
    }
    currentLanguage = language;
    service->SetLocalization(language);
}

bool PlayerPrefSO::Commit() {
    const bool saved = store_.Flush();
    if (saved)
        saveFailureReported_ = false;
    else
        ReportSaveFailure();
    return saved;
}

void PlayerPrefSO::ReportSaveFailure() {
    // One notice per run of failures (a full disk, a read-only profile); the store retries on the next write.
    if (saveFailureReported_) return;
    saveFailureReported_ = true;
    if (onSaveFailed) onSaveFailed();
}

// Settings and flags ----------------------------------------------------------------------------------------

bool PlayerPrefSO::ReadFlag(const char* key, bool defaultValue) const {
    // Through the decimal text, so only exactly 1 is true: 2 or -1 from an older build read as false.
    return GameUtil::ToBool(std::to_string(store_.GetInt(key, defaultValue ? 1 : 0)));
}

void PlayerPrefSO::WriteFlag(const char* key, bool value) {
    store_.SetInt(key, value ? 1 : 0);
    Commit();
}

void PlayerPrefSO::SetSfxVolume(float value) {
    sfxVolume = value;
    store_.SetFloat(SFX_VOLUME_KEY, value);
    Commit();
}

void PlayerPrefSO::SetVibration(bool value) {
    vibration = value;
    WriteFlag(VIBRATION_KEY, value);
}

void PlayerPrefSO::SetBgmVolume(float value) {
    bgmVolume = value;
    store_.SetFloat(BGM_VOLUME_KEY, value);
    Commit();
}

void PlayerPrefSO::SetLanguage(const std::string& value) {
    currentLanguage = value;
    store_.SetString(LANGUAGE_KEY, value);
    Commit();
}

void PlayerPrefSO::SetCanAskToReview(bool value) {
    canAskToReview = value;
    WriteFlag(CAN_ASK_TO_REVIEW_KEY, value);
}

void PlayerPrefSO::SetHasShownExtremeModeAvailable(bool value) {
    hasShownExtremeModeAvailable = value;
    WriteFlag(HAS_SHOWN_EXTREME_MODE_AVAILABLE, value);
}

void PlayerPrefSO::SetHasLocalUnsavedChanges(bool value) {
    hasLocalUnsavedChanges = value;
    WriteFlag(HAS_LOCAL_UNSAVED_CHANGES_KEY, value);
}

// Token
// -------------------------------------------------------------------------------------------------------

bool PlayerPrefSO::IsAccessTokenValid() const {
    if (accessToken.empty() || accessTokenExpire.empty()) return false;
    const auto expiry = engine::DateTime::Parse(accessTokenExpire);
    if (!expiry) return false;
    // Instants, so an expiry written with another offset than the device's compares correctly.
    return now() < *expiry;
}

void PlayerPrefSO::SetAccessToken(const TokenModel* tokenModel) {
    if (tokenModel != nullptr) {
        accessToken = tokenModel->token;
        accessTokenExpire = tokenModel->expire;
        isRefreshedToken = true;
    } else {
        accessToken.clear();
        accessTokenExpire.clear();
        isRefreshedToken = false;
    }
    store_.SetString(ACCESS_TOKEN_KEY, accessToken);
    store_.SetString(ACCESS_TOKEN_EXPIRE_KEY, accessTokenExpire);
    Commit();
}

// Profile
// -----------------------------------------------------------------------------------------------------

void PlayerPrefSO::SetUserModel(UserModel value) {
    userModel_ = std::move(value);
    InitEquips();
}

void PlayerPrefSO::SaveUserInPlayerPref() {
    ++saveCount_;
    if (userModel_.save_id.empty()) userModel_.save_id = GameUtil::RandomString(16);
    userModel_.updated_at = engine::DateTime::FormatRoundTrip(now());
    // The unreadable text is about to be replaced: keep it, in the same transaction as the new profile.
    if (!unreadableUserText_.empty()) store_.SetString(UNREADABLE_USER_KEY, unreadableUserText_);
    store_.SetString(USER_KEY, ToJson(userModel_));
    if (Commit()) unreadableUserText_.clear();
    SetHasLocalUnsavedChanges(true);
}

const StageBestModel* PlayerPrefSO::StageBest(std::int32_t mode, std::int32_t stage) const {
    for (const StageBestModel& best : userModel_.stage_bests)
        if (best.mode == mode && best.stage == stage) return &best;
    return nullptr;
}

bool PlayerPrefSO::RecordStageBest(std::int32_t mode, std::int32_t stage, std::int64_t score) {
    return KeepBest(userModel_.stage_bests, {mode, stage, std::max<std::int64_t>(score, 0)});
}

bool PlayerPrefSO::IsDailyGiftDue(const std::string& today) const {
    return DailyGift::IsDue(userModel_.gift_day, today);
}

std::int64_t PlayerPrefSO::TakeDailyGift(const std::string& today, const DailyGift& gift) {
    if (!IsDailyGiftDue(today)) return 0;
    userModel_.gift_streak = gift.StreakOn(userModel_.gift_day, userModel_.gift_streak, today);
    userModel_.gift_day = today;
    return EarnGold(gift.GoldFor(userModel_.gift_streak));
}

std::int64_t PlayerPrefSO::EarnGold(std::int64_t amount) {
    if (amount <= 0) return 0;
    const std::int64_t room =
        UserModel::MAX_GOLD - std::clamp<std::int64_t>(userModel_.gold, 0, UserModel::MAX_GOLD);
    if (amount > room) {
        engine::Log::Warning("The gold is at its highest; " + std::to_string(amount - room) +
                             " earned gold could not be added.");
        amount = room;
    }
    userModel_.gold += amount;
    return amount;
}

void PlayerPrefSO::KeepInRange(UserModel& user) {
    // A profile stored by a build that let gold wrap would be refused by the server on every upload.
    const auto clamp = [](auto& value, auto high, const char* name) {
        using T = std::remove_reference_t<decltype(value)>;
        if (value >= 0 && value <= high) return;
        engine::Log::Warning(std::string("The stored profile's ") + name + " was out of range (" +
                             std::to_string(value) + "); it is kept at the nearest value the game allows.");
        value = std::clamp<T>(value, 0, high);
    };
    clamp(user.gold, UserModel::MAX_GOLD, "gold");
    clamp(user.unlocked_stage, UserModel::MAX_STAGE, "unlocked_stage");
    clamp(user.unlocked_extreme_stage, UserModel::MAX_STAGE, "unlocked_extreme_stage");
    KeepValidBests(user);
    if (user.gift_streak < 0) user.gift_streak = 0;
}

void PlayerPrefSO::KeepValidBests(UserModel& user) {
    std::vector<StageBestModel> kept;
    std::size_t dropped = 0;
    for (const StageBestModel& best : user.stage_bests) {
        if (best.mode < 0 || best.mode > 1 || best.stage < 0 || best.stage > UserModel::MAX_STAGE ||
            best.score < 0) {
            ++dropped;
            continue;
        }
        KeepBest(kept, best);
    }
    if (dropped > 0)
        engine::Log::Warning(std::to_string(dropped) +
                             " best score(s) of no stage the game has were dropped.");
    user.stage_bests = std::move(kept);
}

void PlayerPrefSO::InitUserWithServerData(const UserModel& serverUserModel) {
    const std::string localSaveId = userModel_.save_id;
    const std::string& keptSaveId =
        !serverUserModel.save_id.empty() && localSaveId.empty() ? serverUserModel.save_id : localSaveId;
    UserModel adopted = serverUserModel;
    adopted.save_id = keptSaveId;
    // Best scores only ever grow, and a server that does not know them answers none: whichever copy is
    // kept, each stage keeps the better of the two.
    KeepValidBests(adopted);
    for (const StageBestModel& best : userModel_.stage_bests)
        KeepBest(adopted.stage_bests, best);
    // The later daily gift stands, so a gift taken on one copy is not taken again from the other.
    if (DailyGift::IsDue(adopted.gift_day, userModel_.gift_day)) {
        adopted.gift_day = userModel_.gift_day;
        adopted.gift_streak = userModel_.gift_streak;
    }
    const auto unknown = std::erase_if(adopted.user_equips, [this](const UserEquipModel& record) {
        return CatalogueEntry(record.equip_id) == nullptr;
    });
    if (unknown > 0)
        engine::Log::Warning("The server's profile names " + std::to_string(unknown) +
                             " item(s) the catalogue does not have; they were dropped.");
    userModel_ = std::move(adopted);
    InitEquips();
    // The save sets HasLocalUnsavedChanges, which also covers a save id that differs from the local one.
    SaveUserInPlayerPref();
}

// Equipment
// ---------------------------------------------------------------------------------------------------

const EquipModel* PlayerPrefSO::CatalogueEntry(std::int64_t equipID) const {
    return equipCollection->Get(equipID);
}

void PlayerPrefSO::InitEquips() {
    userEquips = {};
    equipSlotEquips = {};
    std::vector<UserEquipModel>& equips = userModel_.user_equips;
    if (equips.empty()) return;

    int merged = 0;
    int takenOff = 0;
    int unknown = 0;
    std::vector<UserEquipModel> kept;
    kept.reserve(equips.size());
    for (const UserEquipModel& record : equips) {
        if (CatalogueEntry(record.equip_id) == nullptr) {
            // From a newer catalogue, perhaps: the server's copy must get it back as it was.
            ++unknown;
            kept.push_back(record);
            continue;
        }
        const auto [it, fresh] = userEquips.try_emplace(record.equip_id, kept.size());
        if (!fresh) {
            ++merged;
            kept[it->second].is_equipped = kept[it->second].is_equipped || record.is_equipped;
            continue;
        }
        kept.push_back(record);
    }
    for (UserEquipModel& record : kept) {
        if (!record.is_equipped) continue;
        const EquipModel* entry = CatalogueEntry(record.equip_id);
        if (entry == nullptr) continue;
        if (!equipSlotEquips.try_emplace(entry->equipType, record.equip_id).second) {
            record.is_equipped = false;
            ++takenOff;
        }
    }
    equips = std::move(kept);

    if (merged + takenOff + unknown > 0) {
        engine::Log::Warning("The profile's equipment was repaired: " + std::to_string(merged) +
                             " repeated item(s) merged, " + std::to_string(takenOff) +
                             " item(s) taken off a slot already worn, " + std::to_string(unknown) +
                             " item(s) unknown to the catalogue kept but not shown.");
    }
}

bool PlayerPrefSO::HasEquip(std::int64_t equipID) const {
    return userEquips.find(equipID) != userEquips.end();
}

bool PlayerPrefSO::IsEquippedEquip(std::int64_t equipID) const {
    const auto it = userEquips.find(equipID);
    return it != userEquips.end() && userModel_.user_equips[it->second].is_equipped;
}

void PlayerPrefSO::AddEquip(std::int64_t equipID) {
    if (HasEquip(equipID)) return;
    if (CatalogueEntry(equipID) == nullptr) {
        engine::Log::Error("Unknown equip: " + std::to_string(equipID));
        return;
    }
    // Appending keeps the owned items in their stored order with the new one last, and leaves the entries
    // the catalogue does not know where they were.
    userModel_.user_equips.push_back(UserEquipModel{equipID, false});
    userEquips.emplace(equipID, userModel_.user_equips.size() - 1);
}

std::int64_t PlayerPrefSO::GetEquipAtSlot(EquipType equipType) const {
    const auto it = equipSlotEquips.find(equipType);
    return it == equipSlotEquips.end() ? -1 : it->second;
}

void PlayerPrefSO::Equip(std::int64_t equipID, bool isEquip) {
    const auto owned = userEquips.find(equipID);
    const EquipModel* entry = owned == userEquips.end() ? nullptr : CatalogueEntry(equipID);
    if (entry == nullptr) {
        engine::Log::Error("No equip: " + std::to_string(equipID));
        return;
    }
    const EquipType slot = entry->equipType;
    const auto worn = equipSlotEquips.find(slot);
    if (isEquip) {
        if (worn != equipSlotEquips.end() && worn->second != equipID)
            userModel_.user_equips[userEquips.at(worn->second)].is_equipped = false;
        equipSlotEquips[slot] = equipID;
    } else if (worn != equipSlotEquips.end() && worn->second == equipID) {
        // Taking off an item that is not worn must not empty the slot of the one that is.
        equipSlotEquips.erase(worn);
    }
    userModel_.user_equips[owned->second].is_equipped = isEquip;
}

void PlayerPrefSO::ToggleWear(std::int64_t equipID) {
    if (!HasEquip(equipID)) {
        engine::Log::Error("No equip: " + std::to_string(equipID));
        return;
    }
    if (IsEquippedEquip(equipID)) {
        Equip(equipID, false);
        return;
    }
    const std::int64_t current = GetEquipAtSlot(CatalogueEntry(equipID)->equipType);
    if (current > 0) Equip(current, false);
    Equip(equipID, true);
}

}  // namespace game
