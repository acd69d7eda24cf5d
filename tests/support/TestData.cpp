/*
 * Gives tests their data folder, scratch folders and a fixed time zone, the last two undone by
 * destructors.
 */
#include "tests/support/TestData.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace testsupport {

std::string DataDir() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("CHOMPCHAIN_DATA_DIR"); dir && *dir) return dir;
    return std::string(CHOMPCHAIN_SOURCE_DIR) + "/data";
}

TempDataDir::TempDataDir() {
    static int made = 0;
    // The process id separates parallel test processes, the counter several folders within one
    // process.
    dir_ = std::filesystem::temp_directory_path() /
           ("chompchain-data-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    // An earlier process with the same id may have left its folder behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

TempDataDir::~TempDataDir() {
    std::filesystem::remove_all(dir_);
}

void TempDataDir::Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = dir_ / name;
    // `name` may contain subfolders, as in "maps/a.json".
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

ZoneGuard::ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
        // Copied, because setenv may invalidate the pointer getenv returned.
        previous_ = old;
        hadPrevious_ = true;
    }
    setenv("TZ", zone, 1);
    tzset();
}

ZoneGuard::~ZoneGuard() {
    if (hadPrevious_)
        setenv("TZ", previous_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace testsupport
