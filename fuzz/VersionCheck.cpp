// The start-up version check. The input is the server's required version, a line break, and this build's
// version.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/QuietLog.h"
#include "game/framework/FoodCollection.h"
#include "game/gameplay/GameStateSO.h"
#include "game/gameplay/LevelCollection.h"

namespace {

bool UpToDate(const std::string& required, const std::string& application) {
    static const game::FoodCollection foods;
    static game::LevelCollection levels;
    game::GameStateSO state(foods, levels);
    state.serverRequiredVersion = required;
    state.applicationVersion = application;
    return state.CheckVersionIsUpToDate();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string required(input.substr(0, split));
    const std::string application(split == std::string_view::npos ? input : input.substr(split + 1));

    // Any version is as new as itself, and of two versions one is at least as new as the other.
    FUZZ_CHECK(UpToDate(required, required));
    FUZZ_CHECK(UpToDate(application, application));
    FUZZ_CHECK(UpToDate(required, application) || UpToDate(application, required));
    return 0;
}
