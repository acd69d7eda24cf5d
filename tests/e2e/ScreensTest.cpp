/*
 * Drives the level select, settings and gacha screens the way a player would and checks what they
 * show against the shared data behind them. A test prepares the user model first, then opens a
 * screen by raising its id on the open channel, clicks objects by name, and reads back labels,
 * button states and the model. Event channels are watched by probe objects added to the running
 * scene, which count raises or record their payload. Stage numbers in the model count from zero
 * while the level buttons count from one, so unlocked_stage 12 belongs to "Level 13".
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/ads/AdsService.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SoundPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "game/ads/VideoAdsManager.h"
#include "game/audio/AudioManager.h"
#include "game/gacha/GachaMenu.h"
#include "game/menus/LevelMenu.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

class Screens : public ::testing::Test {
  protected:
    // Looked up through the runtime on each call and not cached, so the helpers built on it can
    // still be used after game.Restart().
    app::SharedAssets& a() { return *game.runtime().assets(); }
    game::UserModel& user() { return a().playerPrefSO.userModel(); }
    engine::Scene& scene() { return game.runtime().scene(); }

    // Raises the id and then runs one frame, so the screen has had a frame to react before a test
    // looks at it. Model values that the screen should show on opening are set before this call.
    void Open(game::StringVariable& id) {
        a().openMenuEvent.Raise(id.Value);
        game.Frames(1);
    }
    // A missing object or one without a UiButton also gives false, so only a true result proves
    // that the button exists.
    bool Interactable(const char* name) {
        engine::GameObject* o = game.Find(name);
        auto* button = o ? o->GetComponent<engine::UiButton>() : nullptr;
        return button && button->interactable();
    }
    // Returns the text component itself and not its string, because the language test needs the
    // font as well. It is found by path even when its screen is closed; nullptr means that the
    // object or its label is missing.
    engine::UiText* LabelOf(const char* name) {
        engine::GameObject* o = game.Find(name);
        return o ? o->GetComponentInChildren<engine::UiText>() : nullptr;
    }
    std::string Text(const std::string& key) { return a().localization.GetTextByKey(key); }
    /// `child` (a path) under the object named `name`; nullptr when either is missing.
    engine::GameObject* At(const std::string& name, const char* child) {
        engine::GameObject* o = game.Find(name);
        return o ? o->Find(child) : nullptr;
    }
    bool Shown(const std::string& name, const char* child) {
        engine::GameObject* o = At(name, child);
        return o && o->activeInHierarchy();
    }
    /// A listener object made after the scene started: wired while hidden, as the assembly does.
    template <typename Channel, typename F>
    void Probe(Channel& channel, F&& response) {
        engine::GameObject& o = scene().CreateObject("Probe");
        o.SetActive(false);
        app::Listen(o, channel, std::forward<F>(response));
        o.SetActive(true);
    }
    /// Counts raises of a channel from now on.
    int& Count(game::GameEvent& channel) {
        // Each counter has its own heap allocation, so its address stays the same when the vector
        // grows. The probe's lambda and the caller both keep a reference to that int.
        counters.push_back(std::make_unique<int>(0));
        int& count = *counters.back();
        Probe(channel, [&count] { ++count; });
        return count;
    }

    GameHarness game;
    std::vector<std::unique_ptr<int>> counters;
};

// Level select ------------------------------------------------------------------------------------------

TEST_F(Screens, LevelSelectOpensOnThePageOfTheHighestUnlockedLevel) {
    // A page holds 100 levels, so page is unlocked / 100: 99 is still page 0 and 100 is page 1.
    // The next button shows at 99 because the last level of the page is open, but not at 0 or 100,
    // where the current page still has locked levels.
    struct Case {
        int unlocked;
        int page;
        bool next;
        bool previous;
        const char* firstOfPage;
    };
    for (const Case c : {Case{0, 0, false, false, "Level 1"}, Case{99, 0, true, false, "Level 1"},
                         Case{100, 1, false, true, "Level 101"}}) {
        SCOPED_TRACE(c.unlocked);
        user().unlocked_stage = c.unlocked;
        Open(a().levelMenuID);
        auto* menu = game.Find("LevelMenu")->GetComponent<game::LevelMenu>();
        EXPECT_EQ(menu->currentPage, c.page);
        EXPECT_EQ(menu->levelItems.size(), 100u);
        EXPECT_EQ(game.IsShown("NextPageButton"), c.next);
        EXPECT_EQ(game.IsShown("PreviousPageButton"), c.previous);
        EXPECT_EQ(game.Label(c.firstOfPage), std::to_string(c.page * 100 + 1));
        const std::string highest = "Level " + std::to_string(c.unlocked + 1);
        EXPECT_EQ(game.Label(highest), std::to_string(c.unlocked + 1));
        EXPECT_TRUE(Interactable(highest.c_str()));
        const std::string firstLocked = "Level " + std::to_string(c.unlocked + 2);
        // With 99 unlocked the first locked level is "Level 101", which belongs to the following
        // page and is not among the 100 items shown, so there is nothing to check.
        if (c.unlocked % 100 != 99) {
            EXPECT_EQ(game.Label(firstLocked), "");
            EXPECT_FALSE(Interactable(firstLocked.c_str()));
        }
        // Closed before the next case, so that each case goes through a fresh opening with its own
        // unlocked stage.
        a().closeMenuEvent.Raise(a().levelMenuID.Value);
        game.Frames(1);
    }
}

// Play goes on from the furthest stage, whichever was replayed last; that is the level marked.
TEST_F(Screens, LevelSelectMarksTheLevelPlayWouldStart) {
    // 12 also clears the ten-stage gate of Extreme mode, without which the click on the mode
    // button further down would do nothing.
    user().unlocked_stage = 12;
    user().unlocked_extreme_stage = 2;
    a().gameStateSO.SelectStage(game::GameMode::Normal, 3);  // a replay of stage 4 ended
    Open(a().levelMenuID);
    EXPECT_TRUE(Shown("Level 13", "CurrentMarker"));
    EXPECT_FALSE(Shown("Level 4", "CurrentMarker"));
    EXPECT_FALSE(Shown("Level 1", "CurrentMarker"));
    game.Click("ExtremeModeButton");
    // The marker follows the mode shown: unlocked_extreme_stage 2 gives "Level 3", and the Normal
    // marker on "Level 13" goes away.
    EXPECT_TRUE(Shown("Level 3", "CurrentMarker"));
    EXPECT_FALSE(Shown("Level 13", "CurrentMarker"));
}

TEST_F(Screens, LevelSelectOpensOnTheModePlayWouldStart) {
    user().unlocked_stage = 12;
    user().unlocked_extreme_stage = 2;
    // Stage 1 would be "Level 2", yet the marker is expected on "Level 3": the selected mode
    // decides which list opens, and the furthest stage of that mode decides the marker.
    a().gameStateSO.SelectStage(game::GameMode::Extreme, 1);  // as the mode menu leaves it
    Open(a().levelMenuID);
    EXPECT_TRUE(game.IsShown("ExtremeModeTitle"));
    EXPECT_TRUE(Shown("Level 3", "CurrentMarker"));
    a().closeMenuEvent.Raise(a().levelMenuID.Value);
    game.Frames(1);
    // The same split for Normal mode: stage 5 is "Level 6", while the marker stays with
    // unlocked_stage 12 on "Level 13".
    a().gameStateSO.SelectStage(game::GameMode::Normal, 5);
    Open(a().levelMenuID);
    EXPECT_TRUE(game.IsShown("NormalModeTitle"));
    EXPECT_TRUE(Shown("Level 13", "CurrentMarker"));
}

TEST_F(Screens, TheNextPageAfterTheHundredthLevelHoldsOnlyLockedLevelsAndKeepsTheScroll) {
    // 99 opens "Level 100", the last of its page. This is the case where the next page can be
    // reached although all of its levels are locked.
    user().unlocked_stage = 99;
    Open(a().levelMenuID);
    auto* view = game.Find("LevelScroll")->GetComponent<engine::UiScrollView>();
    game.Frames(1);
    // Kept for the comparison after the page turn. It has to be above zero, or an offset reset to
    // the top would pass unnoticed.
    const float offset = view->scrollOffset().y;
    EXPECT_GT(offset, 0.0f) << "level 100 sits low on the page, so the grid scrolls to it";
    game.Click("NextPageButton");
    EXPECT_EQ(game.Find("LevelMenu")->GetComponent<game::LevelMenu>()->currentPage, 1);
    EXPECT_EQ(game.Label("Level 101"), "");
    EXPECT_FALSE(Interactable("Level 101"));
    EXPECT_FALSE(Interactable("Level 200"));
    EXPECT_FALSE(game.IsShown("NextPageButton"));
    EXPECT_TRUE(game.IsShown("PreviousPageButton"));
    EXPECT_FLOAT_EQ(view->scrollOffset().y, offset);
    // rfind with position 0 tries a match at the start of the string alone, so a result of 0 means
    // "starts with". The level range after the prefix depends on the scroll and is left open.
    EXPECT_EQ(game.Label("PageText").rfind("Page 2 · ", 0), 0u) << game.Label("PageText");
    game.Click("PreviousPageButton");
    EXPECT_EQ(game.Label("Level 100"), "100");
}

TEST_F(Screens, LevelSelectsPageLabelNamesTheLevelsInViewAsTheGridScrolls) {
    user().unlocked_stage = 24;
    Open(a().levelMenuID);
    engine::Canvas& canvas = *scene().GetSystem<engine::Canvas>();
    const engine::Rect view = canvas.GetScreenRect(*game.Find("LevelScroll"));
    // The first and the last level whose row has its middle inside the scroll view, as the player sees them.
    auto inView = [&] {
        int first = 0;
        int last = 0;
        for (int level = 1; level <= 100; ++level) {
            const engine::Rect r = canvas.GetScreenRect(*game.Find("Level " + std::to_string(level)));
            const float middle = r.y + r.h * 0.5f;
            // A row that is partly cut off counts as long as its middle is inside. For a view from
            // 300 to 1300, a row at 270 with height 80 has its middle at 310 and counts; at 250
            // the middle is 290 and it does not.
            if (middle < view.y || middle > view.y + view.h) continue;
            if (first == 0) first = level;
            last = level;
        }
        return "Page 1 · " + std::to_string(first) + "–" + std::to_string(last);
    };
    game.Frames(1);
    const std::string opened = game.Label("PageText");
    EXPECT_EQ(opened, inView());
    const engine::Vector2 middle{view.x + view.w * 0.5f, view.y + view.h * 0.5f};
    game.Drag(middle, {middle.x, middle.y - 500.0f});
    // Gives the grid time to come to rest after the drag, so that the label and the rectangles
    // describe the same position.
    game.Advance(1.5);
    EXPECT_NE(game.Label("PageText"), opened);
    EXPECT_EQ(game.Label("PageText"), inView());
    // Two drags in the opposite direction, each over nearly the full height of the view, bring the
    // grid back to its top, where the range has to begin at level 1.
    game.Drag({middle.x, view.y + 20.0f}, {middle.x, view.y + view.h - 20.0f});
    game.Drag({middle.x, view.y + 20.0f}, {middle.x, view.y + view.h - 20.0f});
    game.Advance(1.5);
    EXPECT_EQ(game.Label("PageText").rfind("Page 1 · 1–", 0), 0u) << game.Label("PageText");
    EXPECT_EQ(game.Label("PageText"), inView());
}

TEST_F(Screens, ExtremeModeStaysLockedUntilTenNormalStagesAreDone) {
    int& refreshes = Count(a().refreshPlayerInfoEvent);
    // One short of the ten stages needed. The Extreme progress of 4 is set on purpose: it must not
    // open the mode, since only the Normal count matters.
    user().unlocked_stage = 9;
    user().unlocked_extreme_stage = 4;
    Open(a().levelMenuID);
    ASSERT_TRUE(game.IsShown("ExtremeModeLocked"));
    std::string lockText = Text("Extreme Mode Locked Description");
    // The text is localized with a placeholder, so the expected string is built the same way. If
    // the placeholder were missing, find would return npos and replace would throw, which fails
    // the test.
    lockText.replace(lockText.find("{0}"), 3, "10");
    EXPECT_EQ(game.Label("LockText"), lockText);
    game.Click("ExtremeModeButton");
    // The button for going back to Normal appears once Extreme is shown, so its absence proves
    // that the click changed nothing.
    EXPECT_FALSE(game.IsShown("NormalModeButton")) << "the switch does nothing while locked";
    EXPECT_EQ(a().gameStateSO.currentGameMode, game::GameMode::Normal);
    EXPECT_EQ(refreshes, 0);
    a().closeMenuEvent.Raise(a().levelMenuID.Value);

    user().unlocked_stage = 10;
    Open(a().levelMenuID);
    EXPECT_FALSE(game.IsShown("ExtremeModeLocked"));
    game.Click("ExtremeModeButton");
    EXPECT_EQ(a().gameStateSO.currentGameMode, game::GameMode::Extreme);
    // Switching the mode also selects the furthest stage of that mode, here unlocked_extreme_stage
    // 4, which is "Level 5" and the last one open below.
    EXPECT_EQ(a().gameStateSO.currentStage, 4);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(game.IsShown("ExtremeModeTitle"));
    EXPECT_FALSE(game.IsShown("NormalModeTitle"));
    EXPECT_EQ(game.Label("Level 5"), "5");
    EXPECT_EQ(game.Label("Level 6"), "");

    // The mode shown is kept to the next opening; switching back makes the Normal stage current again.
    a().closeMenuEvent.Raise(a().levelMenuID.Value);
    Open(a().levelMenuID);
    EXPECT_TRUE(game.IsShown("NormalModeButton"));
    game.Click("NormalModeButton");
    EXPECT_EQ(a().gameStateSO.currentGameMode, game::GameMode::Normal);
    EXPECT_EQ(a().gameStateSO.currentStage, 10);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(Screens, ClickingAnExtremeLevelSetsModeAndStageBeforeTheRestart) {
    user().unlocked_stage = 20;
    user().unlocked_extreme_stage = 8;
    std::vector<std::pair<game::GameMode, int>> restarts;
    // Reads mode and stage while the restart event is being raised. If the menu raised it before
    // setting them, the old values would be recorded here, even if they were right by the end of
    // the click.
    Probe(a().gameRestartEvent, [this, &restarts] {
        restarts.emplace_back(a().gameStateSO.currentGameMode, a().gameStateSO.currentStage);
    });
    Open(a().levelMenuID);
    game.Click("ExtremeModeButton");
    // Changing the mode selects a stage but starts no round; only a click on a level does.
    ASSERT_TRUE(restarts.empty());
    game.Click("Level 7");
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].first, game::GameMode::Extreme);
    EXPECT_EQ(restarts[0].second, 6);
    EXPECT_FALSE(game.IsShown("LevelMenu")) << "the round starts in view";
    Open(a().levelMenuID);   // it reopens in Extreme mode
    // "Level 10" is stage 9, above the unlocked 8, so the count of restarts has to stay at one.
    game.Click("Level 10");  // locked: not interactable
    EXPECT_EQ(restarts.size(), 1u);
}

// Settings ----------------------------------------------------------------------------------------------

TEST_F(Screens, ALanguageSwitchRelocalizesEveryScreenWithItsFont) {
    Open(a().levelMenuID);  // shown once, then closed: its labels must follow while closed
    a().closeMenuEvent.Raise(a().levelMenuID.Value);
    Open(a().settingsMenuID);
    EXPECT_EQ(game.Label("SettingsMenu/Panel/Title"), Text("Settings"));

    struct Case {
        int entry;
        const char* code;
        engine::FontFamily font;
    };
    // The entry is the position in the dropdown. English comes last, so the change back from a
    // Chinese font to the Latin one is covered too.
    for (const Case c : {Case{1, "ZH_TW", engine::FontFamily::TraditionalChinese},
                         Case{2, "ZH_CN", engine::FontFamily::SimplifiedChinese},
                         Case{0, "EN", engine::FontFamily::Latin}}) {
        SCOPED_TRACE(c.code);
        game.Click("LanguageDropdown");
        game.Click("Item " + std::to_string(c.entry));
        // Both are checked because they are separate: the localization in use now, and the
        // preference that the restart below depends on.
        EXPECT_EQ(a().localization.Localization(), c.code);
        EXPECT_EQ(a().playerPrefSO.Language(), c.code);
        EXPECT_EQ(game.Label("SettingsMenu/Panel/Title"), Text("Settings"));
        EXPECT_EQ(LabelOf("SettingsMenu/Panel/Title")->fontFamily(), c.font);
        EXPECT_EQ(LabelOf("SettingsMenu/Panel/SettingsCloseButton")->fontFamily(), c.font);
        // The closed level select follows at once, code-written texts included.
        engine::UiText* lock = LabelOf("LevelMenu/BottomBar/ExtremeModeButton/ExtremeModeLocked/LockText");
        // Asserted rather than expected, because the pointer is used right after.
        ASSERT_NE(lock, nullptr);
        std::string lockText = Text("Extreme Mode Locked Description");
        lockText.replace(lockText.find("{0}"), 3, "10");
        EXPECT_EQ(lock->text(), lockText);
        EXPECT_EQ(lock->fontFamily(), c.font);
        EXPECT_EQ(LabelOf("LevelMenu/Header/NormalModeTitle")->text(), Text("Normal Mode"));
    }

    game.Click("LanguageDropdown");
    game.Click("Item 1");
    game.Restart();
    EXPECT_EQ(a().localization.Localization(), "ZH_TW") << "the choice survives a restart";
    Open(a().settingsMenuID);
    // The dropdown shows the language's name in the language now in use, so the expected text is
    // looked up after the restart.
    EXPECT_EQ(game.Label("LanguageDropdown"), Text("Traditional Chinese"));
}

TEST_F(Screens, TheSwitchesSilencePlayingSoundsAtOnce) {
    auto* audio = scene().Find("AudioManager")->GetComponent<game::AudioManager>();
    ASSERT_NE(audio, nullptr);
    // The event carries a pointer to this local object, so the sound is stopped at the end of the
    // test, before the object goes out of scope.
    game::AudioSO loop;
    loop.name = "test loop";
    loop.audioClip = a().sounds.eat.audioClip;
    loop.secondHalfLoopingClip = a().sounds.eat.audioClip;
    a().playSfxEvent.Raise(&loop);
    game.Frames(1);
    // Looping sounds are kept under their name, and at() throws for a name that is absent, so the
    // entry is asserted first. The player found here is the one whose volume is watched while the
    // switches are clicked.
    ASSERT_TRUE(audio->loopAudioSources.count("test loop"));
    engine::SoundPlayer* sfx = audio->loopAudioSources.at("test loop");
    ASSERT_TRUE(sfx->IsPlaying());
    ASSERT_GT(sfx->volume(), 0.0f);
    // Playing and audible is checked first for both players; otherwise a volume of zero after the
    // switch would prove nothing.
    ASSERT_TRUE(audio->bgmAudioSource->IsPlaying());
    ASSERT_GT(audio->bgmAudioSource->volume(), 0.0f);

    Open(a().settingsMenuID);
    game.Click("SoundToggle");
    EXPECT_EQ(a().playerPrefSO.SfxVolume(), 0.0f);
    EXPECT_EQ(sfx->volume(), 0.0f);
    EXPECT_FALSE(Shown("SoundToggle", "On"));
    EXPECT_TRUE(Shown("SoundToggle", "Off"));
    game.Click("MusicToggle");
    EXPECT_EQ(a().playerPrefSO.BgmVolume(), 0.0f);
    EXPECT_EQ(audio->bgmAudioSource->volume(), 0.0f);

    game.Click("SoundToggle");
    EXPECT_EQ(a().playerPrefSO.SfxVolume(), 1.0f);
    // The same player, still held from before, has to become audible again without a new play
    // event.
    EXPECT_GT(sfx->volume(), 0.0f);
    EXPECT_TRUE(Shown("SoundToggle", "On"));
    audio->StopSfx(&loop);
}

// Gacha -------------------------------------------------------------------------------------------------

class Gacha : public Screens {
  protected:
    game::GachaMenu& menu() { return *game.Find("GachaMenu")->GetComponent<game::GachaMenu>(); }
    int& RollSounds() {
        counters.push_back(std::make_unique<int>(0));
        int& count = *counters.back();
        Probe(a().playSfxEvent, [this, &count](game::AudioSO* const& s) {
            // The channel carries other sounds as well, so the probe compares the address with the
            // shared roll sound and counts nothing else.
            if (s == &a().sounds.gachaRoll) ++count;
        });
        return count;
    }
    // With every item owned, whichever prize is drawn is a duplicate, so the cost of a spin no
    // longer depends on chance.
    void OwnAll() {
        for (const game::EquipModel& item : a().data.equipCollection.Array())
            a().playerPrefSO.AddEquip(item.id);
    }
};

TEST_F(Gacha, ASpinOnANewItemCostsFiveThousandAndRollsForTwoPointEightSeconds) {
    // Exactly one spin: 5,000 - 5,000 leaves 0, which lets the test also see the button turned off
    // for lack of gold.
    user().gold = 5000;
    int& sounds = RollSounds();
    Open(a().gachaMenuID);
    EXPECT_EQ(game.Label("GachaGoldText"), "5,000");
    EXPECT_EQ(game.Label("PriceText"), "5,000");
    EXPECT_TRUE(Interactable("SpinButton"));
    EXPECT_FALSE(game.IsShown("SpinBlackOverlay"));

    game.Click("SpinButton");
    EXPECT_EQ(user().gold, 0) << "charged before the roll";
    EXPECT_EQ(a().playerPrefSO.UserEquipCount(), 1);
    // The prize is added at the click, before the roll is shown, so it can be read here and
    // compared with where the highlight stops.
    const std::int64_t prize = user().user_equips.back().equip_id;
    EXPECT_FALSE(a().playerPrefSO.IsEquippedEquip(prize));
    // Every control is off while it rolls, and the screen refuses to close.
    for (const char* control : {"SpinButton", "VideoButton", "GachaCloseButton", "OddsButton"})
        EXPECT_FALSE(Interactable(control)) << control;
    // The model already owns the prize, but its tile must stay off during the roll; it is expected
    // to open only once the spin has ended.
    EXPECT_FALSE(Interactable(("GachaItem " + std::to_string(prize)).c_str()));
    game.Click("GachaCloseButton");
    // The button is off, so the close channel is raised directly too; the screen has to refuse
    // that path by itself.
    a().closeMenuEvent.Raise(a().gachaMenuID.Value);
    game.Frames(1);
    EXPECT_TRUE(game.IsShown("GachaMenu"));

    // Six hops 0.4 s apart, then the prize for 0.4 s: a roll sound at each.
    const double start = scene().clock().Time() - 2.0 / 60.0;  // the click's press and release frames
    // Advances to 2.3 s after the click, whatever the steps above took. The hops sound at 0, 0.4,
    // 0.8, 1.2, 1.6 and 2.0 s, which makes six; the prize follows at 2.4 s.
    game.Advance(2.3 - (scene().clock().Time() - start));
    EXPECT_EQ(sounds, 6);
    EXPECT_TRUE(menu().isSpinningGacha);
    // Now at 2.45 s, just past the prize's sound, the seventh and last.
    game.Advance(0.15);
    EXPECT_EQ(sounds, 7);
    EXPECT_EQ(menu().lastSpinGachaItem, prize);
    EXPECT_TRUE(Shown("GachaItem " + std::to_string(prize), "RollHighlight"));
    // The spin ends at 2.4 + 0.4 = 2.8 s, so it is checked on both sides: still rolling at 2.75 s
    // and over at 2.85 s.
    game.Advance(2.75 - (scene().clock().Time() - start));
    EXPECT_TRUE(menu().isSpinningGacha);
    game.Advance(0.1);
    EXPECT_FALSE(menu().isSpinningGacha);
    EXPECT_EQ(sounds, 7);
    EXPECT_FALSE(Shown("GachaItem " + std::to_string(prize), "RollHighlight"));
    EXPECT_EQ(game.Label("GachaGoldText"), "0");
    EXPECT_FALSE(Interactable("SpinButton")) << "no gold for another spin";
    EXPECT_TRUE(game.IsShown("SpinBlackOverlay"));
    EXPECT_TRUE(Interactable(("GachaItem " + std::to_string(prize)).c_str())) << "the prize is owned now";
    EXPECT_TRUE(Interactable("GachaCloseButton"));

    // The reveal: the prize large, marked new, for a moment, and it takes no taps.
    ASSERT_TRUE(game.IsShown("GachaMenu/Reveal"));
    EXPECT_TRUE(game.IsShown("GachaMenu/Reveal/New"));
    EXPECT_FALSE(game.IsShown("GachaMenu/Reveal/Refund/Label"));
    EXPECT_EQ(game.Find("GachaMenu/Reveal/WonItem")->GetComponent<engine::UiImage>()->sprite,
              a().data.equipCollection.Get(prize)->image);
    // The topmost object at this point is "Preview" and not part of the reveal, so a tap there
    // passes through. The null check keeps a miss from crashing the test; it compares as an empty
    // name.
    EXPECT_EQ(game.TopmostAt({540, 540}) ? game.TopmostAt({540, 540})->name : "", "Preview")
        << "the reveal takes the taps meant for the screen";
    game.Snapshot("gacha-reveal");
    // The reveal began when the spin ended, slightly before this line, so a further full
    // REVEAL_SECONDS is enough to outlast it.
    game.Advance(game::GachaMenu::REVEAL_SECONDS);
    EXPECT_FALSE(game.IsShown("GachaMenu/Reveal"));
}

TEST_F(Gacha, ASpinOnAnOwnedItemCostsHalfAndAddsNothing) {
    OwnAll();
    const int owned = a().playerPrefSO.UserEquipCount();
    // Enough for two spins on duplicates: 7,500 - 2,500 = 5,000, which still meets the full price,
    // then 5,000 - 2,500 = 2,500, which does not. The button asks for the full 5,000 even though a
    // duplicate costs half.
    user().gold = 7500;
    Open(a().gachaMenuID);
    game.Click("SpinButton");
    EXPECT_EQ(user().gold, 5000);
    EXPECT_EQ(a().playerPrefSO.UserEquipCount(), owned);
    // Longer than the 2.8 s roll, so the controls are back on before the next click.
    game.Advance(3.0);
    EXPECT_TRUE(Interactable("SpinButton"));
    game.Click("SpinButton");
    game.Advance(3.0);
    EXPECT_EQ(user().gold, 2500);
    EXPECT_FALSE(Interactable("SpinButton")) << "2,500 left: below the price of a spin";
    // The reveal says what a duplicate gives back.
    ASSERT_TRUE(game.IsShown("GachaMenu/Reveal"));
    EXPECT_FALSE(game.IsShown("GachaMenu/Reveal/New"));
    std::string refund = Text("Duplicate Refund {0}");
    refund.replace(refund.find("{0}"), 3, "2,500");
    EXPECT_EQ(game.Label("GachaMenu/Reveal/Refund"), refund);
    // The stored profile carries the charge.
    game.Restart();
    EXPECT_EQ(user().gold, 2500);
}

TEST_F(Gacha, RapidTapsNeverTakeTheGoldBelowZero) {
    user().gold = 5000;
    Open(a().gachaMenuID);
    for (int i = 0; i < 6; ++i) {
        const engine::Rect r = game.runtime().canvas().GetScreenRect(*game.Find("SpinButton"));
        game.Tap({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        // Calling the handler goes around the button's interactable state, so the handler itself
        // has to turn down a second spin while one is rolling.
        menu().OnSpinGachaClick();  // a tap that reaches the screen however it is wired
    }
    EXPECT_EQ(user().gold, 0);
    EXPECT_EQ(a().playerPrefSO.UserEquipCount(), 1);
    game.Advance(3.0);
    // The roll is over by now, so it can no longer be the reason for a refusal; what must stop
    // this spin is the gold, which is 0.
    menu().OnSpinGachaClick();
    game.Frames(1);
    EXPECT_EQ(user().gold, 0);
    EXPECT_FALSE(menu().isSpinningGacha);
}

TEST_F(Gacha, AWatchedVideoPaysTwoThousandFiveHundred) {
    engine::AdsSettings settings;
    // Ready without delay, finished and only half a second long, so the reward arrives after a
    // short, predictable wait.
    settings.readyDelaySeconds = 0.0;
    settings.outcome = engine::AdOutcome::Finish;
    settings.videoSeconds = 0.5;
    game.runtime().ads().SetSettings(settings);
    // The scene's ads front, until the scene assembly builds one.
    if (!game::VideoAdsManager::Instance(scene()))
        scene()
            .CreateObject("VideoAdsManager")
            .AddComponent<game::VideoAdsManager>(game.runtime().ads(), game.runtime().data().ads.gameId);
    game.Frames(2);

    int& saves = Count(a().refreshPlayerInfoEvent);
    user().gold = 2500;
    Open(a().gachaMenuID);
    EXPECT_FALSE(Interactable("SpinButton"));
    EXPECT_EQ(engine::Canvas::GetLabelText(*At("VideoButton", "Reward")), "2,500")
        << "the amount, without a sign";
    game.Click("VideoButton");
    // Stops at the frame in which the gold changes, or after 120 frames, which is about 2 s at 60
    // frames per second and well over the 0.5 s video. Without that bound a missing reward would
    // hang the test.
    for (int i = 0; i < 120 && user().gold == 2500; ++i)
        game.Frames(1);
    EXPECT_EQ(user().gold, 5000);
    EXPECT_GE(saves, 1);
    // The reward has reached the model; the extra frames let the label and the button follow it.
    game.Frames(2);
    EXPECT_EQ(game.Label("GachaGoldText"), "5,000");
    EXPECT_TRUE(Interactable("SpinButton")) << "the reward may pay for a spin at once";
    EXPECT_FALSE(game.IsShown("VideoLoading"));
}

TEST_F(Gacha, TappingOwnedItemsSwapsWhatIsWornInTheirSlot) {
    // 101 and 102 share the eyewear slot and 201 belongs to another, so the test can tell a swap
    // within a slot from an effect on other slots.
    a().playerPrefSO.AddEquip(101);
    a().playerPrefSO.AddEquip(102);
    a().playerPrefSO.AddEquip(201);
    std::vector<bool> uploads;
    Probe(a().networkSaveMeEvent, [&uploads](const bool& background) { uploads.push_back(background); });
    Open(a().gachaMenuID);
    // The gacha's picture of the character; the start menu beneath wears the same items.
    auto sprite = [this](const char* slot) {
        engine::GameObject* o = game.Find(std::string("GachaMenu/Preview/Character/") + slot + "/Picture");
        return o && o->activeInHierarchy() ? o->GetComponent<engine::UiImage>()->sprite : nullptr;
    };
    EXPECT_EQ(sprite("EyewearSlot"), nullptr);

    // Put on first, so that it is already worn when 101 and 102 trade places.
    game.Click("GachaItem 201");
    game.Click("GachaItem 101");
    EXPECT_TRUE(a().playerPrefSO.IsEquippedEquip(101));
    EXPECT_TRUE(Shown("GachaItem 101", "EquippedBorder"));
    EXPECT_EQ(sprite("EyewearSlot"), a().data.equipCollection.Get(101)->image);

    game.Click("GachaItem 102");
    EXPECT_FALSE(a().playerPrefSO.IsEquippedEquip(101));
    EXPECT_TRUE(a().playerPrefSO.IsEquippedEquip(102));
    EXPECT_TRUE(a().playerPrefSO.IsEquippedEquip(201)) << "another slot is left alone";
    EXPECT_FALSE(Shown("GachaItem 101", "EquippedBorder"));
    EXPECT_TRUE(Shown("GachaItem 102", "EquippedBorder"));
    EXPECT_EQ(sprite("EyewearSlot"), a().data.equipCollection.Get(102)->image);
    // Three clicks, three saves: the swap from 101 to 102 takes one off and puts the other on but
    // uploads once.
    EXPECT_EQ(uploads, (std::vector<bool>{false, false, false})) << "each wear change is a foreground save";

    // The stored profile carries the worn flags.
    const auto stored = nlohmann::json::parse(game.runtime().store().GetString("user"));
    // Keyed by id, so the comparison does not depend on the order in which the items were stored.
    // Item 101 must still be listed, owned but not worn.
    std::map<std::int64_t, bool> worn;
    for (const auto& e : stored.at("user_equips"))
        worn[e.at("equip_id").get<std::int64_t>()] = e.at("is_equipped").get<bool>();
    EXPECT_EQ(worn, (std::map<std::int64_t, bool>{{101, false}, {102, true}, {201, true}}));

    // A worn item tapped again comes off; an item not owned stays black and cannot be tapped.
    game.Click("GachaItem 102");
    // -1 stands for a slot with nothing in it.
    EXPECT_EQ(a().playerPrefSO.GetEquipAtSlot(game::EquipType::Eyewear), -1);
    EXPECT_EQ(sprite("EyewearSlot"), nullptr);
    EXPECT_EQ(At("GachaItem 103", "Preview")->GetComponent<engine::UiImage>()->color, engine::Color::Black());
    game.Click("GachaItem 103");
    EXPECT_FALSE(a().playerPrefSO.HasEquip(103));
}

TEST_F(Gacha, TheOddsPanelListsEveryItemWithItsChanceAndTheDuplicatePrice) {
    // The only item owned, so the "Owned" mark has to show in its row and stay hidden in the
    // others.
    a().playerPrefSO.AddEquip(205);
    Open(a().gachaMenuID);
    game.Click("OddsButton");
    ASSERT_TRUE(game.IsShown("OddsPanel"));
    const auto& items = a().data.equipCollection.Array();
    for (const game::EquipModel& item : items) {
        const std::string row = "Odds " + std::to_string(item.id);
        // Each row shows the same 5%, which is what twenty equally likely items give (100 / 20).
        // The description below takes its number from the collection, but this text is fixed, so a
        // collection of another size needs a new value here.
        EXPECT_EQ(engine::Canvas::GetLabelText(*At(row, "Chance")), "5%") << row;
        EXPECT_EQ(Shown(row, "Owned"), item.id == 205) << row;
    }
    std::string description = Text("Gacha Odds Description {0}");
    description.replace(description.find("{0}"), 3, std::to_string(items.size()));
    EXPECT_EQ(game.Label("GachaMenu/OddsPanel/Card/Description"), description);
    EXPECT_NE(game.Label("GachaMenu/OddsPanel/Card/Duplicate").find("2,500"), std::string::npos);
    // Closing the screen (the back key, the close channel) closes the panel first.
    a().closeMenuEvent.Raise(a().gachaMenuID.Value);
    game.Frames(1);
    EXPECT_FALSE(game.IsShown("OddsPanel"));
    // One raise closes the panel and no more; the screen beneath has to stay open.
    EXPECT_TRUE(game.IsShown("GachaMenu"));
}

}  // namespace
