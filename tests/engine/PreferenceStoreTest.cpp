/*
 * Exercises a SQLite-backed preference store against real files in temporary folders. The usual
 * path is to set values, flush, destroy the store and open the profile again, because a profile
 * admits one open store at a time and a fresh one can only know what reached the disk. Where the
 * store's own memory could mislead, a separate read-only SQLite connection looks at the file
 * instead. Failures are real ones: permissions, symbolic links, file size limits and killed
 * processes. Forked children report as text through a pipe, where an empty result means success.
 * The umask, size limit and signal handling belong to the whole process, so tests that change them
 * there also put them back.
 */
#include "engine/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LogCapture.h"

using engine::LogLevel;
using engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

// The refusal is compared in full: this text followed by the directory exactly as it was passed to
// Open.
const std::string ALREADY_RUNNING = "another Chomp Chain is already running with the profile in ";

// The process id and the counter keep folders apart between processes and within one. The profile
// folder is not created here, so Open has to make it unless a test does. Declare this before any
// store, so that reverse destruction closes the store before its files are removed.
struct TempDir {
    fs::path path;
    TempDir() {
        static std::atomic<int> counter{0};
        path = fs::temp_directory_path() /
               ("chompchain-prefs-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // An earlier process with the same id could have left a folder of this name behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        // Entries can't be removed from a folder its owner may not write to or search. The
        // error_code overloads keep the destructor from throwing.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    std::string profile() const { return (path / "profile").string(); }
    std::string db() const { return (path / "profile" / PreferenceStore::DATABASE_FILE).string(); }
};

// Uses EXPECT because gtest's ASSERT macros return without a value, which a function with a result
// can't do. Callers that need to stop on failure therefore follow it with ASSERT_TRUE.
std::unique_ptr<PreferenceStore> OpenOrFail(const std::string& dir) {
    auto result = PreferenceStore::Open(dir);
    EXPECT_TRUE(result.ok()) << result.error().message;
    return std::move(*result);
}

// Masking drops the file type bits, so a regular file of mode 0100600 yields 0600. The failure
// value 0xffff lies outside the masked range and can't match an expected mode.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0xffff;
    return st.st_mode & 0777;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content) {
    // The unnamed stream is destroyed at the end of the statement, so the content is flushed and
    // the file closed before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Searching backwards from position 0 can match only at the start of the name, which makes this a
// prefix test. Journal files moved along with a database match too, so a caller wanting the
// database itself has to filter them out.
std::vector<fs::path> BrokenFiles(const std::string& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("profile.db.broken-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

// What another program reading the file sees right now, independent of the store's memory.
std::optional<std::string> TextOnDisk(const std::string& db, const std::string& key) {
    sqlite3* raw = nullptr;
    std::optional<std::string> found;
    // SQLite can hand back a connection even when opening fails, so the close stands outside this
    // branch. A missing file, table or row all end as nullopt.
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, "SELECT value FROM preferences WHERE key = ?1", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                found = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
    return found;
}

// Runs `body` in a forked child and returns what it reports: empty means every check in it passed.
// As root the child runs as "nobody", because file permissions do not stop root.
// `afterHandingOver` runs as the test's own user once the folder belongs to the child's.
std::string InChild(const std::string& ownedDir, const std::function<std::string()>& body,
                    const std::function<void()>& afterHandingOver = {}) {
    const bool dropRoot = geteuid() == 0;
    if (dropRoot) {
        // lchown changes a symbolic link itself and not the file it points to, which may lie
        // outside the folder.
        for (const auto& entry : fs::recursive_directory_iterator(ownedDir))
            if (lchown(entry.path().c_str(), 65534, 65534) != 0) return "chown failed";
        if (lchown(ownedDir.c_str(), 65534, 65534) != 0) return "chown failed";
    }
    // Runs before the fork and after the change of owner, so files made here still belong to the
    // test's user and can be closed to the child.
    if (afterHandingOver) afterHandingOver();
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        // The group has to go first: once the user id is no longer root, the process may not
        // change its group.
        if (dropRoot && (setgid(65534) != 0 || setuid(65534) != 0)) report = "could not drop root";
        if (report.empty()) report = body();
        // A passing body is sent as "ok" so that the parent can tell it from a child that died
        // before writing anything.
        if (report.empty()) report = "ok";
        (void)!write(fds[1], report.data(), report.size());
        // Leaves without running exit handlers or flushing stdio buffers, both of which the child
        // inherited as copies from the test process.
        _exit(0);
    }
    // While the parent held its own copy of the write end, the read loop below would never see the
    // end of the pipe.
    close(fds[1]);
    std::string report;
    char buffer[512];
    // The pipe is drained before waiting for the child. A report larger than the pipe's buffer
    // would block the child in write, and waiting first would then hang both sides.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (report.empty()) return "child died, status " + std::to_string(status);
    return report == "ok" ? "" : report;
}

// Failures gtest records in a forked child stay in that child's memory, so checks there return a
// description instead. Use it in functions or lambdas that return std::string; the do-while makes
// it one statement, so it also works as the body of an unbraced if.
#define CHILD_CHECK(condition, what)                                                             \
    do {                                                                                         \
        if (!(condition)) return std::string(what) + " (line " + std::to_string(__LINE__) + ")"; \
    } while (false)

}  // namespace

// The defaults passed after reopening differ from the stored empty and zero values, so a lost key
// can't pass for a stored "" or 0.
TEST(PreferenceStoreTest, TypedValuesSurviveReopen) {
    TempDir temp;
    const std::string longText(4096, 'x');
    // The explicit length keeps all three bytes; built from the literal alone, the string would
    // end after "a".
    const std::string withNul("a\0b", 3);
    // Quotes in the key and its value would end a string literal if either were pasted into SQL
    // text, so both must come back unchanged and the other rows must survive.
    const std::string hostileKey = "x'); DROP TABLE preferences; --";
    {
        auto store = OpenOrFail(temp.profile());
        ASSERT_TRUE(store);
        store->SetString("empty", "");
        store->SetString("long", longText);
        store->SetString("nul", withNul);
        store->SetString("utf8", "\xE5\x90\x83 \xF0\x9F\x8D\x94");
        store->SetString(hostileKey, "'; DELETE FROM preferences; --");
        store->SetInt("max", std::numeric_limits<std::int64_t>::max());
        store->SetInt("min", std::numeric_limits<std::int64_t>::min());
        store->SetInt("zero", 0);
        store->SetFloat("tenth", 0.1f);
        store->SetFloat("negative", -1234.5f);
        store->SetFloat("infinite", std::numeric_limits<float>::infinity());
        // SQLite turns a NaN bound as a double into NULL, which makes it the float most easily
        // lost on the way through the database.
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("overwritten", 1.0f);
        store->SetFloat("overwritten", 0.0f);
        ASSERT_TRUE(store->Flush());
    }
    auto store = OpenOrFail(temp.profile());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "default"), "");
    EXPECT_EQ(store->GetString("long"), longText);
    EXPECT_EQ(store->GetString("nul"), withNul);
    EXPECT_EQ(store->GetString("utf8"), "\xE5\x90\x83 \xF0\x9F\x8D\x94");
    EXPECT_EQ(store->GetString(hostileKey), "'; DELETE FROM preferences; --");
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(store->GetInt("zero", 9), 0);
    // Exact comparison is right here: widening a float to a double and narrowing it again gives
    // back the same float.
    EXPECT_EQ(store->GetFloat("tenth"), 0.1f);
    EXPECT_EQ(store->GetFloat("negative"), -1234.5f);
    EXPECT_EQ(store->GetFloat("infinite"), std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
    EXPECT_EQ(store->GetFloat("overwritten", 5.0f), 0.0f);
}

TEST(PreferenceStoreTest, MissingKeysAndOtherTypesReadAsTheDefault) {
    TempDir temp;
    // The same checks run twice: first on the session that set the values, then on one that loaded
    // them, so the type has to be kept in the file as well. The store dies at the end of each
    // pass, which frees the profile for the next.
    for (int session = 0; session < 2; ++session) {
        auto store = OpenOrFail(temp.profile());
        ASSERT_TRUE(store);
        if (session == 0) {
            store->SetInt("flag", 1);
            store->SetString("number_text", "12");
            store->SetFloat("volume", 1.0f);
            ASSERT_TRUE(store->Flush());
        }
        SCOPED_TRACE(session == 0 ? "before reopening" : "after reopening");
        EXPECT_FALSE(store->HasKey("missing"));
        EXPECT_EQ(store->GetString("missing", "{}"), "{}");
        EXPECT_EQ(store->GetInt("missing", 1), 1);
        EXPECT_EQ(store->GetFloat("missing", 1.0f), 1.0f);

        EXPECT_TRUE(store->HasKey("flag"));
        // No conversion takes place between types: the integer 1 does not read as 1.0, and below
        // the text "12" does not read as 12. Each default differs from the value a conversion
        // would give.
        EXPECT_EQ(store->GetFloat("flag", 0.5f), 0.5f);
        EXPECT_EQ(store->GetString("flag", "none"), "none");
        EXPECT_EQ(store->GetInt("number_text", 7), 7);
        EXPECT_EQ(store->GetFloat("number_text", 7.0f), 7.0f);
        EXPECT_EQ(store->GetInt("volume", 3), 3);
        EXPECT_EQ(store->GetString("volume", "none"), "none");
    }
}

TEST(PreferenceStoreTest, DeletionsSurviveReopen) {
    TempDir temp;
    {
        auto store = OpenOrFail(temp.profile());
        store->SetString("token", "t");
        store->SetInt("gold", 5);
        store->SetFloat("sfx_volume", 1.0f);
        ASSERT_TRUE(store->Flush());
        store->DeleteKey("token");
        // Deleting a key that was never set must not make the flush below fail.
        store->DeleteKey("never_set");
        EXPECT_FALSE(store->HasKey("token"));
        ASSERT_TRUE(store->Flush());
    }
    {
        auto store = OpenOrFail(temp.profile());
        EXPECT_FALSE(store->HasKey("token"));
        EXPECT_EQ(store->GetInt("gold"), 5);
        // The clearing and the later SetInt go out in one flush, so their order matters: clearing
        // applied last would take "after" with it.
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("gold"));
        store->SetInt("after", 1);
        ASSERT_TRUE(store->Flush());
    }
    auto store = OpenOrFail(temp.profile());
    EXPECT_FALSE(store->HasKey("gold"));
    EXPECT_FALSE(store->HasKey("sfx_volume"));
    EXPECT_EQ(store->GetInt("after"), 1);
}

