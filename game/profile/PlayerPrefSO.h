#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/DateTime.h"
#include "engine/SystemInfo.h"
#include "game/profile/EquipType.h"
#include "game/profile/records/UserModel.h"

namespace engine {
class PreferenceStore;
}

namespace game {

class DailyGift;
class EquipCollection;
struct EquipModel;
struct TokenModel;

/// Everything the game keeps about the player between runs: the backend token, the profile, the volumes, the
/// language and three flags, plus the index of owned and worn equipment. Every change is written to the
/// preference store and flushed at once (one committed transaction per property write). Makes no network
/// request. Main thread only.
class PlayerPrefSO {
  public:
    /// Both references are edit-time and must outlive the asset. The catalogue must be initialised before
    /// ResetState or InitUserWithServerData, which index the owned items by it.
    PlayerPrefSO(engine::PreferenceStore& store, const EquipCollection& equipCollection);
    ~PlayerPrefSO();
    PlayerPrefSO(const PlayerPrefSO&) = delete;
    PlayerPrefSO& operator=(const PlayerPrefSO&) = delete;

    /// The device's current instant; tests replace it to stand exactly on a token's expiry.
    std::function<engine::Instant()> now = &engine::DateTime::Now;
    /// Called once when the profile could not be written, or (in a page) when the browser's storage refused
    /// its copy (the values stay in memory and are written with the next change that succeeds); the game
    /// tells the player. Once per run of failures.
    std::function<void()> onSaveFailed;
    /// The device's language, consulted when no language has been chosen in the settings.
    std::function<engine::SystemLanguage()> systemLanguage = &engine::SystemInfo::Language;

    /// Edit-time debug setting; nothing reads it.
    bool isDebugClearPlayerPref = false;
    /// True once a token record arrived in this run; never stored.
    bool isRefreshedToken = false;

    // Loading -------------------------------------------------------------------------------------------

    /// Loads every value from the store, rebuilds the equipment index and applies the language. Called once
    /// by the start routine. A stored profile that is not a valid profile record reads as an empty one; its
    /// text stays under "user" until the next save, which moves it to "user_unreadable".
    void ResetState();
    /// The stored "language" if any, else Simplified/Traditional Chinese or English from the system
    /// language (not stored); handed to the localization service. Does nothing without a service.
    void InitLanguage();

    // Settings and flags: reading returns the field, writing stores and flushes -------------------------

    float SfxVolume() const { return sfxVolume; }
    void SetSfxVolume(float value);
    float BgmVolume() const { return bgmVolume; }
    void SetBgmVolume(float value);
    /// Short vibrations on eating, getting sick and completing a level; on unless switched off.
    bool Vibration() const { return vibration; }
    void SetVibration(bool value);
    /// Empty until InitLanguage has found a localization service.
    const std::string& Language() const { return currentLanguage; }
    /// Stores the code only; the caller switches the localization service.
    void SetLanguage(const std::string& value);
    bool CanAskToReview() const { return canAskToReview; }
    void SetCanAskToReview(bool value);
    bool HasShownExtremeModeAvailable() const { return hasShownExtremeModeAvailable; }
    void SetHasShownExtremeModeAvailable(bool value);
    bool HasLocalUnsavedChanges() const { return hasLocalUnsavedChanges; }
    void SetHasLocalUnsavedChanges(bool value);

    // Token ---------------------------------------------------------------------------------------------

    /// The bearer token; never log it.
    const std::string& AccessToken() const { return accessToken; }
    /// True when a token is held and now is strictly before its expiry; an unreadable expiry is invalid.
    bool IsAccessTokenValid() const;
    /// Stores a received token (and marks the run as refreshed), or clears both token values for nullptr.
    void SetAccessToken(const TokenModel* tokenModel);

    // Profile -------------------------------------------------------------------------------------------

    /// The profile in memory. Change gold and stages through the mutable form; owned and worn equipment only
    /// through AddEquip and Equip, which keep the index in step.
    const UserModel& userModel() const { return userModel_; }
    UserModel& userModel() { return userModel_; }
    /// The best score kept for a completed stage of a mode (0 Normal, 1 Extreme), or nullptr when it was
    /// never completed.
    const StageBestModel* StageBest(std::int32_t mode, std::int32_t stage) const;
    /// Keeps `score` as the stage's best when it beats the one kept (or none is); returns whether it did.
    /// Nothing is stored.
    bool RecordStageBest(std::int32_t mode, std::int32_t stage, std::int64_t score);
    /// Whether the daily gift is due on `today` ("yyyy-MM-dd"): a day later than the last one taken.
    bool IsDailyGiftDue(const std::string& today) const;
    /// Takes the daily gift of `today` when it is due: the days in a row and the gold by `gift`; returns the
    /// gold added (0 when not due). Nothing is stored.
    std::int64_t TakeDailyGift(const std::string& today, const DailyGift& gift);
    /// Adds earned gold, saturating at UserModel::MAX_GOLD with a warning rather than wrapping (a negative
    /// amount adds nothing). Nothing is stored; returns the gold added.
    std::int64_t EarnGold(std::int64_t amount);
    /// Replaces the in-memory profile (nothing is stored) and re-indexes its equipment.
    void SetUserModel(UserModel value);

