/*
 * Checks what an opened SQLite database leaves on the disk: the permission bits of its files, the
 * refusal of symbolic links, and how far a commit is synced. Each test opens a database in its own
 * temporary directory and then looks at the file system or asks the open connection. Both skip
 * when the suite runs on Postgres.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "server/ServerDatabase.h"
#include "tests/support/TestData.h"
#include "tests/support/ThrowawayPostgres.h"

namespace fs = std::filesystem;

namespace {

// A failed stat gives 0xffff, which no mode masked with 0777 can equal, so a missing file fails
// the comparison with 0600.
unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0xffff;
}

}  // namespace

// The backend's database holds every player's tokens: its files end up private even when they were created
// wider, and a symbolic link in their place is refused without touching what it points to.
TEST(ServerDatabaseFiles, ArePrivateAndNeverFollowASymbolicLink) {
    if (testsupport::TestsUsePostgres()) GTEST_SKIP() << "the SQLite file's own safety";
    testsupport::TempDataDir dir;
    const fs::path db = dir.path() / "dev.db";
    {
        auto first = server::ServerDatabase::For(db.string());
        std::string error;
        const engine::Status opened = first->Open(db.string());
        ASSERT_TRUE(opened) << opened.error().message;
    }
    // Widened to 0644 while no handle is open, so the second open has something to narrow.
    fs::permissions(
        db, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(db.string() + "-wal").close();
    fs::permissions(db.string() + "-wal", fs::perms::all);
    {
        auto again = server::ServerDatabase::For(db.string());
        std::string error;
        const engine::Status opened = again->Open(db.string());
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_EQ(ModeOf(db), 0600u);
        EXPECT_EQ(ModeOf(db.string() + "-wal"), 0600u);
    }

    const fs::path outside = dir.path() / "outside";
    // SQLite keeps its write-ahead log and shared memory beside the database under these suffixes.
    // One name is linked per round, so a refusal can be put down to that link.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        const fs::path linked = dir.path() / (std::string("linked.db") + suffix);
        fs::create_symlink(outside, linked);
        auto database = server::ServerDatabase::For("linked.db");
        const engine::Status opened = database->Open((dir.path() / "linked.db").string());
        EXPECT_FALSE(opened);
        const std::string& error = opened.error().message;
        EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
        // The link dangles, so an open that followed it would create the target.
        EXPECT_FALSE(fs::exists(outside)) << "a file was made where the link points";
        fs::remove(linked);
        fs::remove(dir.path() / "linked.db");
    }
}

// An acknowledged write is on the disk before the answer goes out: a power cut cannot take it back.
TEST(ServerDatabaseFiles, EveryCommitIsSyncedToTheDisk) {
    if (testsupport::TestsUsePostgres()) GTEST_SKIP() << "the SQLite file's own setting";
    testsupport::TempDataDir dir;
    auto database = server::ServerDatabase::For("dev.db");
    std::string error;
    const engine::Status opened = database->Open((dir.path() / "dev.db").string());
    ASSERT_TRUE(opened) << opened.error().message;
    auto mode = database->Prepare("PRAGMA synchronous");
    ASSERT_TRUE(mode.Step());
    // SQLite answers with a number, where 2 is FULL. The setting belongs to the connection, so it
    // is asked on the same handle.
    EXPECT_EQ(mode.Int64(0), 2) << "synchronous=FULL";
}