TEST(PreferenceStoreTest, EachFlushIsOneTransactionAndNothingReachesTheDiskBeforeIt) {
    TempDir temp;
    auto store = OpenOrFail(temp.profile());
    ASSERT_TRUE(store);
    // Opening a new profile leaves the count at 0, so the counts below come from flushes alone.
    EXPECT_EQ(store->committedTransactions(), 0u);

    store->SetString("language", "EN");
    EXPECT_TRUE(store->HasUnflushedChanges());
    EXPECT_EQ(TextOnDisk(temp.db(), "language"), std::nullopt);
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(store->committedTransactions(), 1u);
    EXPECT_EQ(TextOnDisk(temp.db(), "language"), "EN");

    // A profile save touches several keys; they land together.
    store->SetString("user", "{}");
    store->SetInt("has_local_unsaved_change", 1);
    // Two sets and a deletion raise the count from 1 to 2, not to 4.
    store->DeleteKey("language");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(store->committedTransactions(), 2u);
    EXPECT_EQ(TextOnDisk(temp.db(), "language"), std::nullopt);

    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(store->committedTransactions(), 2u) << "a flush with nothing to write opened a transaction";
    EXPECT_FALSE(store->HasUnflushedChanges());

    store->SetString("token", "left over");
    // The store has to be destroyed before the next line. In a plain assignment the new Open would
    // run first and find the profile still held by the old store.
    store.reset();
    store = OpenOrFail(temp.profile());
    EXPECT_EQ(store->GetString("token"), "left over") << "closing lost an unflushed change";
}

