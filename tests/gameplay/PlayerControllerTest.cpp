/*
 * Drives a player character through a running scene by dropping foods and feeding finger events,
 * then compares what it reports and how its state changes. SetUp brings the scene into play; a
 * test typically drops a food, steps frames until it meets the mouth or passes it, and reads the
 * events list, which records reports in order. Much of the checking is on that exact order, so an
 * extra or missing report fails as well as a wrong one. Tests that repeat a case in one scene must
 * reset events, score or sequence themselves, because these carry over.
 */
#include <array>
#include <string>

#include "engine/SpriteRenderer.h"
#include "engine/animation/AnimationController.h"
#include "tests/gameplay/GameplayFixture.h"

using namespace gameplaytest;
using Events = std::vector<std::string>;

namespace {

// The character stands at x = 1 on the bottom edge (y = -5); its open mouth (0.62 × 0.5, centred 0.77 above
// the character's feet) catches a disc food of size 1 falling at x 0.19 … 1.81. A disc food at x = 2.05
// misses the mouth but its near-miss zone sweeps over it.
constexpr engine::Vector2 INTO_MOUTH{1.0f, -2.5f};
constexpr engine::Vector2 CLOSE_BY{2.05f, -2.5f};
constexpr float MOUTH_Y = -5.0f + 0.77f;

class PlayerControllerTest : public GameplayFixture {
  protected:
    // By the end of these frames the character stands at its start place and the animator is in
    // Open, which the first test checks without further stepping.
    void SetUp() override {
        StartScene();
        Frames(1);
        player.controller->GameStart();
        Frames(2);
    }
    /// Steps until something is reported (at most `limit` frames).
    void UntilEvent(int limit = 60) {
        // Returns at once when events already holds something, so clear it first when waiting for
        // a new report. Running out of frames is no failure here; the caller's own checks must
        // notice.
        for (int i = 0; i < limit && events.empty(); ++i)
            Frames(1);
    }
    float PlayerX() const { return PlayerPosition().x; }
    engine::AnimationController& Animator() { return *player.animator; }
};

}  // namespace

