#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/CacheFile.h"
#include "tests/support/TestData.h"

namespace {

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

}  // namespace

// What the cache keeps (built sounds, drawn emoji) is the player's own: the folders it makes and its files
// are private whatever the umask, and a file is read back whole.
TEST(CacheFile, FoldersItMakesAre0700AndItsFiles0600WhateverTheUmask) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        testsupport::TempDataDir dir;
        const std::filesystem::path file = dir.path() / "chompchain" / "sounds" / "eat.wav";
        const mode_t previous = ::umask(mask);
        const bool written = engine::WriteCacheFile(file, "RIFF....");
        ::umask(previous);
        ASSERT_TRUE(written);
        EXPECT_EQ(ModeOf(dir.path() / "chompchain"), 0700u);
        EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
        EXPECT_EQ(ModeOf(file), 0600u);
        EXPECT_EQ(engine::ReadCacheFile(file, 1024), std::string("RIFF...."));
        // Written again, it is replaced whole and stays private.
        ASSERT_TRUE(engine::WriteCacheFile(file, "RIFF"));
        EXPECT_EQ(engine::ReadCacheFile(file, 1024), std::string("RIFF"));
        EXPECT_EQ(ModeOf(file), 0600u);
    }
}