TEST(PreferenceStoreTest, FilesArePrivateAndTheJournalIsWal) {
    // A loose umask must not open the files to others; a strict one must not lock the owner out.
    for (const mode_t mask : {mode_t{022}, mode_t{0277}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        TempDir temp;
        const std::string dir = (temp.path / "missing_parent" / "profile").string();
        // Under mask 0277 a folder created with mode 0777 comes out as 0500, and its owner could
        // create nothing inside. The parent is therefore made before the mask is set.
        if (mask == 0277) fs::create_directories(temp.path / "missing_parent");
        const mode_t previous = umask(mask);
        {
            auto store = OpenOrFail(dir);
            ASSERT_TRUE(store);
            store->SetString("token", "secret");
            ASSERT_TRUE(store->Flush());
            EXPECT_EQ(ModeOf(dir), 0700u);
            if (mask != 0277) {
                EXPECT_EQ(ModeOf((temp.path / "missing_parent").string()), 0700u) << "a folder the game made";
            }
            // Checked while the store is open, because SQLite normally removes the -wal and -shm
            // files when the last connection closes.
            for (const char* file : {"profile.db", "profile.db-wal", "profile.db-shm", "profile.lock"})
                EXPECT_EQ(ModeOf(dir + "/" + file), 0600u) << file;

            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open_v2((dir + "/profile.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr),
                      SQLITE_OK);
            sqlite3_stmt* stmt = nullptr;
            // WAL mode is recorded in the database file, so a second connection reports it too.
            ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
            sqlite3_finalize(stmt);
            sqlite3_close(raw);
        }
        // A file someone opened up to others is made private again.
        chmod((dir + "/profile.db").c_str(), 0644);
        // The store is a temporary that closes at the end of this statement, so the mode is read
        // after a full open and close.
        EXPECT_EQ(OpenOrFail(dir)->GetString("token"), "secret");
        EXPECT_EQ(ModeOf(dir + "/profile.db"), 0600u);
        umask(previous);
    }
}

TEST(PreferenceStoreTest, OpenReportsUnusableDirectories) {
    TempDir temp;
    WriteFile(temp.path / "plain_file", "x");
    struct Case {
        std::string dir;
        std::string error;
    };
    // The three causes are an empty path, a regular file where the folder should be, and a path
    // below a regular file, where no folder can be created. Each expected text is searched for as
    // a part of the message.
    for (const Case& c : {Case{"", "no profile directory given"},
                          Case{(temp.path / "plain_file").string(), "is not a directory"},
                          Case{(temp.path / "plain_file" / "below").string(), "could not create"}}) {
        auto result = PreferenceStore::Open(c.dir);
        EXPECT_FALSE(result.ok()) << c.dir;
        EXPECT_NE(result.error().message.find(c.error), std::string::npos) << result.error().message;
    }
}

TEST(PreferenceStoreTest, ASecondOpenOfTheSameProfileIsRefused) {
    TempDir temp;
    auto first = OpenOrFail(temp.profile());
    ASSERT_TRUE(first);
    // Both opens come from one process, so the refusal can't rest on POSIX record locks, which
    // don't conflict within a process.
    auto second = PreferenceStore::Open(temp.profile());
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.error().message, ALREADY_RUNNING + temp.profile());

    first.reset();
    EXPECT_TRUE(PreferenceStore::Open(temp.profile()).ok()) << "the lock outlived its store";
}

TEST(PreferenceStoreTest, AnUnreadableDatabaseIsMovedAsideAndTheStoreStartsEmpty) {
    // breakIt finds an existing profile folder without a database and leaves one there that can't
    // be used.
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"not a database", [](const TempDir& t) { WriteFile(t.db(), std::string(5000, 'g')); }},
        {"garbage with a journal beside it",
         [](const TempDir& t) {
             // A real SQLite header has a NUL after "format 3"; the space here makes it a near
             // miss.
             WriteFile(t.db(), "SQLite format 3 but not really");
             WriteFile(t.db() + "-wal", std::string(4096, '\x7f'));
         }},
        {"a damaged page",
         [](const TempDir& t) {
             {
                 auto store = OpenOrFail(t.profile());
                 // 300 values of 200 bytes make 60,000 bytes, so the 4,096 bytes overwritten from
                 // offset 12,288 fall among the data and not past its end.
                 for (int i = 0; i < 300; ++i)
                     store->SetString("key" + std::to_string(i), std::string(200, 'v'));
                 store->Flush();
             }
             // Opening for both input and output keeps the existing content; output alone would
             // truncate the file.
             std::fstream file(t.db(), std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(4096 * 3);
             file << std::string(4096, '\xff');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        fs::create_directories(temp.profile());
        c.breakIt(temp);
        const bool isFile = fs::is_regular_file(temp.db());
        const std::string original = isFile ? ReadFile(temp.db()) : "";

        testsupport::LogCapture log;
        {
            auto store = OpenOrFail(temp.profile());
            ASSERT_TRUE(store);
            EXPECT_FALSE(store->HasKey("key0"));
            EXPECT_EQ(store->GetInt("gold", 42), 42);
            store->SetInt("gold", 7);
            EXPECT_TRUE(store->Flush());
        }
        // The capture covers opening, flushing and closing, so the move has to be the single error
        // of the whole session.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error, "moved to " + temp.db() + ".broken-"), 1) << log.Dump();

        const auto broken = BrokenFiles(temp.profile());
        // The list may also hold the journal files that were moved along, and their names carry
        // these suffixes.
        const auto moved = std::find_if(broken.begin(), broken.end(), [](const fs::path& p) {
            return p.string().find("-wal") == std::string::npos &&
                   p.string().find("-shm") == std::string::npos;
        });
        ASSERT_NE(moved, broken.end());
        if (isFile) {
            // EXPECT_TRUE on a comparison keeps thousands of binary bytes out of a failure
            // message.
            EXPECT_TRUE(ReadFile(*moved) == original) << "the broken file was changed";
        }
        if (c.name == std::string("garbage with a journal beside it")) {
            EXPECT_TRUE(ReadFile(moved->string() + "-wal") == std::string(4096, '\x7f'))
                << "the old journal was not kept beside the broken file";
            // A new journal may exist under this name. What must not be there is the old one,
            // recognised by its size of 4,096 bytes.
            EXPECT_FALSE(fs::exists(temp.db() + "-wal") && fs::file_size(temp.db() + "-wal") == 4096);
        }

        EXPECT_EQ(OpenOrFail(temp.profile())->GetInt("gold"), 7);
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the new database was not accepted:\n" << log.Dump();
    }
}

// Anything but SQLite's verdict that the file is no database or is corrupt stops the start with a message
// naming the path and leaves every file where it was; once the cause is gone, the old progress is there.
TEST(PreferenceStoreTest, AProfileThatCannotBeOpenedIsRefusedAndKeptWhereItIs) {
    // For each case obstruct runs first, then asTheTestsUser once the folder has been handed to
    // the child's user, then the open attempt, and finally clear, after which the profile must
    // open with its old value.
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> obstruct;
        std::function<void(const TempDir&)> clear;
        const char* names;  // the file the message names
        bool asAnotherUser = false;
        std::function<void(const TempDir&)> asTheTestsUser = {};
    };
    // The link's target is never created by the test, so its existence afterwards shows that the
    // store followed the link.
    const auto outside = [](const TempDir& t) { return t.path / "outside"; };
    const std::vector<Case> cases = {
        {"a full disk", [](const TempDir&) {}, [](const TempDir&) {}, "profile.db", true},
        {"a journal left by another user", [](const TempDir&) {},
         [](const TempDir& t) { fs::remove(t.db() + "-wal"); }, "profile.db-wal", true,
         [](const TempDir& t) {
             WriteFile(t.db() + "-wal", "");
             chmod((t.db() + "-wal").c_str(), 0600);
         }},
        {"a symbolic link as the journal",
         [&](const TempDir& t) { fs::create_symlink(outside(t), t.db() + "-wal"); },
         [](const TempDir& t) { fs::remove(t.db() + "-wal"); }, "profile.db-wal"},
        {"a symbolic link as the shared memory",
         [&](const TempDir& t) { fs::create_symlink(outside(t), t.db() + "-shm"); },
         [](const TempDir& t) { fs::remove(t.db() + "-shm"); }, "profile.db-shm"},
        {"a symbolic link as the lock",
         [&](const TempDir& t) {
             // The lock file stays behind when a store closes, and a link can't be created under a
             // name already in use.
             fs::remove(t.profile() + "/" + PreferenceStore::LOCK_FILE);
             fs::create_symlink(outside(t), t.profile() + "/" + PreferenceStore::LOCK_FILE);
         },
         [](const TempDir& t) { fs::remove(t.profile() + "/" + PreferenceStore::LOCK_FILE); },
         "profile.lock"},
        {"a symbolic link as the database",
         [&](const TempDir& t) {
             fs::rename(t.db(), t.path / "kept.db");
             // The link leads to the intact database, so the refusal must come from the link
             // itself and not from bad content.
             fs::create_symlink(t.path / "kept.db", t.db());
         },
         [](const TempDir& t) {
             fs::remove(t.db());
             fs::rename(t.path / "kept.db", t.db());
         },
         "profile.db"},
        {"a directory in its place",
         [](const TempDir& t) {
             fs::rename(t.db(), t.path / "kept.db");
             fs::create_directories(t.db());
         },
         [](const TempDir& t) {
             // This removes a directory only if it is empty, so clearing would throw if the
             // refused open had left files inside.
             fs::remove(t.db());
             fs::rename(t.path / "kept.db", t.db());
         },
         "profile.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root there is no other user to leave a file behind.
        if (c.asTheTestsUser && geteuid() != 0) continue;
        TempDir temp;
        {
            auto store = OpenOrFail(temp.profile());
            store->SetInt("unlocked_stage", 12);
            ASSERT_TRUE(store->Flush());
        }
        c.obstruct(temp);
        std::string report;
        const std::string named = temp.profile() + "/" + c.names;
        // Reports by returned text so that the same code serves both a forked child and a direct
        // call.
        const auto attempt = [&named, &temp, full = std::string(c.name) == "a full disk"] {
            if (full) {
                // Every write to a file fails as on a full disk.
                signal(SIGXFSZ, SIG_IGN);
                // Lowering the hard limit as well can't be undone by an ordinary user, which is
                // why this case needs a child even without root. The limit covers files and not
                // pipes, so the report still gets through.
                rlimit none{0, 0};
                CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &none) == 0, "setrlimit failed");
            }
            testsupport::LogCapture log;
            auto result = PreferenceStore::Open(temp.profile());
            CHILD_CHECK(!result.ok(), "the profile was opened");
            CHILD_CHECK(result.error().message.find(named) != std::string::npos,
                        "the message does not name " + named + ": " + result.error().message);
            CHILD_CHECK(log.Count(LogLevel::Error) == 0, "something was logged as moved: " + log.Dump());
            return std::string();
        };
        // The hook is wrapped in a lambda because most cases leave it empty, and calling an empty
        // std::function throws.
        report = c.asAnotherUser ? InChild(temp.path.string(), attempt,
                                           [&] {
                                               if (c.asTheTestsUser) c.asTheTestsUser(temp);
                                           })
                                 : attempt();
        EXPECT_EQ(report, "");
        EXPECT_TRUE(BrokenFiles(temp.profile()).empty()) << "the profile was moved aside";
        EXPECT_FALSE(fs::exists(outside(temp))) << "a file outside the profile folder was created";
        // InChild gave these entries to another user; they go back to root before the test's own
        // user opens the profile again.
        if (c.asAnotherUser && geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(temp.path))
                lchown(entry.path().c_str(), 0, 0);
            lchown(temp.path.c_str(), 0, 0);
        }
        c.clear(temp);
        EXPECT_EQ(OpenOrFail(temp.profile())->GetInt("unlocked_stage"), 12) << "the progress was lost";
    }
}