    /// Gives the profile a save id when it has none, stamps updated_at with the local time, stores it under
    /// "user", then sets HasLocalUnsavedChanges: two flushes, so two committed transactions.
    void SaveUserInPlayerPref();
    /// Counts the saves of the profile in this run, so an upload's answer can tell whether the profile
    /// changed after the upload was sent.
    std::uint64_t SaveCount() const { return saveCount_; }
    /// Adopts the server's profile: every field but the save id, which stays the local one unless only the
    /// server has one. Items that are not in the catalogue are dropped with a warning. Re-indexes and saves.
    void InitUserWithServerData(const UserModel& serverUserModel);

    // Equipment -----------------------------------------------------------------------------------------

    /// Rebuilds the index from userModel().user_equips, repairing a profile that lists an item twice (one
    /// record, worn if any copy was) or wears two items of one slot (the first listed stays worn). Items the
    /// catalogue does not know stay in the array untouched, so they travel back to the server, but are not
    /// owned here. One warning per repaired profile; nothing is stored.
    void InitEquips();
    /// The item is owned (and known to the catalogue).
    bool HasEquip(std::int64_t equipID) const;
    bool IsEquippedEquip(std::int64_t equipID) const;
    /// Adds a newly won item, not worn, at the end of user_equips. An owned item is left alone; an item the
    /// catalogue does not know is refused with an error.
    void AddEquip(std::int64_t equipID);
    std::int32_t UserEquipCount() const { return static_cast<std::int32_t>(userEquips.size()); }
    /// The item worn in the slot, or -1 when it is empty.
    std::int64_t GetEquipAtSlot(EquipType equipType) const;
    /// Wears or takes off one owned item; logs "No equip: <id>" for an item not owned. Wearing into an
    /// occupied slot takes the other item off, so a slot never holds two.
    void Equip(std::int64_t equipID, bool isEquip);
    /// The tap on an owned item: takes it off if worn, else wears it in place of its slot's item. Saves
    /// nothing and raises nothing: the caller refreshes the pictures, saves the profile and uploads it.
    void ToggleWear(std::int64_t equipID);

  private:
    bool ReadFlag(const char* key, bool defaultValue) const;
    static void KeepInRange(UserModel& user);
    /// Drops best scores of no mode or stage the game has, and merges repeated ones.
    static void KeepValidBests(UserModel& user);
    void WriteFlag(const char* key, bool value);
    /// Flushes the store and reports the first failure of a run of failures through onSaveFailed.
    bool Commit();
    void ReportSaveFailure();
    bool saveFailureReported_ = false;
    const EquipModel* CatalogueEntry(std::int64_t equipID) const;

    static constexpr const char* ACCESS_TOKEN_KEY = "token";
    static constexpr const char* ACCESS_TOKEN_EXPIRE_KEY = "token_expire";
    static constexpr const char* USER_KEY = "user";
    static constexpr const char* HAS_LOCAL_UNSAVED_CHANGES_KEY = "has_local_unsaved_change";
    static constexpr const char* LANGUAGE_KEY = "language";
    static constexpr const char* SFX_VOLUME_KEY = "sfx_volume";
    static constexpr const char* BGM_VOLUME_KEY = "bgm_volume";
    static constexpr const char* VIBRATION_KEY = "vibration";
    static constexpr const char* CAN_ASK_TO_REVIEW_KEY = "can_ask_to_review";
    static constexpr const char* HAS_SHOWN_EXTREME_MODE_AVAILABLE = "has_shown_extreme_mode_available";
    /// Where the first save after an unreadable "user" text puts that text, rather than losing it.
    static constexpr const char* UNREADABLE_USER_KEY = "user_unreadable";

    engine::PreferenceStore& store_;

    std::string currentLanguage;
    std::uint64_t saveCount_ = 0;
    std::string accessToken;
    std::string accessTokenExpire;
    bool hasLocalUnsavedChanges = true;
    float sfxVolume = 1.0f;
    float bgmVolume = 1.0f;
    bool vibration = true;
    bool canAskToReview = true;
    bool hasShownExtremeModeAvailable = false;
    UserModel userModel_;
    /// The stored "user" text ResetState could not read, until a save has kept it under UNREADABLE_USER_KEY.
    std::string unreadableUserText_;

    const EquipCollection* equipCollection;
    /// Owned item → its position in userModel_.user_equips. Positions, not pointers: appending may move the
    /// records.
    std::unordered_map<std::int64_t, std::size_t> userEquips;
    /// Slot → the item worn there; a slot without entry is empty.
    std::map<EquipType, std::int64_t> equipSlotEquips;
};

}  // namespace game
