/*
 * Feeds hand-made SDL events to Input and checks the touches, mouse buttons and back key it
 * reports. Events given to HandleEvent show up in the getters after the next scene tick, and Frame
 * performs those two steps in that order. Each call to Frame is therefore one game frame, and the
 * tests read the state between calls to see how a press, a move and a release are spread over
 * frames.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/Scene.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// Positions are normalized to 0..1, as SDL reports fingers. The touch device only has to differ
// from SDL_MOUSE_TOUCHID, so that the event counts as a real finger.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Positions are in window pixels, not normalized. `which` names the mouse; SDL_TOUCH_MOUSEID there
// marks a click that SDL made up from a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Key(SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

class InputTest : public testing::Test {
  protected:
    // Without events it just lets a frame pass, which is how the tests see a phase run out.
    void Frame(std::vector<SDL_Event> events = {}) {
        for (const SDL_Event& e : events)
            input.HandleEvent(e);
        scene.Tick(1.0f / 60.0f);
    }

    // In index order, which is not the order of finger ids.
    std::vector<TouchPhase> Phases() const {
        std::vector<TouchPhase> phases;
        for (int i = 0; i < input.GetTouchCount(); ++i)
            phases.push_back(input.GetTouch(i).phase);
        return phases;
    }

    // Declared before `input`, which is built on it and so must be destroyed first.
    Scene scene;
    Input input{scene};
};

using P = TouchPhase;

TEST_F(InputTest, ATouchGoesThroughItsPhasesOneFrameAtATime) {
    Frame({Finger(SDL_FINGERDOWN, 55, 0.25f, 0.25f)});
    ASSERT_EQ(input.GetTouchCount(), 1);
    Touch t = input.GetTouch(0);
    EXPECT_EQ(t.phase, P::Began);
    EXPECT_EQ(t.fingerId, 0);
    // The canvas is 1080 by 1920: 0.25 * 1080 = 270 and 0.25 * 1920 = 480.
    EXPECT_EQ(t.position, (Vector2{270.0f, 480.0f})) << "normalized → canvas pixels, both y down";

    Frame();
    EXPECT_EQ(Phases(), (std::vector<P>{P::Stationary}));

    // Two motions in one frame merge into a single Moved. The delta runs from the last frame's
    // 0.25 to the final 0.5, so 0.25 * 1080 = 270, not just the last hop from 0.3.
    Frame({Finger(SDL_FINGERMOTION, 55, 0.3f, 0.25f), Finger(SDL_FINGERMOTION, 55, 0.5f, 0.25f)});
    t = input.GetTouch(0);
    EXPECT_EQ(t.phase, P::Moved);
    EXPECT_FLOAT_EQ(t.position.x, 540.0f);
    EXPECT_FLOAT_EQ(t.deltaPosition.x, 270.0f) << "all the movement since the previous frame";

    Frame();
    EXPECT_EQ(Phases(), (std::vector<P>{P::Stationary}));

    Frame({Finger(SDL_FINGERUP, 55, 0.5f, 0.5f)});
    t = input.GetTouch(0);
    EXPECT_EQ(t.phase, P::Ended);
    // The release carries a position of its own, and the Ended touch reports that one: 0.5 * 1920
    // = 960.
    EXPECT_FLOAT_EQ(t.position.y, 960.0f);

    Frame();
    EXPECT_EQ(input.GetTouchCount(), 0);
}

// Both events arrive before one tick, so the release is held back a frame; otherwise code that
// looks once per frame would miss the tap.
TEST_F(InputTest, ATapBetweenTwoFramesIsStillSeenBeganThenEnded) {
    Frame({Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Finger(SDL_FINGERUP, 1, 0.1f, 0.1f)});
    EXPECT_EQ(Phases(), (std::vector<P>{P::Began}));
    Frame();
    EXPECT_EQ(Phases(), (std::vector<P>{P::Ended}));
    Frame();
    EXPECT_EQ(input.GetTouchCount(), 0);
}

TEST_F(InputTest, FingersGetSmallIdsThatAreReusedOnceFree) {
    Frame({Finger(SDL_FINGERDOWN, 1001, 0.1f, 0.5f), Finger(SDL_FINGERDOWN, 1002, 0.9f, 0.5f)});
    ASSERT_EQ(input.GetTouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);

    Frame({Finger(SDL_FINGERUP, 1001, 0.1f, 0.5f), Finger(SDL_FINGERMOTION, 1002, 0.8f, 0.5f)});
    EXPECT_EQ(Phases(), (std::vector<P>{P::Ended, P::Moved}));

    Frame({Finger(SDL_FINGERDOWN, 1003, 0.5f, 0.5f)});
    ASSERT_EQ(input.GetTouchCount(), 2);
    // With the ended touch gone, the remaining one moves to index 0 but keeps id 1. Code that
    // follows a finger across frames must therefore use fingerId, not the index.
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    EXPECT_EQ(input.GetTouch(0).phase, P::Stationary);
    EXPECT_EQ(input.GetTouch(1).fingerId, 0) << "the lowest free id";
    EXPECT_EQ(input.GetTouch(1).phase, P::Began);
}

TEST_F(InputTest, TheLeftMouseButtonIsOneMoreFingerAndItsPressHoldAndReleaseReadPerFrame) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 1920)});
    ASSERT_EQ(input.GetTouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, P::Began);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{100.0f, 1920.0f}))
        << "the window's bottom edge is y = 1920";
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));

    Frame({MouseMotion(150, 1900)});
    EXPECT_EQ(input.GetTouch(0).phase, P::Moved);
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_EQ(input.mousePosition(), (Vector2{150.0f, 1900.0f}));

    Frame({MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 1900)});
    EXPECT_EQ(input.GetTouch(0).phase, P::Ended);
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));

    // Buttons are numbered 0 for left and 1 for right here, unlike SDL's own constants.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10)});
    EXPECT_EQ(input.GetTouchCount(), 0) << "only the left button is a finger";
    EXPECT_TRUE(input.GetMouseButtonDown(1));
}

// SDL can mirror a touch as a mouse click and a click as a touch. One real finger and both kinds
// of copy arrive together, and only the finger may count.
TEST_F(InputTest, SdlsCopiesOfTouchesAndClicksAreNotCountedTwice) {
    SDL_Event fromMouse = Finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f);
    fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
    Frame({Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f),
           MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 540, 960, SDL_TOUCH_MOUSEID), fromMouse});
    EXPECT_EQ(input.GetTouchCount(), 1);
    EXPECT_FALSE(input.GetMouseButtonDown(0));
}

// The mouse buttons follow the same rule as a quick tap: the release waits for the next frame.
TEST_F(InputTest, AClickBetweenTwoFramesIsDownInOneAndUpInTheNext) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5),
           MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5)});
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    Frame();
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    Frame();
    EXPECT_FALSE(input.GetMouseButtonUp(0));
}

// Escape, the left arrow and the Android back key all count as back, while key repeats don't. No
// key-up is ever sent, so a later press of the same key still counts.
TEST_F(InputTest, BackKeyIsDownForOneFrameOnceWhateverKeysWentDown) {
    struct Case {
        std::vector<SDL_Event> events;
        bool down;
    };
    const std::vector<Case> cases = {
        {{Key(SDL_SCANCODE_ESCAPE)}, true},
        {{Key(SDL_SCANCODE_LEFT)}, true},
        {{Key(SDL_SCANCODE_AC_BACK)}, true},
        {{Key(SDL_SCANCODE_ESCAPE), Key(SDL_SCANCODE_LEFT)}, true},
        {{Key(SDL_SCANCODE_ESCAPE, true)}, false},
        {{Key(SDL_SCANCODE_RIGHT), Key(SDL_SCANCODE_RETURN)}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Frame(cases[i].events);
        EXPECT_EQ(input.GetBackKeyDown(), cases[i].down) << "case " << i;
        Frame();
        EXPECT_FALSE(input.GetBackKeyDown()) << "case " << i << ", next frame";
    }
}

// Held touches end as Canceled rather than Ended, so a game can tell an interruption from a real
// release. The mouse button still reports an ordinary up.
TEST_F(InputTest, LosingFocusCancelsHeldTouchesAndReleasesButtons) {
    SDL_Event focusLost{};
    focusLost.type = SDL_WINDOWEVENT;
    focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Frame({Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1)});
    Frame({focusLost});
    EXPECT_EQ(Phases(), (std::vector<P>{P::Canceled, P::Canceled}));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    Frame();
    EXPECT_EQ(input.GetTouchCount(), 0);
}

TEST_F(InputTest, MappingsAndThePointerOverUiTestComeFromOutside) {
    EXPECT_FALSE(input.IsPointerOverUi({10.0f, 10.0f})) << "no UI yet";
    input.SetPointerOverUiTest([](Vector2 p) { return p.y > 1800.0f; });
    EXPECT_TRUE(input.IsPointerOverUi({10.0f, 1850.0f}));
    EXPECT_FALSE(input.IsPointerOverUi({10.0f, 10.0f}));

    // Each mapping replaces the built-in one for its device: the finger at (0.5, 0.5) becomes (50,
    // 5), and the click at (3, 4) becomes (6, 8).
    input.SetTouchMapping([](Vector2 n) { return Vector2{n.x * 100.0f, n.y * 10.0f}; });
    input.SetMouseMapping([](Vector2 w) { return w * 2.0f; });
    Frame({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4)});
    ASSERT_EQ(input.GetTouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{50.0f, 5.0f}));
    EXPECT_EQ(input.GetTouch(1).position, (Vector2{6.0f, 8.0f}));
}

}  // namespace