TEST_F(PlayerControllerTest, StandsOnTheBottomEdgeAtXOneAndMayMoveUntilItsBodyTouchesAnEdge) {
    EXPECT_FLOAT_EQ(PlayerPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(PlayerPosition().y, -5.0f);
    const float halfBody = 1.12f;  // the body's outline, before it breathes
    // The bounds are for the character's centre: 2.8125 - 1.12 = 1.6925 to either side.
    EXPECT_NEAR(player.controller->maxXBound, 2.8125f - halfBody, 1e-4f);
    EXPECT_NEAR(player.controller->minXBound, halfBody - 2.8125f, 1e-4f);
    EXPECT_TRUE(Animator().GetBool("IsAlive"));
    EXPECT_EQ(Animator().currentStateName(), "Open");
}

TEST_F(PlayerControllerTest, RightFoodIsEatenScoresAndAdvancesTheSequence) {
    game::Food& food = Drop(11, INTO_MOUTH);
    UntilEvent();
    Frames(2);
    EXPECT_EQ(Animator().currentStateName(), "Chomp");
    Seconds(0.6f);
    // The list is compared whole, so it also shows that no nearMiss was reported for the eaten
    // food.
    EXPECT_EQ(events, (Events{"sfx:gainPoint", "sfx:eat", "particle:eat", "updateSequence", "eatScore:1"}));
    ASSERT_EQ(eatScorePositions.size(), 1u);
    EXPECT_NEAR(eatScorePositions[0].x, 1.0f, 1e-4f) << "the points rise from the mouth";
    EXPECT_NEAR(eatScorePositions[0].y, MOUTH_Y, 1e-4f);
    EXPECT_EQ(playerState.currentSequence, 1);
    EXPECT_EQ(playerState.score, 1);
    EXPECT_FALSE(food.gameObject().activeInHierarchy()) << "back in the pool";
    ASSERT_EQ(particlePositions.size(), 1u);
    // The particles sit at the character's own position, its feet, while the points above start at
    // the mouth, 0.77 higher.
    EXPECT_EQ(particlePositions[0], (engine::Vector3{1.0f, -5.0f, 0.0f}));
    EXPECT_EQ(Animator().currentStateName(), "Open");
    EXPECT_EQ(playerState.score, 1) << "the eaten food's zone leaving the mouth is no near miss";
}

TEST_F(PlayerControllerTest, WrongFoodMakesTheCharacterSickAndEndsPlayWithoutScoring) {
    spawner->StartSpawn();  // so the end of play has foods to clear
    spawner->StopSpawn();
    game::Food& wrong = Drop(22, INTO_MOUTH);
    game::Food& passing = Drop(33, CLOSE_BY);  // its zone overlaps the mouth when play ends
    UntilEvent();
    Frames(2);
    EXPECT_EQ(Animator().currentStateName(), "Sick");
    // The view shakes, then settles back where it was.
    EXPECT_NE(camera.position, (engine::Vector2{0.0f, 0.0f}));
    Seconds(0.6f);
    EXPECT_EQ(camera.position, (engine::Vector2{0.0f, 0.0f}));

    // No nearMiss appears for food 33 although its zone touched the mouth: being cleared away must
    // not count as having passed.
    EXPECT_EQ(events, (Events{"sfx:lose", "particle:wrong", "gameOver"}));
    EXPECT_EQ(playerState.wrongFoodId, 22) << "the game-over card shows the wrong food";
    EXPECT_EQ(playerState.score, 0);
    EXPECT_EQ(playerState.currentSequence, 0);
    EXPECT_FALSE(wrong.gameObject().activeInHierarchy());
    EXPECT_FALSE(passing.gameObject().activeInHierarchy()) << "the end of play cleared the field";
    EXPECT_FALSE(Animator().GetBool("IsAlive"));
}

TEST_F(PlayerControllerTest, LastFoodScoresThenCompletesTheLevel) {
    // One food is left: eating 22 moves the sequence from 1 to 2, its length, so the level
    // completes.
    gameState.SetFoodSequence({11, 22});
    playerState.currentSequence = 1;
    playerState.score = 1;
    Drop(22, INTO_MOUTH);
    Seconds(0.6f);
    // The last food gives the same five reports as another right food, and only then come the win
    // sounds and levelComplete.
    EXPECT_EQ(events, (Events{"sfx:gainPoint", "sfx:eat", "particle:eat", "updateSequence", "eatScore:1",
                              "sfx:win", "sfx:happy", "levelComplete"}));
    EXPECT_EQ(playerState.currentSequence, 2);
    EXPECT_EQ(playerState.score, 2);
    Seconds(0.5f);
    EXPECT_EQ(Animator().currentStateName(), "Happy") << "the chomp plays out, then the mouth closes";
}

TEST_F(PlayerControllerTest, FoodEatenAfterTheSequenceIsCompleteOnlyLeavesPlay) {
    // With the sequence used up, food 33 counts as neither right nor wrong, so the character must
    // neither score nor fall sick.
    playerState.currentSequence = 3;
    game::Food& food = Drop(33, INTO_MOUTH);
    Seconds(0.6f);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(food.gameObject().activeInHierarchy());
    EXPECT_TRUE(Animator().GetBool("IsAlive"));
}

TEST_F(PlayerControllerTest, FoodNotNeededPassingCloseScoresANearMissOnceAtTheStagesRate) {
    struct Case {
        game::GameMode mode;
        int stage;
        int points;
    };
    for (const Case& c : {Case{game::GameMode::Normal, 0, 1}, Case{game::GameMode::Extreme, 4, 10}}) {
        SCOPED_TRACE(c.points);
        events.clear();
        nearMissPositions.clear();
        playerState.score = 0;
        gameState.currentGameMode = c.mode;
        gameState.currentStage = c.stage;
        game::Food& food = Drop(33, CLOSE_BY, 5.0f, 100.0f);
        Seconds(1.2f);
        EXPECT_EQ(events, (Events{"nearMiss:" + std::to_string(c.points), "sfx:nearMiss", "sfx:gainPoint"}));
        EXPECT_EQ(playerState.score, c.points) << "same amount as eating at this stage";
        EXPECT_FALSE(food.nearMissCollider.enabled());
        ASSERT_EQ(nearMissPositions.size(), 1u);
        EXPECT_FLOAT_EQ(nearMissPositions[0].x, CLOSE_BY.x);
        EXPECT_LT(nearMissPositions[0].y, MOUTH_Y) << "reported once it has passed the mouth";
        food.Despawn();
    }
}

TEST_F(PlayerControllerTest, NeededFoodPassingCloseScoresNothing) {
    // Same lane and id-only difference from the near-miss test above, so the silence comes from
    // this food being the one the sequence asks for.
    Drop(11, CLOSE_BY);
    Seconds(1.2f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(playerState.score, 0);
}

TEST_F(PlayerControllerTest, DragMovesByThePointersHorizontalMovementWithinTheBounds) {
    const float ppu = 192.0f;  // canvas pixels per world unit
    Finger(SDL_FINGERDOWN, 1, 100.0f, 900.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(PlayerX(), 1.0f) << "a new touch anchors without moving";
    // 0.25 × 192 = 48 pixels sideways make 0.25 units; the 200 pixel change in height must be
    // dropped.
    Finger(SDL_FINGERMOTION, 1, 100.0f + 0.25f * ppu, 700.0f);
    Frames(1);
    EXPECT_NEAR(PlayerX(), 1.25f, 1e-4f);
    EXPECT_FLOAT_EQ(PlayerPosition().y, -5.0f) << "only horizontally";
    // From pixel 148 to 1000 is 852 pixels or 4.4375 units, which would take x to 5.6875; it is
    // held at the bound.
    Finger(SDL_FINGERMOTION, 1, 1000.0f, 700.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(PlayerX(), player.controller->maxXBound);
    // Measured from the last pointer position, 96 pixels back give 0.5 units at once. Measured
    // from the first touch, the character would stay stuck at the bound until the overshoot was
    // undone.
    Finger(SDL_FINGERMOTION, 1, 1000.0f - 0.5f * ppu, 700.0f);
    Frames(1);
    EXPECT_NEAR(PlayerX(), player.controller->maxXBound - 0.5f, 1e-4f) << "no dead zone back from the edge";
    Finger(SDL_FINGERMOTION, 1, -3000.0f, 700.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(PlayerX(), player.controller->minXBound);
    Finger(SDL_FINGERUP, 1, -3000.0f, 700.0f);
    Frames(1);
    EXPECT_EQ(events.back(), "up");
}

TEST_F(PlayerControllerTest, TouchesOnTheInterfaceAreIgnoredAndPointerEventsMoveNothingOutsidePlay) {
    const float ppu = 192.0f;
    // The lower part of the screen is a button.
    input.SetPointerOverUiTest([](engine::Vector2 screen) { return screen.y > 1500.0f; });
    Finger(SDL_FINGERDOWN, 1, 500.0f, 900.0f);  // anchors at 500
    Frames(1);
    Finger(SDL_FINGERUP, 1, 500.0f, 900.0f);
    Frames(2);
    events.clear();

    Finger(SDL_FINGERDOWN, 2, 300.0f, 1700.0f);  // begins on the button: never reported
    Frames(1);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(PlayerX(), 1.0f);
    Finger(SDL_FINGERMOTION, 2, 300.0f, 1000.0f);  // slides off it: moves relative to the old anchor
    Frames(1);
    EXPECT_EQ(events, (Events{"down:move"}));
    EXPECT_NEAR(PlayerX(), 1.0f - 200.0f / ppu, 1e-4f);
    Finger(SDL_FINGERUP, 2, 300.0f, 1000.0f);
    Frames(2);

    // Each state gets a whole touch with an 800 pixel drag, over 4 units, so a handled move would
    // show in x.
    for (game::GameState state :
         {game::GameState::Pending, game::GameState::GameOver, game::GameState::LevelComplete}) {
        gameState.currentGameState = state;
        const float before = PlayerX();
        Finger(SDL_FINGERDOWN, 3, 900.0f, 900.0f);
        Frames(1);
        Finger(SDL_FINGERMOTION, 3, 100.0f, 900.0f);
        Frames(1);
        Finger(SDL_FINGERUP, 3, 100.0f, 900.0f);
        Frames(2);
        EXPECT_FLOAT_EQ(PlayerX(), before);
    }
    // Nor did they move the anchor: back in play, a move continues from the touch at 300.
    gameState.currentGameState = game::GameState::InGame;
    const float before = PlayerX();
    // 96 pixels from the anchor at 300 give 0.5 units. Had the ignored touches moved the anchor to
    // 100, the same call would measure 296 pixels, about 1.54 units.
    player.controller->OnMouseDownEvent({300.0f + ppu * 0.5f, 900.0f}, false, 0);
    EXPECT_NEAR(PlayerX(), before + 0.5f, 1e-4f);
}

TEST_F(PlayerControllerTest, ReviveBringsTheCharacterBackWithItsMouthOpen) {
    Drop(22, INTO_MOUTH);
    Seconds(0.6f);
    ASSERT_FALSE(Animator().GetBool("IsAlive"));
    const engine::Vector2 where = PlayerPosition();
    player.controller->Revive();
    EXPECT_TRUE(Animator().GetBool("IsAlive"));
    Frames(3);
    EXPECT_EQ(Animator().currentStateName(), "Open");
    EXPECT_EQ(PlayerPosition(), where) << "only Init places the character";

    // Here true marks a new touch and false a move. Whatever these two calls did to x, Init must
    // put the character back at its start.
    player.controller->OnMouseDownEvent({540.0f, 900.0f}, true, 0);
    player.controller->OnMouseDownEvent({540.0f + 192.0f, 900.0f}, false, 0);
    player.controller->Init();
    EXPECT_EQ(PlayerPosition(), (engine::Vector2{1.0f, -5.0f}));
}

TEST_F(PlayerControllerTest, ASixthEffectOfOneTemplateRestartsTheOldestAtTheNewPlace) {
    // Five copies with x from 0 to 4 fill the template's pool, so the copy at x = 0 is both the
    // oldest and easy to recognise.
    for (int i = 0; i < 5; ++i)
        effects->SpawnParticles(eatFoodParticle, {static_cast<float>(i), 0.0f, 0.0f}, nullptr);
    const game::DynamicPoolType* p = pool.FindPool(eatFoodParticle->gameObject());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CopyCount(), 5u);
    std::vector<engine::ParticleSystem*> copies;
    effects->gameObject().GetComponentsInChildren(copies);
    ASSERT_EQ(copies.size(), 5u) << "placed under the pool holder";
    engine::ParticleSystem* oldest = copies[0];
    EXPECT_FLOAT_EQ(oldest->gameObject().transform().Position().x, 0.0f);
    EXPECT_TRUE(oldest->isPlaying());

    effects->SpawnParticles(eatFoodParticle, {2.5f, -1.0f, 0.0f}, nullptr);
    EXPECT_EQ(p->CopyCount(), 5u);
    EXPECT_EQ(oldest->gameObject().transform().Position(), (engine::Vector3{2.5f, -1.0f, 0.0f}));
    EXPECT_TRUE(oldest->isPlaying());

    effects->StopParticles(eatFoodParticle);
    EXPECT_EQ(p->InUseCount(), 0u);
}

// Each right food swells the character for a moment, more for a later food of the combo, and it settles back.
TEST_F(PlayerControllerTest, EatingPopsTheCharacterMoreTheLongerTheChain) {
    // Eight foods keep both eats inside the sequence: the first goes from 0 to 1, the second from
    // 6 to 7, so the level does not complete.
    gameState.SetFoodSequence({11, 11, 11, 11, 11, 11, 11, 11});
    const auto peakOfAnEat = [this] {
        Drop(11, INTO_MOUTH);
        // Starting at 1 means a scale that never rises yields 1 and fails the 1.03 check.
        float peak = 1.0f;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            peak = std::max(peak, player.controller->body->transform().localScale.x);
        }
        return peak;
    };
    const float first = peakOfAnEat();
    playerState.currentSequence = 6;
    const float later = peakOfAnEat();
    EXPECT_EQ(playerState.currentSequence, 7);
    EXPECT_GT(first, 1.03f) << "no pop";
    EXPECT_GT(later, first + 0.05f) << "the pop does not grow with the chain";
    EXPECT_FLOAT_EQ(player.controller->body->transform().localScale.x, 1.0f) << "it did not settle back";
}

// Each right food of a chain asks for the next of the chain's eat sounds; a longer chain holds the last.
TEST_F(PlayerControllerTest, EachRightFoodOfAChainPlaysTheNextEatSoundAndALongerChainHoldsTheLast) {
    std::array<game::AudioSO, 3> chain;
    for (std::size_t i = 0; i < chain.size(); ++i)
        chain[i].name = "eat" + std::to_string(i + 1);
    player.controller->eatChainAudioSOs = chain;
    gameState.SetFoodSequence({11, 11, 11, 11, 11});
    // Five foods against three sounds give 1, 2, 3, 3, 3; the fifth also completes the sequence,
    // hence one levelComplete.
    for (int i = 0; i < 5; ++i) {
        Drop(11, INTO_MOUTH);
        Seconds(0.6f);
    }
    Events eats;
    for (const std::string& e : events)
        if (e.starts_with("sfx:eat")) eats.push_back(e);
    EXPECT_EQ(eats, (Events{"sfx:eat1", "sfx:eat2", "sfx:eat3", "sfx:eat3", "sfx:eat3"}));
    EXPECT_EQ(Count("levelComplete"), 1);
}

// Only the open mouth catches: a food beside the cheek falls past without a bite or a sickness, and a food
// from above goes into the mouth rather than vanishing at the forehead, then into the pool.
TEST_F(PlayerControllerTest, OnlyTheDrawnOpenMouthCatchesAFoodAndAnEatenFoodIsPulledIntoIt) {
    // The offsets lie around the reach of 0.81: 0.78 is still caught, while 0.9 falls past, tried
    // on one side with the right food and on the other with the wrong one.
    const struct Case {
        const char* name;
        std::int64_t id;
        float x;
        bool caught;
    } cases[] = {
        {"right food, mouth's middle", 11, 1.0f, true},
        {"right food, mouth's edge", 11, 1.0f + 0.78f, true},
        {"right food, beside the cheek", 11, 1.0f + 0.9f, false},
        {"wrong food, mouth's middle", 22, 1.0f, true},
        {"wrong food, beside the other cheek", 22, 1.0f - 0.9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        playerState.currentSequence = 0;
        // A wrong food in an earlier case leaves IsAlive false, so it is restored here.
        Animator().SetBool("IsAlive", true);
        game::Food& food = Drop(c.id, {c.x, -2.5f});
        // Falling 0.1 a frame: note where it is when it is caught.
        float caughtAt = 0.0f;
        const auto bitten = [&] { return Count("gameOver") + Count("updateSequence") > 0; };
        for (int i = 0; i < 60 && !bitten(); ++i) {
            // Read before the frame runs, so at the bite it can be one step, 0.1, too high. The
            // later check allows for that with 0.11: the mouth's top is at -3.98, so caughtAt must
            // lie below -3.37.
            caughtAt = food.gameObject().transform().Position().y;
            Frames(1);
        }
        if (!c.caught) {
            EXPECT_FALSE(bitten());
            EXPECT_FALSE(food.gameObject().activeInHierarchy()) << "it fell to the ground";
            continue;
        }
        ASSERT_TRUE(bitten()) << "not caught";
        // The food's bottom had reached the mouth's top (0.25 above its middle), well below the eyes.
        EXPECT_LT(caughtAt - 0.5f, MOUTH_Y + 0.25f + 0.11f);
        if (c.id == 22) {
            EXPECT_EQ(Count("gameOver"), 1);
            EXPECT_FALSE(food.gameObject().activeInHierarchy()) << "the end of play cleared the field";
            continue;
        }
        // The bite is reported while the food is still active; it then travels into the mouth
        // before it goes back to the pool.
        ASSERT_TRUE(food.IsGulping());
        EXPECT_EQ(food.foodSprite.sortingOrder, game::Food::GULP_SORTING_ORDER) << "drawn over the face";
        Frames(3);
        EXPECT_LT(food.gameObject().transform().localScale.x, 1.0f) << "it shrinks on its way in";
        EXPECT_NEAR(food.gameObject().transform().Position().y, MOUTH_Y, 0.3f);
        Seconds(0.2f);
        EXPECT_FALSE(food.gameObject().activeInHierarchy()) << "back in the pool once in";
        // The food stays close to the mouth during the gulp, so this guards against it being eaten
        // a second time.
        EXPECT_EQ(Count("updateSequence"), 1) << "one bite";
        // A copy handed out again comes back whole, behind the character.
        game::Food& again = Drop(c.id, {-5.0f, 3.0f});
        // The gulp altered state, scale and sorting order, so a reused copy must have all three
        // put back. It is dropped at x = -5, outside the character's reach.
        EXPECT_FALSE(again.IsGulping());
        EXPECT_EQ(again.gameObject().transform().localScale.x, 1.0f);
        EXPECT_EQ(again.foodSprite.sortingOrder, game::FOOD_SORTING_ORDER);
        again.Despawn();
    }
}