TEST(PreferenceStoreTest, AFullDiskFailsTheFlushOnceAndKeepsTheCommittedData) {
    TempDir temp;
    auto store = OpenOrFail(temp.profile());
    ASSERT_TRUE(store);
    store->SetString("user", "committed");
    ASSERT_TRUE(store->Flush());

    // A file size limit makes every write past the current files fail the way a full disk does.
    const auto largest = std::max(fs::file_size(temp.db()), fs::file_size(temp.db() + "-wal"));
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Once it is ignored, the write fails with an error the
    // store can handle.
    auto* previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Only the soft limit drops, so even an ordinary user can raise it again afterwards.
    tight.rlim_cur = largest;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);

    testsupport::LogCapture log;
    const std::string big(64 * 1024, 'n');
    store->SetString("user", big);
    // Results are collected now and checked after the limit is lifted, because the limit would
    // also hit test output that is redirected to a file.
    const bool first = store->Flush();
    const bool second = store->Flush();
    const auto onDiskWhileFull = TextOnDisk(temp.db(), "user");
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    // Two failed flushes produce one error, so repeated attempts on a full disk don't flood the
    // log.
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Dump();
    EXPECT_EQ(onDiskWhileFull, "committed");
    EXPECT_EQ(store->GetString("user"), big) << "the game lost the current value";
    EXPECT_TRUE(store->HasUnflushedChanges());

    // No new Set comes before this: the value from the failed flushes must still be pending and go
    // out now.
    EXPECT_TRUE(store->Flush()) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    store.reset();
    EXPECT_EQ(OpenOrFail(temp.profile())->GetString("user"), big);

    // Quitting while the disk is still full keeps the last committed save.
    store = OpenOrFail(temp.profile());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // Twice 64 KiB needs more room than the committed value takes, so this save can't fit under
    // the old limit.
    store->SetString("user", big + big);
    EXPECT_FALSE(store->Flush());
    // Closing happens while the limit still holds, so a last attempt to write the pending value
    // must fail without harming the earlier save.
    store.reset();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(OpenOrFail(temp.profile())->GetString("user"), big);
}

