#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/profile/PlayerEquipSlot.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LogCapture.h"

TEST(StartUp, TheGameStartsHeadlessAndRunsOnTheFixedFrameTime) {
    testsupport::GameHarness game;
    ASSERT_NE(&game.runtime(), nullptr);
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
    assets->playerPrefSO.userModel().unlocked_stage = 12;
    assets->playerPrefSO.userModel().unlocked_extreme_stage = 3;
    assets->playerPrefSO.SaveUserInPlayerPref();

    testsupport::LogCapture log;
    game.Restart();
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
    game.Frames(1);
    game.Click("TestPanel");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(game.Label("TestPanel"), "Press me");
}

// A player who wears an item sees it on the character from the start, not only after a lost round.
TEST(StartUp, TheCharacterWearsTheStoredItemsFromTheFirstFrames) {
    testsupport::GameHarness game;
    app::SharedAssets* a = game.runtime().assets();
    const std::int64_t hat = [&] {
        for (const game::EquipModel& e : a->data.equipCollection.Array())
            if (e.equipType == game::EquipType::Headwear) return e.id;
        throw std::runtime_error("the catalogue has no headwear");
    }();
    a->playerPrefSO.AddEquip(hat);
    a->playerPrefSO.Equip(hat, true);
    a->playerPrefSO.SaveUserInPlayerPref();

    game.Restart();
    a = game.runtime().assets();
    ASSERT_EQ(a->playerPrefSO.GetEquipAtSlot(game::EquipType::Headwear), hat);
    engine::GameObject* player = game.runtime().scene().Find("Player");
    ASSERT_NE(player, nullptr);
    const auto headwear = [&]() -> const engine::SpriteRenderer* {
        std::vector<game::PlayerEquipSlot*> slots;
        player->GetComponentsInChildren(slots);
        for (const game::PlayerEquipSlot* slot : slots)
            if (slot->equipType == game::EquipType::Headwear) return slot->spriteRenderer;
        return nullptr;
    };
    game.Frames(3);
    ASSERT_NE(headwear(), nullptr);
    EXPECT_TRUE(headwear()->isActiveAndEnabled()) << "the hat is not shown after start-up";
    EXPECT_EQ(headwear()->sprite, a->data.equipCollection.Get(hat)->image);

    game.Click("StartMenu/PlayButton");
    game.Click("TutorialTapArea");
    game.Advance(2.0);
    EXPECT_TRUE(headwear()->isActiveAndEnabled()) << "the hat is not shown in the first round";
}
