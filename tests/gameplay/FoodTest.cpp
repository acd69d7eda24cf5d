/*
 * Checks a food from template to reuse: how an emoji template is built and copied, how a food
 * fades in Extreme mode, and how a copy comes back from the pool. Foods are put into play by hand
 * through the fixture's Drop, which takes a copy from the pool and initialises it, and then the
 * scene is ticked so that physics and the fade can run. The tests set the game mode before the
 * drop and start the scene before asking the pool for a copy.
 */
#include <cmath>

#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteCache.h"
#include "engine/SpriteRenderer.h"
#include "engine/Window.h"
#include "engine/physics/PolygonCollider2D.h"
#include "tests/gameplay/GameplayFixture.h"

using namespace gameplaytest;

namespace {

class FoodTest : public GameplayFixture {
  protected:
    // With the character inactive, no dropped food can be eaten or count as a near miss, so its
    // colour, speed and colliders change only through the food itself or the test.
    FoodTest() { player.root->SetActive(false); }
};

}  // namespace

TEST_F(FoodTest, EmojiTemplateHasTheFittedOutlineAndEveryCopyIsWiredIntoItself) {
    engine::Window window;
    engine::WindowSettings settings;
    // The emoji's sprite comes from the renderer's sprite cache, so a window has to be open even
    // though nothing is shown.
    settings.headless = true;
    std::string error;
    const engine::Status opened = window.Open(settings);
    ASSERT_TRUE(opened) << opened.error().message;

    game::FoodModel apple;
    apple.id = 77;
    apple.emoji = "🍎";
    apple.bodySize = 0.9f;
    engine::GameObject& t =
        game::BuildFoodTemplate(scene, window.renderer().sprites(), apple,
                                {.dynamicPoolSO = pool, .gameStateSO = gameState, .random = &rng});
    EXPECT_EQ(apple.food, &t);
    EXPECT_EQ(t.tag, "Food");
    EXPECT_FALSE(t.activeSelf()) << "templates stay hidden";

    StartScene();
    game::Food& food = pool.GetObjectFromPool(*t.GetComponent<game::Food>(), nullptr, 100);
    engine::GameObject& copy = food.gameObject();
    EXPECT_NE(&copy, &t);
    EXPECT_EQ(copy.tag, "Food");
    // A copy that kept the template's references would colour and move the hidden template instead
    // of itself, so each one is compared by address with the copy's own object.
    EXPECT_EQ(&food.foodSprite.gameObject(), &copy);
    EXPECT_EQ(&food.rigidBody2D.gameObject(), &copy);
    EXPECT_EQ(&food.nearMissCollider.gameObject(), &copy);
    EXPECT_TRUE(food.nearMissCollider.isTrigger());
    EXPECT_TRUE(food.nearMissCollider.testedDirectly());
    EXPECT_EQ(&food.dynamicPoolSO, &pool);

    const engine::Vector2 drawn = food.foodSprite.DrawnSize();
    // The body size fixes the longer side of the sprite, whichever that is; the other side may be
    // shorter.
    EXPECT_NEAR(std::max(drawn.x, drawn.y), 0.9f, 1e-4f);
    auto* body = copy.GetComponent<engine::PolygonCollider2D>();
    ASSERT_NE(body, nullptr);
    // It pushes nothing: both shapes are triggers the world tests against the mouth and the ground.
    EXPECT_TRUE(body->isTrigger());
    EXPECT_TRUE(body->testedDirectly());
    ASSERT_GE(body->points().size(), 5u) << "the apple's round outline, not a triangle";
    EXPECT_LE(body->points().size(), 8u);
    // Outline points are relative to the food's centre, so half the drawn size bounds them in both
    // directions. The small margin absorbs float rounding.
    for (engine::Vector2 p : body->points()) {
        EXPECT_LE(std::abs(p.x), 0.5f * drawn.x + 1e-4f);
        EXPECT_LE(std::abs(p.y), 0.5f * drawn.y + 1e-4f);
    }
    // The near-miss circle has to reach beyond the body's half size of 0.45, or a food could not
    // pass close by without touching.
    EXPECT_GT(food.nearMissCollider.radius(), 0.5f * 0.9f);
    food.Init(77, {0.0f, 0.0f}, 5.0f, 0.6f);
    Frames(1);
    EXPECT_TRUE(body->inWorld());
    EXPECT_TRUE(food.nearMissCollider.inWorld());
}

