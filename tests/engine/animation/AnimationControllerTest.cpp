/*
 * Tests the animation state machine by ticking a scene in frames of 1/16 s and reading the current
 * state. The fixture builds one controller on a character, with states, transitions, a bool and
 * triggers, and records each state entered; some tests build a smaller controller of their own.
 * Setting a parameter changes no state by itself: the next tick tests the transitions, while Play
 * acts directly. Expected results are counted in frames, so a state of 0.5 s lasts eight of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/animation/AnimationController.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using testsupport::LogCapture;
using Ctl = AnimationController;

namespace {

constexpr float FRAME = 1.0f / 16.0f;  // exact in binary, so exit times land on known frames

// A mouth like the character's: idle, open, chomp back to open, close; sick from anywhere while not alive.
class AnimationControllerTest : public ::testing::Test {
  protected:
    // The object and the controller are references into the scene, so scene must stay declared
    // before them: members are initialized in the order of their declaration, whatever the order
    // written here.
    AnimationControllerTest() : object(scene.CreateObject("character")), anim(object.AddComponent<Ctl>()) {
        anim.AddBool("IsAlive", true);
        anim.AddTrigger("OpenMouth");
        anim.AddTrigger("Eat");
        anim.AddTrigger("CloseMouth");
        // Idle is added first and is the state the controller starts in.
        anim.AddState("Idle", 1.0f, true);
        anim.AddState("Open", 0.5f, true);
        anim.AddState("Chomp", 0.25f);
        anim.AddState("Closed", 0.5f);
        anim.AddState("Sick", 1.0f);
        anim.AddTransition({"Idle", "Open", {Ctl::IfTrigger("OpenMouth")}});
        anim.AddTransition({"Open", "Chomp", {Ctl::IfTrigger("Eat")}});
        // With no condition, the exit time alone drives it: Chomp goes back to Open after one full
        // play, 0.25 s or four frames.
        anim.AddTransition({"Chomp", "Open", {}, 1.0f});
        anim.AddTransition({"Open", "Closed", {Ctl::IfTrigger("CloseMouth")}});
        // An empty source name means any state. Sick is thus reached from wherever the character
        // is, and left through the next transition once it is alive again.
        anim.AddTransition({"", "Sick", {Ctl::IfBool("IsAlive", false)}});
        anim.AddTransition({"Sick", "Idle", {Ctl::IfBool("IsAlive", true)}});
        anim.OnStateEnter([this](const std::string& s) { entered.push_back(s); });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Tick(FRAME);
    }

    Scene scene;
    GameObject& object;
    Ctl& anim;
    std::vector<std::string> entered;
};

}  // namespace

TEST_F(AnimationControllerTest, StartsInTheDefaultStateAndFollowsItsTransitions) {
    // Before the scene starts the controller has not been enabled, so it has no current state yet.
    EXPECT_EQ(anim.currentStateName(), "");
    scene.Start();
    EXPECT_EQ(anim.currentStateName(), "Idle");
    Frames(3);
    EXPECT_EQ(anim.currentStateName(), "Idle") << "no parameter changed";

    anim.SetTrigger("OpenMouth");
    EXPECT_EQ(anim.currentStateName(), "Idle") << "transitions are taken in Update";
    Frames(1);
    EXPECT_EQ(anim.currentStateName(), "Open");

    anim.SetBool("IsAlive", false);
    Frames(1);
    EXPECT_EQ(anim.currentStateName(), "Sick");
    // The any-state condition still holds during these frames, and the single Sick in the list
    // shows that it was entered just once.
    Frames(3);
    EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Open", "Sick"}))
        << "an any-state transition does not "
           "re-enter its own state";
    anim.SetBool("IsAlive", true);
    EXPECT_TRUE(anim.GetBool("IsAlive"));
    Frames(1);
    EXPECT_EQ(anim.currentStateName(), "Idle");
}

TEST_F(AnimationControllerTest, ATriggerIsConsumedOnceByTheTransitionThatTestsIt) {
    scene.Start();
    anim.SetTrigger("OpenMouth");
    anim.SetTrigger("OpenMouth");
    Frames(1);
    EXPECT_EQ(anim.currentStateName(), "Open");
    EXPECT_FALSE(anim.IsTriggerSet("OpenMouth"));

    anim.SetTrigger("Eat");
    Frames(1);
    EXPECT_EQ(anim.currentStateName(), "Chomp");
    Frames(4);  // Chomp's exit time
    EXPECT_EQ(anim.currentStateName(), "Open");
    Frames(4);
    EXPECT_EQ(anim.currentStateName(), "Open") << "the eat was used up by the first chomp";

    // A trigger no transition of this state tests waits for one that does.
    anim.SetTrigger("CloseMouth");
    // CloseMouth was set first, yet Eat wins, so the order in which triggers are set plays no
    // part. CloseMouth stays set through Chomp, which has no transition testing it.
    anim.SetTrigger("Eat");
    Frames(1);
    EXPECT_EQ(anim.currentStateName(), "Chomp") << "Open's transitions are tried in the order added";
    EXPECT_TRUE(anim.IsTriggerSet("CloseMouth"));
    Frames(4);
    EXPECT_EQ(anim.currentStateName(), "Open");
    // Returning to Open used up the previous frame's transition, so the waiting CloseMouth is
    // taken one frame later.
    Frames(1);
    EXPECT_EQ(anim.currentStateName(), "Closed");

    // Closed has no transition of its own that leads out, so Play brings the controller back to
    // Open.
    anim.Play("Open");
    anim.SetTrigger("Eat");
    anim.ResetTrigger("Eat");
    Frames(2);
    EXPECT_EQ(anim.currentStateName(), "Open") << "a reset trigger fires nothing";
}

TEST_F(AnimationControllerTest, ExitTimeHoldsATransitionUntilTheStateHasPlayed) {
    Ctl& a = scene.CreateObject("pop").AddComponent<Ctl>();
    a.AddTrigger("Go");
    a.AddState("Show", 0.5f);
    a.AddState("Hide", 0.5f);
    a.AddState("Gone", 0.5f);
    a.AddTransition({"Show", "Hide", {Ctl::IfTrigger("Go")}, 0.5f});
    a.AddTransition({"Hide", "Gone", {}, 1.0f});
    scene.Start();
    a.SetTrigger("Go");
    // Show lasts eight frames and its exit time is 0.5, so the fourth frame is the first that may
    // leave it. Until then the trigger is kept, not lost.
    Frames(3);
    EXPECT_EQ(a.currentStateName(), "Show") << "the trigger waits for half the state";
    EXPECT_TRUE(a.IsTriggerSet("Go"));
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Hide");
    EXPECT_FALSE(a.IsTriggerSet("Go"));
    // Hide leaves at 1.0, the eighth frame; after seven it stands at 7/8.
    Frames(7);
    EXPECT_EQ(a.currentStateName(), "Hide");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 7.0f / 8.0f);
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Gone");
}

TEST_F(AnimationControllerTest, EventsFireAtTheirNormalizedTimeOncePerCycle) {
    int ends = 0;
    int halves = 0;
    int entries = 0;
    anim.AddEvent("Chomp", 1.0f, [&] { ++ends; });
    anim.AddEvent("Open", 0.5f, [&] { ++halves; });
    anim.AddEvent("Open", 0.0f, [&] { ++entries; });
    scene.Start();
    anim.SetTrigger("OpenMouth");
    Frames(1);  // enters Open
    Frames(1);
    EXPECT_EQ(entries, 1) << "an event at 0 fires on the first frame in the state";
    EXPECT_EQ(halves, 0);
    // Cycles begin at frames 0, 8, 16 and 24, which gives four entries; the middle is passed at
    // frames 4, 12 and 20, which gives three halves.
    Frames(24);  // 25 frames in Open: 3.125 cycles of 8 frames
    EXPECT_EQ(halves, 3);
    EXPECT_EQ(entries, 4) << "a looping state starts each cycle at 0 again";

    anim.SetTrigger("Eat");
    // The first frame enters Chomp, the next three bring it to 3/4, and the fourth ends it, firing
    // the event and taking the transition back to Open in the same frame.
    Frames(1);
    Frames(3);
    EXPECT_EQ(ends, 0);
    Frames(1);
    EXPECT_EQ(ends, 1) << "the end event of a one-shot state fires once, as it ends";
    EXPECT_EQ(anim.currentStateName(), "Open");
}

TEST_F(AnimationControllerTest, AnEventThatChangesStateEndsTheFrame) {
    Ctl& a = scene.CreateObject("pop").AddComponent<Ctl>();
    std::vector<std::string> seen;
    a.AddState("Show", 0.25f);
    a.AddState("Done", 1.0f);
    a.AddState("Never", 1.0f);
    // An exit time of 0 may be taken as soon as Done is updated, so finding Done after the frame
    // shows that nothing more ran once the event had changed the state.
    a.AddTransition({"Done", "Never", {}, 0.0f});
    a.AddEvent("Show", 1.0f, [&] {
        seen.push_back("end");
        a.Play("Done");
    });
    // Due at the same moment as the event above, but that one has already left Show, so this one
    // must not fire.
    a.AddEvent("Show", 1.0f, [&] { seen.push_back("second"); });
    a.OnStateEnter([&](const std::string& s) { seen.push_back(s); });
    scene.Start();
    Frames(4);
    EXPECT_EQ(a.currentStateName(), "Done");
    EXPECT_EQ(seen, (std::vector<std::string>{"Show", "end", "Done"}));
}

TEST_F(AnimationControllerTest, EnablingAgainStartsOver) {
    scene.Start();
    anim.SetTrigger("OpenMouth");
    Frames(1);
    anim.SetBool("IsAlive", false);
    // Leaves the state, the bool and a trigger all away from their defaults, so that each has
    // something to be reset from when the object is switched off and on.
    anim.SetTrigger("Eat");
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    EXPECT_TRUE(anim.GetBool("IsAlive")) << "back to its default";
    EXPECT_FALSE(anim.IsTriggerSet("Eat"));
    EXPECT_EQ(anim.normalizedTime(), 0.0f);
}

TEST_F(AnimationControllerTest, MisuseIsAnErrorAndChangesNothing) {
    scene.Start();
    // Captures only from here on, so the count below covers just the misuse.
    LogCapture log;
    anim.SetBool("Missing", true);
    anim.SetBool("Eat", true);
    anim.SetTrigger("IsAlive");
    EXPECT_FALSE(anim.GetBool("Missing"));
    anim.AddTransition({"Idle", "Nowhere", {Ctl::IfTrigger("Eat")}});
    anim.AddTransition({"Idle", "Open", {}});
    anim.AddTransition({"Idle", "Open", {Ctl::IfTrigger("IsAlive")}});
    anim.Play("Nowhere");
    // One error for each wrong call: two SetBool, one SetTrigger, one GetBool, three AddTransition
    // and one Play. Missing is named by both SetBool and GetBool, hence the two below.
    EXPECT_EQ(log.Count(LogLevel::Error), 8) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "unknown parameter 'Missing'"), 2) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "neither a condition nor an exit time"), 1) << log.Dump();
    // Gives a wrongly accepted transition out of Idle the chance to be taken, above all the one
    // with no condition.
    Frames(2);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    EXPECT_TRUE(anim.GetBool("IsAlive"));
}