TEST(PreferenceStoreTest, AReadOnlyProfileIsReadButNotWrittenUntilItIsWritableAgain) {
    TempDir temp;
    {
        auto store = OpenOrFail(temp.profile());
        store->SetInt("gold", 1);
        ASSERT_TRUE(store->Flush());
    }
    const std::string dir = temp.profile();
    const std::string db = temp.db();
    const std::string report = InChild(temp.path.string(), [&]() -> std::string {
        testsupport::LogCapture log;
        // With mode 0500 on the folder no journal or lock file can be created either, so reading
        // has to work without making new files.
        CHILD_CHECK(chmod(db.c_str(), 0400) == 0 && chmod(dir.c_str(), 0500) == 0, "chmod failed");
        {
            auto opened = PreferenceStore::Open(dir);
            CHILD_CHECK(opened.ok(), "a read-only profile did not open: " + opened.error().message);
            CHILD_CHECK((*opened)->GetInt("gold") == 1, "the read-only profile was not read");
            (*opened)->SetInt("gold", 2);
            CHILD_CHECK(!(*opened)->Flush(), "a flush into a read-only profile reported success");
            CHILD_CHECK(!(*opened)->Flush(), "the second flush reported success");
            CHILD_CHECK((*opened)->GetInt("gold") == 1 + 1, "the current value was lost");
            CHILD_CHECK(log.Count(LogLevel::Error) == 1, "expected one error:\n" + log.Dump());
        }
        {
            auto opened = PreferenceStore::Open(dir);
            CHILD_CHECK(opened.ok(), opened.error().message);
            // The first store closed with 2 still pending and could not write it, so the file must
            // still say 1.
            CHILD_CHECK((*opened)->GetInt("gold") == 1, "the committed value changed");
            (*opened)->SetInt("gold", 3);
            CHILD_CHECK(!(*opened)->Flush(), "a flush into a read-only profile reported success");
            // Permissions return while the store stays open, so the pending 3 has to be written
            // without reopening.
            CHILD_CHECK(chmod(db.c_str(), 0600) == 0 && chmod(dir.c_str(), 0700) == 0, "chmod failed");
            CHILD_CHECK((*opened)->Flush(), "the flush failed once the profile was writable: " + log.Dump());
        }
        auto opened = PreferenceStore::Open(dir);
        CHILD_CHECK(opened.ok() && (*opened)->GetInt("gold") == 3, "the later flush did not persist");
        return {};
    });
    EXPECT_EQ(report, "");
}

