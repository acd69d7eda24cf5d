#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "tests/profile/ProfileFixture.h"
#include "tests/support/LogCapture.h"

namespace {

class SaveFailureTest : public profiletest::ProfileFixture {};

// Makes every write past the current database files fail, the way a full disk does.
class FullDisk {
  public:
    explicit FullDisk(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved_;
        tight.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace

TEST_F(SaveFailureTest, ThePlayerIsToldOncePerRunOfFailedSavesAndTheLastGoodProfileStays) {
    prefs->ResetState();
    prefs->userModel().gold = 100;
    prefs->SaveUserInPlayerPref();
    int notices = 0;
    prefs->onSaveFailed = [&notices] { ++notices; };

    const auto db = dir / engine::PreferenceStore::DATABASE_FILE;
    const auto limit =
        std::max(std::filesystem::file_size(db), std::filesystem::file_size(db.string() + "-wal"));
    {
        FullDisk full(limit);
        prefs->userModel().gold = 200;
        prefs->userModel().name = std::string(64 * 1024, 'x');  // too big to fit
        prefs->SaveUserInPlayerPref();
        prefs->SetSfxVolume(0.0f);
        EXPECT_EQ(notices, 1) << "one notice for the whole run of failures";
        EXPECT_EQ(prefs->userModel().gold, 200) << "the game keeps going with the current values";
    }
    prefs->SetBgmVolume(0.0f);  // writes everything that waited
    EXPECT_EQ(notices, 1);

    Restart();
    prefs->ResetState();
    EXPECT_EQ(prefs->userModel().gold, 200) << "the values that waited were written once the disk had room";
    EXPECT_FLOAT_EQ(prefs->SfxVolume(), 0.0f);
}

// In a page a save is kept only once the browser's storage has its copy, which the page reports later: a
// refused copy tells the player at once (not at the next save), saves fail while copies are refused, and a
// kept copy ends the run of failures.
TEST_F(SaveFailureTest, ACopyTheBrowsersStorageRefusesIsAFailedSaveToldAtOnce) {
    prefs->ResetState();
    int notices = 0;
    prefs->onSaveFailed = [&notices] { ++notices; };
    testsupport::LogCapture log;

    prefs->SetSfxVolume(0.5f);
    store->SettleCopy(false);
    EXPECT_EQ(notices, 1) << "told when the refusal arrives";
    EXPECT_FALSE(store->Flush()) << "nothing new to write, but the profile is not kept";
    prefs->SetBgmVolume(0.5f);
    store->SettleCopy(false);
    EXPECT_EQ(notices, 1) << "one notice for the whole run of refusals";
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "browser's storage"), 1) << log.Dump();

    store->SettleCopy(true);
    EXPECT_TRUE(log.Contains("saved again in the browser's storage")) << log.Dump();
    EXPECT_TRUE(store->Flush());
    prefs->SetSfxVolume(0.25f);
    store->SettleCopy(false);
    EXPECT_EQ(notices, 2) << "a new run of refusals is told again";
}