TEST_F(FoodTest, ExtremeFoodStaysVisibleForItsTimeThenFadesPerPhysicsStepAndKeepsFalling) {
    StartScene();
    gameState.currentGameMode = game::GameMode::Extreme;
    game::Food& food = Drop(22, {-2.0f, 4.0f}, 5.0f, 0.6f);
    EXPECT_TRUE(food.IsFading());
    EXPECT_EQ(food.foodSprite.color, engine::Color::White());

    // Frames of 0.01 s: the fade's step comes from the physics step (0.02 s), not from the frame.
    const float frame = 0.01f;
    // 59 frames of 0.01 s make 0.59 s, just short of the 0.6 s the food stays fully visible.
    for (int i = 0; i < 59; ++i)
        scene.Tick(frame);
    EXPECT_FLOAT_EQ(food.foodSprite.color.a, 1.0f) << "fully visible for 0.6 s";
    float previous = 1.0f;
    int fadingFrames = 0;
    // The cap of 200 frames ends the loop if the fade never finishes, and the check after it then
    // fails.
    for (int i = 0; i < 200 && food.IsFading(); ++i) {
        scene.Tick(frame);
        const float a = food.foodSprite.color.a;
        if (a < 1.0f && a > 0.0f) {
            // The expected factor is 1 - 2 * 0.02 * 5 = 0.8 for every frame, so alpha runs 1, 0.8,
            // 0.64 and so on. A step taken from the 0.01 s frame would give 0.9.
            EXPECT_NEAR(a / previous, 1.0f - 2.0f * 0.02f * 5.0f, 1e-4f);
            ++fadingFrames;
        }
        previous = a;
    }
    EXPECT_FALSE(food.IsFading()) << "the fade ends once nothing shows";
    // Multiplying by 0.8 would still leave about 4e-20 after 200 frames, so an exact zero means
    // the fade sets it at the end.
    EXPECT_EQ(food.foodSprite.color.a, 0.0f);
    EXPECT_EQ(food.foodSprite.color.r, 1.0f);
    EXPECT_GT(fadingFrames, 15);
    EXPECT_TRUE(food.gameObject().activeInHierarchy()) << "a faded food is still in play";
    EXPECT_FLOAT_EQ(food.rigidBody2D.velocity().y, -5.0f);
}

TEST_F(FoodTest, NormalFoodNeverFadesAndAReusedCopyStartsFresh) {
    StartScene();
    gameState.currentGameMode = game::GameMode::Extreme;
    game::Food& food = Drop(22, {-2.0f, 4.0f}, 5.0f, 0.2f);
    // Twice the visible time of 0.2 s, so the copy goes back to the pool half faded and with its
    // near-miss circle switched off. The second drop has to undo both.
    Seconds(0.4f);
    ASSERT_LT(food.foodSprite.color.a, 1.0f);
    food.NearMissTriggered();
    EXPECT_FALSE(food.nearMissCollider.enabled());
    food.Despawn();
    EXPECT_FALSE(food.IsFading());
    EXPECT_FALSE(food.gameObject().activeInHierarchy());

    gameState.currentGameMode = game::GameMode::Normal;
    game::Food& again = Drop(22, {-1.0f, 4.0f}, 7.0f, 0.2f);
    ASSERT_EQ(&again, &food) << "the pool hands the same copy out again";
    EXPECT_EQ(again.foodSprite.color, engine::Color::White());
    EXPECT_TRUE(again.nearMissCollider.enabled());
    EXPECT_FALSE(again.IsFading());
    EXPECT_FLOAT_EQ(again.dropRate(), 7.0f);
    // Five times the visible time; a fade left over from the first use would show by now. At speed
    // 7 the food has only come down from 4 to about -3, so it is still in play.
    Seconds(1.0f);
    EXPECT_EQ(again.foodSprite.color.a, 1.0f);
}
