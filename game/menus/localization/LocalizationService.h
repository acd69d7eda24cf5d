#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Result.h"

namespace engine {
class PreferenceStore;
class Resources;
}  // namespace engine

namespace Localization {

/// The current language and its table of texts, loaded from "Localization/<code>" (the file
/// localization/<code>.csv under the data folder). One instance serves the whole run; Instance() finds it.
class LocalizationService {
  public:
    static constexpr const char* DefaultLocalizationName = "EN";
    /// Preference key of the code last set through the service (separate from the game's "language").
    static constexpr const char* LOCALIZATION_KEY = "localization";
    static inline std::string LocalizationPath = "Localization/";
    /// Every language the game ships a table for.
    static constexpr std::array<const char*, 3> LANGUAGES{"EN", "ZH_TW", "ZH_CN"};

    /// Starts on the code stored under "localization", else on the English name of `systemLanguageName`,
    /// which names no table, so English applies.
    LocalizationService(engine::PreferenceStore& store, const engine::Resources& resources,
                        const std::string& systemLanguageName = "English");
    ~LocalizationService();
    LocalizationService(const LocalizationService&) = delete;
    LocalizationService& operator=(const LocalizationService&) = delete;

    /// The live service, or nullptr when there is none.
    static LocalizationService* Instance() { return instance_; }

    /// "Localization/" followed by the current code.
    std::string LocalizationFilePath() const { return LocalizationPath + localization_; }

    const std::string& Localization() const { return localization_; }
    /// Switches to `code`'s table (English when it has none), stores the code and runs the callbacks.
    void SetLocalization(const std::string& code);

    /// The text of `key`; "[EMPTY]" for an empty key, "[ERROR KEY <key>]" for an unknown one.
    std::string GetTextByKey(const std::string& key) const;

    /// Run after every switch of language. `owner` lets a label leave the list when it goes away.
    struct ChangeListener {
        const void* owner = nullptr;
        std::function<void()> callback;
    };
    std::vector<ChangeListener> OnChangeLocalization;
    /// Removes every callback that `owner` added.
    void RemoveChangeListeners(const void* owner);

    /// Parses a table text into `library` (first text of a key wins; duplicates are logged, once per table).
    static void ParseTable(const std::string& csvText, std::map<std::string, std::string>& library);
    /// The header row every shipped table starts with.
    static constexpr const char* TABLE_HEADER = "Key,Text";
    /// Whether `code`'s table is a table of texts as shipped: UTF-8 without NUL bytes, line feed (or
    /// carriage return and line feed) line ends, the header row, every quote closed on its line, and at
    /// least one text. The message names the file.
    static engine::Status CheckTable(const engine::Resources& resources, const std::string& code);
    /// CheckTable for every language the settings offer, and every key with a text in one table has a text
    /// in each of the others, so a table cut short is found at the start rather than as "[ERROR KEY …]"
    /// labels.
    static engine::Status CheckTables(const engine::Resources& resources);

  private:
    bool LoadTable(const std::string& code);

    engine::PreferenceStore& store_;
    const engine::Resources& resources_;
    std::string localization_ = DefaultLocalizationName;
    std::map<std::string, std::string> localizationLibrary;
    static inline LocalizationService* instance_ = nullptr;
};

}  // namespace Localization
