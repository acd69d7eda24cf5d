#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/ServerApp.h"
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

namespace {

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry under `root`, links not followed, as "name" (or "name/" for a folder), sorted.
std::vector<std::string> Listing(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(entry.path(), root).string() +
                        (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

engine::Status StartWith(const std::string& db, const std::string& outbox) {
    server::ServerConfig config;
    config.port = 0;
    config.dbPath = db;
    config.outboxPath = outbox;
    config.logSink = [](std::string_view) {};
    server::ServerApp app(config);
    return app.Start();
}

}  // namespace

// What the server is given as its database or outbox is checked before anything changes it: another file, a
// folder or a link is refused with one message and left exactly as it was, with no file made beside it. Run
// as root (as CI does), this is the case of a file the server could otherwise change at will.
TEST(ServerDatabaseFiles, AFileThatIsNotTheServersIsRefusedUntouchedAndARefusedStartLeavesNothing) {
    if (testsupport::TestsUsePostgres()) GTEST_SKIP() << "the SQLite file's own safety";
    testsupport::TempDataDir dir;
    const fs::path passwd = dir.path() / "passwd";
    const std::string accounts =
        "root:x:0:0:root:/root:/bin/bash\nplayer:x:1000:1000::/home/player:/bin/sh\n";
    std::ofstream(passwd) << accounts;
    fs::permissions(passwd, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink(passwd, dir.path() / "link");
    const auto before = Listing(dir.path());
    const std::string fresh = (dir.path() / "fresh.db").string();
    const std::string outbox = (dir.path() / "outbox.txt").string();
    struct Case {
        const char* what;
        std::string db;
        std::string outbox;
        const char* says;
    } cases[] = {
        {"a text file as the database", passwd.string(), outbox, "not an SQLite database"},
        {"a folder as the database", (dir.path() / "folder").string(), outbox, "not a regular file"},
        {"a link as the database", (dir.path() / "link").string(), outbox, "symbolic link"},
        {"a database in a missing folder", (dir.path() / "missing/dev.db").string(), outbox, "its folder"},
        {"a text file as the outbox", fresh, passwd.string(), "not a PIN outbox"},
        {"a folder as the outbox", fresh, (dir.path() / "folder").string(), "not a regular file"},
        {"a link as the outbox", fresh, (dir.path() / "link").string(), "symbolic link"},
        {"an outbox in a missing folder", fresh, (dir.path() / "missing/outbox.txt").string(),
         "does not exist"},
    };
    for (const Case& c : cases) {
        const engine::Status started = StartWith(c.db, c.outbox);
        ASSERT_FALSE(started) << c.what;
        const std::string& message = started.error().message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
        EXPECT_EQ(Contents(passwd), accounts) << c.what;
        EXPECT_EQ(ModeOf(passwd), 0644u) << c.what;
        EXPECT_EQ(Listing(dir.path()), before) << c.what << ": a file was made or removed";
    }

    // Root can write any file: one that belongs to someone else is never taken as the outbox.
    if (::geteuid() == 0) {
        const fs::path theirs = dir.path() / "theirs.txt";
        std::ofstream(theirs) << "2027-01-02T06:00:00+00:00 15550100 123456\n";
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        const engine::Status started = StartWith(fresh, theirs.string());
        ASSERT_FALSE(started);
        EXPECT_NE(started.error().message.find("another user"), std::string::npos) << started.error().message;
        EXPECT_FALSE(fs::exists(fresh));
    }
}

// Linked folders on the way (as dotfile managers link ~/.local/share) are fine: only the files themselves are
// never opened through a link. A new database is made private whatever the umask.
TEST(ServerDatabaseFiles, LinkedFoldersOnTheWayAreFineAndAnOutboxOfEarlierRunsIsKept) {
    if (testsupport::TestsUsePostgres()) GTEST_SKIP() << "the SQLite file's own safety";
    testsupport::TempDataDir dir;
    fs::create_directory(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "linked");
    const std::string earlier = "2027-01-02T06:00:00+00:00 15550100 123456\n";
    std::ofstream(dir.path() / "real/outbox.txt") << earlier;
    const mode_t umask = ::umask(0);
    const engine::Status started =
        StartWith((dir.path() / "linked/dev.db").string(), (dir.path() / "linked/outbox.txt").string());
    ::umask(umask);
    ASSERT_TRUE(started) << started.error().message;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "real/dev.db"));
    EXPECT_EQ(ModeOf(dir.path() / "real/dev.db"), 0600u);
    EXPECT_EQ(Contents(dir.path() / "real/outbox.txt"), earlier);
}
