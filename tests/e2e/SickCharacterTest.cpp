// The sick moment shows the game's own character with its sick face, drawn as the round draws it: in the
// tutorial's row about wrong foods and on the game-over card, instead of an emoji face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/SharedAssets.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiShapeImage.h"
#include "game/gameplay/PlayerCharacter.h"
#include "tests/support/GameHarness.h"

namespace {

using namespace game::character_colors;

// Each test gets a game of its own. DrawnIn measures how much of an object's rectangle has a given
// color, and ExpectSickCharacter combines that with checks of the object tree, so a picture that
// exists but is not drawn fails too.
class SickCharacter : public ::testing::Test {
  protected:
    SickCharacter() : a(*game.runtime().assets()) {}

    // The share of the object's drawn pixels within a few steps of `color`.
    struct Drawn {
        // Counts of matching pixels at first; DrawnIn divides them by the pixels visited, so each
        // ends between 0 and 1.
        double skin = 0.0;
        double sickSkin = 0.0;
        double sickInk = 0.0;
    };
    Drawn DrawnIn(const engine::GameObject& object) {
        engine::Canvas& canvas = game.runtime().canvas();
        canvas.UpdateLayout();
        const engine::Rect r = canvas.GetScreenRect(object);
        // The rectangle is taken before this frame and the pixels after it, so the object should
        // be at rest by now.
        EXPECT_TRUE(game.runtime().Step(true));
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(game.runtime().window().renderer().ReadPixels(rgba, w, h));
        // Canvas units are 1080 to the picture's width. A 540 pixel wide picture gives 0.5, so a
        // rectangle at x 200 and 100 wide is sampled from column 100 to 149. The same factor
        // serves for the height.
        const double scale = static_cast<double>(w) / 1080.0;
        // Colors run from 0 to 1 and pixels from 0 to 255. Red, green and blue must each be less
        // than 12 steps off; alpha is ignored.
        const auto near = [](const std::uint8_t* p, engine::Color c) {
            return std::abs(p[0] - c.r * 255.0f) < 12 && std::abs(p[1] - c.g * 255.0f) < 12 &&
                   std::abs(p[2] - c.b * 255.0f) < 12;
        };
        Drawn d;
        int count = 0;
        for (int y = static_cast<int>(r.y * scale); y < static_cast<int>((r.y + r.h) * scale) && y < h; ++y)
            for (int x = static_cast<int>(r.x * scale); x < static_cast<int>((r.x + r.w) * scale) && x < w;
                 ++x) {
                // A rectangle that reaches over the left or top edge starts at negative pixels,
                // which have no place in the buffer and are not counted.
                if (x < 0 || y < 0) continue;
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                ++count;
                d.skin += near(p, SKIN);
                d.sickSkin += near(p, SICK_SKIN);
                d.sickInk += near(p, SICK_INK);
            }
        EXPECT_GT(count, 0) << object.name << " is not on the screen";
        // The EXPECT above only records a failure and goes on, so an empty area must not reach the
        // division.
        if (count > 0) {
            d.skin /= count;
            d.sickSkin /= count;
            d.sickInk /= count;
        }
        return d;
    }

    // The character's picture with its sick face, and no emoji drawn in its place.
    void ExpectSickCharacter(const engine::GameObject& holder) {
        const engine::GameObject* sick = holder.Find("Sick");
        // ASSERT returns from the function it stands in, which is why this helper has to return
        // void.
        ASSERT_NE(sick, nullptr);
        ASSERT_TRUE(sick->activeInHierarchy());
        const engine::GameObject* body = sick->Find("Body");
        ASSERT_NE(body, nullptr) << "the character's picture";
        EXPECT_EQ(body->GetComponent<engine::UiImage>()->color, SICK_SKIN);
        std::vector<engine::UiShapeImage*> strokes;
        body->GetComponentsInChildren(strokes);
        EXPECT_EQ(strokes.size(), 5u) << "a cross for each eye and a wavy mouth";
        const auto* picture = sick->GetComponent<engine::UiImage>();
        EXPECT_TRUE(picture == nullptr || picture->sprite == nullptr) << "an emoji, not the character";

        const Drawn d = DrawnIn(*sick);
        // The shares are of the whole rectangle, background included, so the limits are low: over
        // a fifth for the body, over a hundredth for the thin strokes.
        EXPECT_GT(d.sickSkin, 0.2) << "the green body is drawn";
        EXPECT_GT(d.sickInk, 0.01) << "the sick face is drawn";
        EXPECT_LT(d.skin, 0.01) << "no healthy skin";
    }

    // Must stay declared before `a`, which the constructor binds to this game's assets.
    testsupport::GameHarness game;
    app::SharedAssets& a;
};

TEST_F(SickCharacter, TheTutorialShowsTheCharacterSickBesideItsHealthySelf) {
    game.Click("StartMenu/PlayButton");
    game.Frames(15);  // the tutorial eases in
    ASSERT_TRUE(game.IsShown("TutorialMenu"));
    const engine::GameObject* row = game.Find("SickRow");
    ASSERT_NE(row, nullptr);
    ExpectSickCharacter(*row->Find("Picture"));

    const engine::GameObject* healthy = game.Find("DragRow")->Find("Picture/Character");
    ASSERT_NE(healthy, nullptr);
    EXPECT_GT(DrawnIn(*healthy).skin, 0.2) << "the drag row's character is its usual self";
    EXPECT_EQ(healthy->Find("Body/SickMouth"), nullptr);
    game.Snapshot("tutorial");
}

TEST_F(SickCharacter, TheGameOverCardShowsTheCharacterSick) {
    game.Click("StartMenu/PlayButton");
    game.Click("TutorialTapArea");
    game.Advance(2.0);
    ASSERT_EQ(a.gameStateSO.currentGameState, game::GameState::InGame);
    // What the character notes and raises when a wrong food reaches its mouth.
    a.playerStateSO.wrongFoodId = a.gameStateSO.foodList().back();
    // Raised after wrongFoodId is set, so that listeners find the food already noted.
    a.gameOverEvent.Raise();
    game.Advance(0.8);
    ASSERT_TRUE(game.IsShown("GameOverMenu"));
    ExpectSickCharacter(*game.Find("GameOverMenu/Panel"));
    EXPECT_TRUE(game.IsShown("WrongFood")) << "what made it sick, beside it";
}

}  // namespace
