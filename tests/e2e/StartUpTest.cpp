/*
 * Checks what the game does from its creation to its first frames, and that it refuses to start on
 * data it cannot use. Tests about stored progress change the player's preferences, save them and
 * restart the harness, then fetch the assets again from the new start. The last test goes around
 * the harness and calls GameRuntime::Create itself, because it expects an error and not a running
 * game. It does so once for each way of spoiling a data file, with a fresh copy of the data each
 * time.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/EditTimeData.h"
#include "app/GameRuntime.h"
#include "app/SharedAssets.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/gacha/PlayerEquipSlotImage.h"
#include "game/profile/PlayerEquipSlot.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

TEST(StartUp, TheGameStartsHeadlessAndRunsOnTheFixedFrameTime) {
    testsupport::GameHarness game;
    ASSERT_NE(&game.runtime(), nullptr);
    // Time is measured as a difference because the start has already run a frame. The frame count
    // below is the total: 1 + 60, so each frame lasts 1/60 s.
    const double before = game.runtime().scene().clock().Time();
    game.Advance(1.0);
    EXPECT_NEAR(game.runtime().scene().clock().Time() - before, 1.0, 1e-4);
    EXPECT_EQ(game.runtime().scene().clock().FrameCount(), 61u) << "the start frame and one second";
}

TEST(StartUp, ARestartResumesOnTheStoredStage) {
    testsupport::GameHarness game;
    app::SharedAssets* assets = game.runtime().assets();
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->gameStateSO.currentStage, 0) << "a new device starts on the first stage";
    // The two modes get different stages, so a start in the wrong mode would show 3 and not 12.
    assets->playerPrefSO.userModel().unlocked_stage = 12;
    assets->playerPrefSO.userModel().unlocked_extreme_stage = 3;
    // The restart reads the stored profile, so the changes to the model have to be saved first.
    assets->playerPrefSO.SaveUserInPlayerPref();

    // Created before the restart, so that the lines logged during the start are caught.
    testsupport::LogCapture log;
    game.Restart();
    // The pointer from before the restart belongs to the earlier start and must not be used any
    // more.
    assets = game.runtime().assets();
    EXPECT_EQ(assets->gameStateSO.currentStage, 12);
    EXPECT_EQ(assets->gameStateSO.currentGameMode, game::GameMode::Normal);
    EXPECT_TRUE(log.Contains("Starting on stage 12 (Normal)")) << log.Dump();
}

TEST(StartUp, TheHarnessClicksUiElementsThroughTheFingerPath) {
    testsupport::GameHarness game;
    engine::GameObject& menu =
        game.runtime().scene().CreateObject("TestPanel", &game.runtime().canvas().root());
    engine::UiRect::Of(menu).SetAnchored({0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 200.0f});
    menu.AddComponent<engine::UiImage>(engine::Color::White());
    int clicks = 0;
    menu.AddComponent<engine::UiButton>().onClick.AddListener([&clicks] { ++clicks; });
    engine::GameObject& caption = game.runtime().scene().CreateObject("Caption", &menu);
    caption.AddComponent<engine::UiText>("Press me");
    // A frame passes between building the panel and clicking it, so the new elements have been
    // through the game's loop once.
    game.Frames(1);
    game.Click("TestPanel");
    EXPECT_EQ(clicks, 1);
    // The panel has no text of its own; the label comes from its child Caption.
    EXPECT_EQ(game.Label("TestPanel"), "Press me");
}

// A player who wears an item sees it on the character from the start, not only after a lost round.
TEST(StartUp, TheCharacterWearsTheStoredItemsFromTheFirstFrames) {
    testsupport::GameHarness game;
    app::SharedAssets* a = game.runtime().assets();
    // Takes the first headwear in the catalogue, so no id is fixed here. It throws because ASSERT
    // cannot be used in a function that returns a value; GoogleTest reports the exception as a
    // failure.
    const std::int64_t hat = [&] {
        for (const game::EquipModel& e : a->data.equipCollection.Array())
            if (e.equipType == game::EquipType::Headwear) return e.id;
        throw std::runtime_error("the catalogue has no headwear");
    }();
    // The item is first added to what the player has, then put on, then saved for the restart to
    // read.
    a->playerPrefSO.AddEquip(hat);
    a->playerPrefSO.Equip(hat, true);
    a->playerPrefSO.SaveUserInPlayerPref();

    game.Restart();
    a = game.runtime().assets();
    // Checks the stored profile first, so that a failure further down points at the drawing and
    // not at the loading.
    ASSERT_EQ(a->playerPrefSO.GetEquipAtSlot(game::EquipType::Headwear), hat);
    engine::GameObject* player = game.runtime().scene().Find("Player");
    ASSERT_NE(player, nullptr);
    // Searches the player's slots anew at each call, so the check during the round looks at the
    // character as it is then. Null means there is no headwear slot.
    const auto headwear = [&]() -> const engine::SpriteRenderer* {
        std::vector<game::PlayerEquipSlot*> slots;
        player->GetComponentsInChildren(slots);
        for (const game::PlayerEquipSlot* slot : slots)
            if (slot->equipType == game::EquipType::Headwear) return &slot->spriteRenderer;
        return nullptr;
    };
    game.Frames(3);
    ASSERT_NE(headwear(), nullptr);
    EXPECT_TRUE(headwear()->isActiveAndEnabled()) << "the hat is not shown after start-up";
    // The same picture object is expected, not just an equal one: both sides are pointers.
    EXPECT_EQ(headwear()->sprite, a->data.equipCollection.Get(hat)->image);

    // The screens show the same character, wearing it too.
    const auto wornOn = [&](const char* screen) -> const engine::UiImage* {
        // Null stands for a missing screen as well as for a hat slot that is absent or hidden, so
        // a picture that is set but not shown does not count as worn.
        engine::GameObject* root = game.Find(screen);
        if (!root) return nullptr;
        std::vector<game::PlayerEquipSlotImage*> slots;
        root->GetComponentsInChildren(slots);
        for (const game::PlayerEquipSlotImage* slot : slots)
            if (slot->equipType == game::EquipType::Headwear && slot->image.gameObject().activeInHierarchy())
                return &slot->image;
        return nullptr;
    };
    const engine::Sprite* hatPicture = a->data.equipCollection.Get(hat)->image;
    ASSERT_NE(wornOn("StartMenu"), nullptr) << "the start menu's character wears no hat";
    EXPECT_EQ(wornOn("StartMenu")->sprite, hatPicture);

    game.Click("StartMenu/PlayButton");
    ASSERT_NE(wornOn("TutorialMenu"), nullptr) << "the tutorial's character wears no hat";
    EXPECT_EQ(wornOn("TutorialMenu")->sprite, hatPicture);
    game.Click("TutorialTapArea");
    // Gives the game time to get from the tutorial into the round before the hat is checked again.
    game.Advance(2.0);
    EXPECT_TRUE(headwear()->isActiveAndEnabled()) << "the hat is not shown in the first round";
}

// A data file that is no plain file of a sane size, or a language table that is missing or no text, stops the
// start at once with one message naming it (a FIFO would otherwise hang the start, /dev/zero fill the
// memory).
TEST(StartUp, ADataFileThatCannotServeStopsTheStartWithOneMessageNamingIt) {
    namespace fs = std::filesystem;
    // The text is captured by value because the returned function runs later, in the loop over the
    // cases. Taking a std::string also keeps a NUL byte, if the length is given: the 20 in the NUL
    // case is 9 bytes of header line, 7 of "Play,Pl", the NUL, and 3 for the rest.
    const auto Write = [](std::string text) {
        return [text](const fs::path& p) { std::ofstream(p, std::ios::binary) << text; };
    };
    // The first half of the shipped table's lines, as a copy cut off while it was written.
    const auto HalfOf = [](const char* file) {
        std::ifstream in(fs::path(testsupport::DataDir()) / file, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::string half;
        // Whole lines are kept and the division rounds down, so 7 lines would leave 3. The header
        // stays, and the table is well formed but short of texts.
        for (std::size_t i = 0; i < lines.size() / 2; ++i)
            half += lines[i] + "\n";
        return [half](const fs::path& p) { std::ofstream(p, std::ios::binary) << half; };
    };
    // `file` is relative to the data directory, `spoil` puts something else in its place, and
    // `why` is a part of the message expected from the start.
    const struct Case {
        const char* name;
        const char* file;
        std::function<void(const fs::path&)> spoil;
        const char* why;
    } cases[] = {
        {"a FIFO", "levels.json", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
        {"a device", "foods.json", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"a huge file", "equips.json",
         [](const fs::path& p) {
             std::ofstream(p).close();
             // Grows the empty file to one byte over the limit, the smallest size that must be
             // refused, without writing 16 MiB of content.
             fs::resize_file(p, engine::Resources::MAX_FILE_BYTES + 1);
         },
         "larger than 16 MiB"},
        {"a missing language", "localization/ZH_TW.csv", [](const fs::path&) {}, "cannot be opened"},
        {"a language table of bytes", "localization/EN.csv",
         [](const fs::path& p) {
             // The bytes 0xFF and 0xFE occur in no valid UTF-8 text. The header is right, so only
             // the second line can be the reason for the refusal.
             std::ofstream(p, std::ios::binary) << std::string("Key,Text\n\xff\xfe,\x01\n");
         },
         "not UTF-8 text"},
        {"a language table of its header alone", "localization/EN.csv", Write("Key,Text\n"),
         "no texts in the table"},
        {"a language table without its header", "localization/ZH_CN.csv", Write("Play,Play\nStage,Stage\n"),
         "must be the header"},
        {"a language table with a NUL byte", "localization/EN.csv",
         Write(std::string("Key,Text\nPlay,Pl\0ay\n", 20)), "NUL byte"},
        {"a language table with carriage returns alone", "localization/ZH_TW.csv",
         Write("Key,Text\rPlay,Play\r"), "carriage return alone"},
        {"a language table with a quote left open", "localization/EN.csv",
         Write("Key,Text\nPlay,\"Play\nStage,Stage\n"), "not closed"},
        {"a language table cut short", "localization/ZH_TW.csv", HalfOf("localization/ZH_TW.csv"),
         "have no text here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that the file spoilt here is the only one that differs
        // from the shipped data.
        testsupport::TempDataDir data;
        fs::copy(testsupport::DataDir(), data.path(), fs::copy_options::recursive);
        const fs::path spoilt = data.path() / c.file;
        // Removed before it is spoilt: mkfifo and create_symlink need a free name, and the missing
        // language case does nothing beyond this removal.
        fs::remove(spoilt);
        c.spoil(spoilt);

        testsupport::TempDataDir profile;
        app::GameRuntime::Config config;
        config.dataDir = data.path().string();
        // A profile directory of its own keeps the cases apart from each other and from a real
        // player's profile.
        config.profileDir = (profile.path() / "profile").string();
        config.headless = true;
        testsupport::LogCapture log;
        const auto created = app::GameRuntime::Create(config);
        EXPECT_FALSE(created);
        // The error is read only if no runtime was created. If one was, the text stays empty and
        // the checks below fail instead of reading an error that is not there.
        const std::string error = created ? std::string() : created.error().message;
        EXPECT_NE(error.find(spoilt.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // The caller gets the message as the returned error, so the start must not log it as an
        // error as well.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "the message is the start's one line:\n"
                                                         << log.Dump();
    }
}