namespace {

// A profile-like save: every key carries the iteration, so a mix of two saves is visible.
constexpr int SAVE_KEYS = 10;

// For i = 5 this writes 1 as the unsaved flag, 1.25 and 2.5 as the volumes, 15 for the review key
// and -5 for the last. Dividing by 4 and 2 is exact in a float, so CheckSave can compare for
// equality. A key added or changed here must be matched there and in SAVE_KEYS.
void WriteSave(PreferenceStore& store, std::int64_t i) {
    const std::string n = std::to_string(i);
    store.SetInt("iteration", i);
    store.SetString("user",
                    R"({"id":)" + n + R"(,"gold":)" + n + R"(,"name":")" + std::string(600, 'u') + "\"}");
    store.SetString("token", "token-" + n);
    store.SetString("token_expire", "2030-01-01T00:00:" + n);
    store.SetInt("has_local_unsaved_change", i % 2);
    store.SetString("language", "EN" + n);
    store.SetFloat("sfx_volume", static_cast<float>(i % 1024) / 4.0f);
    store.SetFloat("bgm_volume", static_cast<float>(i % 512) / 2.0f);
    store.SetInt("can_ask_to_review", i * 3);
    store.SetInt("has_shown_extreme_mode_available", -i);
}

// The iteration of the one complete save the store holds (0 for none), or a description of the damage.
std::string CheckSave(const PreferenceStore& store, std::int64_t& iteration) {
    // SaveLoop counts from 1 upwards, so -1 can only mean that the key is absent.
    iteration = store.GetInt("iteration", -1);
    if (iteration == -1) {
        // Without an iteration the profile must be empty; finding one of these keys means that
        // part of a save arrived without the rest.
        for (const char* key : {"user", "token", "sfx_volume", "can_ask_to_review"})
            if (store.HasKey(key)) return std::string("a key without an iteration: ") + key;
        iteration = 0;
        return {};
    }
    const std::int64_t i = iteration;
    const std::string n = std::to_string(i);
    // Starts at 1 for the iteration itself, and the nine comparisons below bring a whole save to
    // 10. The numeric defaults are values no save can hold: -1 where values are zero or more, and
    // 1 where the stored value is negative.
    int matching = 1;
    matching += store.GetString("user") ==
                R"({"id":)" + n + R"(,"gold":)" + n + R"(,"name":")" + std::string(600, 'u') + "\"}";
    matching += store.GetString("token") == "token-" + n;
    matching += store.GetString("token_expire") == "2030-01-01T00:00:" + n;
    matching += store.GetInt("has_local_unsaved_change", -1) == i % 2;
    matching += store.GetString("language") == "EN" + n;
    matching += store.GetFloat("sfx_volume", -1) == static_cast<float>(i % 1024) / 4.0f;
    matching += store.GetFloat("bgm_volume", -1) == static_cast<float>(i % 512) / 2.0f;
    matching += store.GetInt("can_ask_to_review", -1) == i * 3;
    matching += store.GetInt("has_shown_extreme_mode_available", 1) == -i;
    if (matching != SAVE_KEYS)
        return "iteration " + n + " is mixed: " + std::to_string(matching) + " keys match";
    return {};
}

