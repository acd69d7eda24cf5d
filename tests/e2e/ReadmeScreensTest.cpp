// Every screen the README shows, walked to as a player does, its main texts checked in each language, and
// saved as the README's picture when `./dev screenshots` asks for them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "engine/Scene.h"
#include "engine/ads/AdsService.h"
#include "game/menus/InGameUi.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

class ReadmeScreens : public ::testing::TestWithParam<const char*> {
  protected:
    ReadmeScreens() {
        a().localization.SetLocalization(GetParam());
        a().playerPrefSO.SetLanguage(GetParam());
        a().updateLocaleEvent.Raise();
        game.Frames(1);
    }
    app::SharedAssets& a() { return *game.runtime().assets(); }
    std::string Text(const char* key) { return a().localization.GetTextByKey(key); }
    // The screens whose texts are new are shown in every language; the others in English.
    void SnapshotInEnglish(const std::string& screen) {
        if (std::string(GetParam()) == "EN") game.Snapshot(screen);
    }
    // The picture's name: English keeps the plain name, the others carry their language.
    std::string Name(const std::string& screen) {
        const std::string code = GetParam();
        if (code == "EN") return screen;
        return screen + (code == "ZH_CN" ? "-zh-cn" : "-zh-tw");
    }
    void Back() {
        a().closeMenuEvent.Raise(a().settingsMenuID.Value);
        game.Frames(1);
    }

    GameHarness game;
};

}  // namespace

TEST_P(ReadmeScreens, TheNewScreensOfARoundAndTheSettings) {
    a().playerPrefSO.userModel().unlocked_stage = 4;
    game.Frames(2);
    ASSERT_TRUE(game.IsShown("DailyGiftButton")) << "a new profile's first gift is due";
    game.Snapshot(Name("start-menu"));

    game.Click("StartMenu/SettingsButton");
    EXPECT_EQ(game.Label("SettingsMenu/Panel/VibrationRow/Caption"), Text("Vibration"));
    game.Snapshot(Name("settings"));
    game.Click("SettingsCloseButton");

    game.Click("StartMenu/PlayButton");
    ASSERT_TRUE(game.IsShown("TutorialTapArea"));
    SnapshotInEnglish("tutorial");
    game.Click("TutorialTapArea");
    game.Advance(2.5);

    // Paused.
    a().openMenuEvent.Raise(a().inGameUiID.Value);
    game.Frames(1);
    game.Find("InGameUi")->GetComponent<game::InGameUi>()->Pause();
    game.Frames(1);
    ASSERT_TRUE(game.IsShown("PauseMenu"));
    EXPECT_EQ(game.Label("PauseMenu/Panel/Title"), Text("Paused"));
    EXPECT_EQ(game.Label("ResumeButton"), Text("Resume"));
    EXPECT_EQ(game.Label("PauseHomeButton"), Text("Home"));
    game.Snapshot(Name("pause"));
    game.Click("ResumeButton");
    game.Advance(2.0);

    // Won, with Home beside Next Stage and the gold counted up.
    a().playerStateSO.score = 1250;
    a().levelCompleteEvent.Raise();
    ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("LevelCompleteHomeButton"); }));
    game.Advance(0.8);
    EXPECT_EQ(game.Label("LevelCompleteHomeButton"), Text("Home"));
    game.Snapshot(Name("level-complete"));
    game.Click("NextStageButton");
    game.Click("TutorialTapArea");
    game.Advance(2.0);

    // Lost to a wrong food: the revive offer running, with Retry and Home beside it.
    a().playerStateSO.wrongFoodId = a().gameStateSO.foodList().back();
    a().gameOverEvent.Raise();
    ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("GameOverMenu"); }));
    game.Advance(1.0);
    ASSERT_TRUE(game.IsShown("ReviveOffer"));
    ASSERT_TRUE(game.IsShown("RetryButton"));
    EXPECT_EQ(game.Label("GameOverCloseButton"), Text("Home"));
    EXPECT_EQ(game.Label("RetryButton"), Text("Retry"));
    game.Snapshot(Name("game-over"));
    game.Click("GameOverCloseButton");

    // The back key's question on the start menu.
    ASSERT_TRUE(game.IsShown("StartMenu"));
    a().openMenuEvent.Raise(a().quitMenuID.Value);
    game.Frames(1);
    EXPECT_EQ(game.Label("QuitMenu/Panel/Title"), Text("Quit?"));
    EXPECT_EQ(game.Label("QuitButton"), Text("Quit"));
    game.Snapshot(Name("quit"));
}

TEST_P(ReadmeScreens, LevelSelectAndTheGacha) {
    a().playerPrefSO.userModel().unlocked_stage = 23;
    a().playerPrefSO.userModel().unlocked_extreme_stage = 4;
    a().playerPrefSO.userModel().gold = 12000;
    a().gameStateSO.SelectStage(game::GameMode::Normal, 23);
    // The levels done carry one to three stars by their best scores.
    for (int stage = 0; stage < 23; ++stage) {
        const int chain = a().data.levelCollection.GetCurrentLevelSO(stage)->comboSequenceSize * (stage + 1);
        const int scores[] = {chain, chain * 3 / 2 + 1, chain * 2};
        a().playerPrefSO.RecordStageBest(0, stage, scores[stage % 3]);
    }
    game.Frames(1);
    game.Click("StartMenu/LevelSelectButton");
    game.Snapshot(Name("level-select-normal"));
    game.Click("ExtremeModeButton");
    SnapshotInEnglish("level-select-extreme");
    game.Click("LevelCloseButton");
    a().playerPrefSO.AddEquip(201);
    a().playerPrefSO.Equip(201, true);
    game.Click("StartMenu/GachaButton");
    ASSERT_TRUE(game.IsShown("GachaMenu"));
    SnapshotInEnglish("gacha");
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, ReadmeScreens, ::testing::Values("EN", "ZH_CN", "ZH_TW"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The stand-in video speaks the player's language too, in the typeface that language needs.
TEST(VideoOverlay, ItsTextsFollowTheLanguage) {
    testsupport::GameHarness game;
    app::SharedAssets& a = *game.runtime().assets();
    EXPECT_EQ(game.runtime().ads().overlayTexts().skip, "Skip");
    a.localization.SetLocalization("ZH_TW");
    a.updateLocaleEvent.Raise();
    game.Frames(1);
    const engine::AdsOverlayTexts& texts = game.runtime().ads().overlayTexts();
    EXPECT_EQ(texts.skip, a.localization.GetTextByKey("Skip"));
    EXPECT_EQ(texts.title, a.localization.GetTextByKey("Rewarded Video"));
    EXPECT_EQ(texts.watching, a.localization.GetTextByKey("Watch to the end to earn your reward"));
    EXPECT_NE(texts.skip, "Skip");
    EXPECT_EQ(texts.family, engine::FontFamily::TraditionalChinese);
    game.Advance(1.5);  // the video loads
    ASSERT_TRUE(game.runtime().ads().IsReady("rewardedVideo"));
    game.runtime().ads().Show("rewardedVideo");
    game.Frames(2);
    game.Snapshot("video-zh-tw");
}
