// A profile database of arbitrary content, read through the preference store and the profile's reader as a
// start does: it is either refused with a message naming it, or moved aside with the game starting empty, or
// read into a profile that is written back whole. An input whose first byte is odd is a set of changes to a
// real profile database made at start (offset, byte pairs), so damaged databases are reached without a
// binary seed; an even one is the file itself.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/PreferenceStore.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/QuietLog.h"
#include "game/framework/EquipCollection.h"
#include "game/profile/PlayerPrefSO.h"
#include "game/profile/records/RecordJson.h"

namespace {

std::filesystem::path folder;
std::string realDatabase;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLog();
    folder = std::filesystem::temp_directory_path() / ("chompchain-fuzz-profile-" + std::to_string(getpid()));
    std::atexit(RemoveFolder);
    // A profile as the game writes it: gold, stages, items, a token.
    std::filesystem::create_directories(folder);
    {
        auto opened = engine::PreferenceStore::Open(folder.string());
        FUZZ_CHECK(opened.ok());
        (*opened)->SetString("user",
                             R"({"id":9,"name":"Kim","gold":77,"unlocked_stage":3,)"
                             R"("unlocked_extreme_stage":1,"save_id":"s-1","updated_at":"",)"
                             R"("user_identities":[],"user_equips":[{"equip_id":201,"is_equipped":true}]})");
        (*opened)->SetString("token", "tok");
        (*opened)->SetInt("sfx_volume", 1);
        FUZZ_CHECK((*opened)->Flush());
    }
    std::ifstream in(folder / engine::PreferenceStore::DATABASE_FILE, std::ios::binary);
    realDatabase.assign(std::istreambuf_iterator<char>(in), {});
    FUZZ_CHECK(!realDatabase.empty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string file;
    if (data[0] & 1) {
        file = realDatabase;
        for (std::size_t i = 1; i + 2 < size; i += 3) {
            const std::size_t offset = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) % file.size();
            file[offset] = static_cast<char>(file[offset] ^ data[i + 2]);
        }
    } else {
        file.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    RemoveFolder();
    std::filesystem::create_directories(folder);
    const std::string db = (folder / engine::PreferenceStore::DATABASE_FILE).string();
    std::ofstream(db, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));

    auto opened = engine::PreferenceStore::Open(folder.string());
    if (!opened.ok()) {
        FUZZ_CHECK(opened.error().message.find(folder.string()) != std::string::npos);
        return 0;
    }
    static game::EquipCollection equips;
    game::PlayerPrefSO prefs(**opened, equips);
    prefs.ResetState();
    // Nothing the catalogue lacks is worn.
    for (const auto slot : {game::EquipType::Eyewear, game::EquipType::Headwear, game::EquipType::Neckwear})
        FUZZ_CHECK(prefs.GetEquipAtSlot(slot) == -1);
    // What was read is written back whole and reads back the same.
    prefs.SaveUserInPlayerPref();
    const auto stored = game::ParseRecord<game::UserModel>((*opened)->GetString("user"));
    FUZZ_CHECK(stored && *stored == prefs.userModel());
    return 0;
}