// Saves forever, telling the parent each iteration it has committed.
[[noreturn]] void SaveLoop(const std::string& dir, int reportFd) {
    auto opened = PreferenceStore::Open(dir);
    // The exit codes end the child without a signal, which the parent's WIFSIGNALED check turns
    // into a failure.
    if (!opened.ok()) _exit(3);
    // Going on from the save it found keeps the iteration rising across all the children.
    std::int64_t i = (*opened)->GetInt("iteration", 0);
    for (;;) {
        WriteSave(**opened, ++i);
        // The number is sent only after a successful flush, so the parent never hears of a save
        // that was not committed. Eight bytes go into a pipe in one piece, so a kill can't leave
        // half a number.
        if ((*opened)->Flush() && write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    }
}

}  // namespace

TEST(PreferenceStoreTest, KilledWhileSavingLeavesOneCompleteSave) {
    TempDir temp;
    const std::string dir = temp.profile();
    constexpr int KILLS = 220;
    // A new seed on every run spreads the kills over different moments.
    std::mt19937 random(std::random_device{}());
    std::int64_t previous = 0;
    int killsAfterACommit = 0;
    int lockRefusals = 0;

    testsupport::LogCapture log;
    for (int kill = 0; kill < KILLS; ++kill) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            // SaveLoop never returns, so the child can't fall through into the parent's code.
            SaveLoop(dir, fds[1]);
        }
        close(fds[1]);

        // Most kills land during saves; every fourth may also land while the child opens and recovers.
        std::int64_t lastCommitted = 0;
        // Of 220 kills, the 55 whose number divides by 4 don't wait; the other 165 strike after at
        // least one commit.
        const bool waitForACommit = kill % 4 != 0;
        if (waitForACommit) {
            // Blocks until the first commit. Were the child to end early, read would return 0 and
            // the assertion would fail.
            ASSERT_EQ(read(fds[0], &lastCommitted, sizeof lastCommitted),
                      static_cast<ssize_t>(sizeof lastCommitted))
                << "the saving child did not commit";
            // The child is known to hold the profile at this point, so the parent's attempt must
            // meet the lock.
            auto refused = PreferenceStore::Open(dir);
            lockRefusals += !refused.ok() && refused.error().message == ALREADY_RUNNING + dir;
            ++killsAfterACommit;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<int>(0, waitForACommit ? 6000 : 2000)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself, status " << status;
        // Numbers sent before the kill stay readable in the pipe. With the child gone and both
        // write ends closed, the loop ends at the last one sent.
        for (std::int64_t reported; read(fds[0], &reported, sizeof reported) == sizeof reported;)
            lastCommitted = reported;
        close(fds[0]);

        // The waitpid above guarantees that the child is dead and its lock released. This store
        // closes at the end of the pass, before the next child is forked.
        auto opened = PreferenceStore::Open(dir);
        ASSERT_TRUE(opened.ok()) << "after kill " << kill << ": " << opened.error().message;
        std::int64_t iteration = 0;
        const std::string damage = CheckSave(**opened, iteration);
        ASSERT_EQ(damage, "") << "after kill " << kill;
        // The save may be newer than the report: with 40 reported, 41 is possible if the kill fell
        // between its commit and its write to the pipe.
        ASSERT_GE(iteration, lastCommitted) << "a committed save was lost after kill " << kill;
        ASSERT_GE(iteration, previous) << "the profile went back in time after kill " << kill;
        // The child starts after the save it found, so at most the one save in flight may be newer.
        ASSERT_LE(iteration, std::max(lastCommitted, previous) + 1) << "after kill " << kill;
        previous = iteration;
    }
    // Each waiting kill saw at least one new commit, so the iteration must have risen at least
    // once for each of them.
    EXPECT_GE(previous, killsAfterACommit);
    EXPECT_EQ(lockRefusals, killsAfterACommit) << "a second process got the profile while the first held it";
    // Recovery after a kill is ordinary work for the store, so none of the parent's opens may log
    // an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
    EXPECT_TRUE(BrokenFiles(dir).empty());
}
