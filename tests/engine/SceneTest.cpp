/*
 * Tests the scene: the order of component lifecycle calls, the object tree and its transforms,
 * templates, the frame clock and destruction. Recorder components append each call to a log shared
 * by the whole test, which is then compared with the expected sequence and often cleared between
 * steps so that the next comparison shows only new calls. Awake and OnEnable come when an object
 * becomes active in a started scene, while Start, the updates and queued destruction wait for
 * Tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// Records every lifecycle call as "name:Call".
class Recorder : public Component {
  public:
    // Keeps a reference to the caller's log, which must outlive the scene: tearing the scene down
    // still calls OnDisable and OnDestroy. The tests therefore declare the log before the scene.
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Awake() override { log_.push_back(name_ + ":Awake"); }
    void OnEnable() override { log_.push_back(name_ + ":OnEnable"); }
    void Start() override { log_.push_back(name_ + ":Start"); }
    void Update(float) override { log_.push_back(name_ + ":Update"); }
    void LateUpdate(float) override { log_.push_back(name_ + ":LateUpdate"); }
    void OnDisable() override { log_.push_back(name_ + ":OnDisable"); }
    void OnDestroy() override { log_.push_back(name_ + ":OnDestroy"); }

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(SceneLifecycle, CallsRunInOrderOverAnObjectsLife) {
    Calls log;
    {
        Scene scene;
        GameObject& parent = scene.CreateObject("parent");
        GameObject& child = scene.CreateObject("child", &parent);
        parent.AddComponent<Recorder>(log, "P");
        child.AddComponent<Recorder>(log, "C");
        EXPECT_TRUE(log.empty()) << "nothing runs before the scene starts";

        scene.Start();
        // Each object gets Awake and OnEnable together before its child gets either, unlike the
        // frame calls below, where one phase runs over all objects before the next begins.
        EXPECT_EQ(log, (Calls{"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable"}));
        log.clear();

        scene.Tick(0.016f);
        EXPECT_EQ(log, (Calls{"P:Start", "C:Start", "P:Update", "C:Update", "P:LateUpdate", "C:LateUpdate"}));
        log.clear();

        // Switching off the parent disables the child's component too, yet the child's own flag
        // stays set. That flag is what lets the child come back when the parent does.
        parent.SetActive(false);
        EXPECT_EQ(log, (Calls{"P:OnDisable", "C:OnDisable"}));
        EXPECT_FALSE(child.activeInHierarchy());
        EXPECT_TRUE(child.activeSelf());
        log.clear();

        scene.Tick(0.016f);
        EXPECT_TRUE(log.empty()) << "a disabled component gets no frame calls";

        parent.SetActive(true);
        EXPECT_EQ(log, (Calls{"P:OnEnable", "C:OnEnable"})) << "Awake and Start run once only";
        log.clear();
        scene.Tick(0.016f);
        EXPECT_EQ(log, (Calls{"P:Update", "C:Update", "P:LateUpdate", "C:LateUpdate"}));
        log.clear();

        // Destroy disables the subtree at once but leaves OnDestroy to the next tick. The log is
        // not cleared in between, so the second comparison holds the disable calls again, followed
        // by the destroy calls.
        scene.Destroy(parent);
        EXPECT_EQ(log, (Calls{"P:OnDisable", "C:OnDisable"}));
        scene.Tick(0.016f);
        EXPECT_EQ(log, (Calls{"P:OnDisable", "C:OnDisable", "P:OnDestroy", "C:OnDestroy"}));
        EXPECT_EQ(scene.rootCount(), 0);
    }
}

TEST(SceneLifecycle, TearingDownTheSceneDisablesThenDestroys) {
    Calls log;
    {
        Scene scene;
        scene.CreateObject("a").AddComponent<Recorder>(log, "A");
        scene.Start();
        // Leaves only what the scene's destructor causes, at the closing brace, for the comparison
        // after the block.
        log.clear();
    }
    EXPECT_EQ(log, (Calls{"A:OnDisable", "A:OnDestroy"}));
}

TEST(SceneLifecycle, ObjectUnderInactiveParentWakesOnlyWhenShown) {
    Calls log;
    Scene scene;
    // The scene is already running, so a component added to an active object would wake at once;
    // here the inactive parent holds it back until SetActive(true).
    scene.Start();
    GameObject& hidden = scene.CreateObject("hidden");
    hidden.SetActive(false);
    GameObject& child = scene.CreateObject("child", &hidden);
    child.AddComponent<Recorder>(log, "C");
    EXPECT_TRUE(log.empty());
    hidden.SetActive(true);
    EXPECT_EQ(log, (Calls{"C:Awake", "C:OnEnable"}));
}

TEST(SceneLifecycle, DisabledComponentIsAwokenButNotEnabled) {
    Calls log;
    Scene scene;
    GameObject& go = scene.CreateObject("go");
    Recorder& r = go.AddComponent<Recorder>(log, "R");
    // Disabled before the scene starts: Awake depends on the object being active, OnEnable on the
    // component being enabled as well, so only Awake is seen until SetEnabled(true).
    r.SetEnabled(false);
    scene.Start();
    EXPECT_EQ(log, (Calls{"R:Awake"}));
    r.SetEnabled(true);
    EXPECT_EQ(log, (Calls{"R:Awake", "R:OnEnable"}));
}

TEST(SceneTree, SiblingOrderParentingAndIdentity) {
    Scene scene;
    GameObject& root = scene.CreateObject("root");
    GameObject& a = scene.CreateObject("a", &root);
    GameObject& b = scene.CreateObject("b", &root);
    GameObject& c = scene.CreateObject("c", &root);
    EXPECT_NE(a.GetInstanceID(), b.GetInstanceID());
    EXPECT_NE(a.GetInstanceID(), 0u);

    // The children go from a, b, c to c, a, b, and after a is sent last to c, b, a, which leaves b
    // at index 1.
    c.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &c);
    EXPECT_EQ(root.GetChild(1), &a);
    a.SetAsLastSibling();
    EXPECT_EQ(root.GetChild(2), &a);
    EXPECT_EQ(b.GetSiblingIndex(), 1);

    // Moving b under a takes it out of root's children, leaving c and a, and changes the path by
    // which Find reaches it.
    b.SetParent(&a);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(root.childCount(), 2);
    EXPECT_EQ(scene.Find("root/a/b"), &b);
    {
        testsupport::LogCapture log;
        // b is now a grandchild of root, so this would close a loop; making root its own parent is
        // the shortest loop. Both calls leave root without a parent and log one error each.
        root.SetParent(&b);  // a cycle is refused, and said
        root.SetParent(&root);
        EXPECT_EQ(root.parent(), nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "Unable to set the parent of root"), 2) << log.Dump();
    }

    root.transform().localPosition = {1, 2};
    a.transform().localPosition = {3, 0};
    a.transform().localScale = {2, 2};
    b.transform().localPosition = {1, 1};
    // A parent's scale stretches the child's offset but not the parent's own position: x is 1 + 3
    // + 2 * 1 = 6 and y is 2 + 0 + 2 * 1 = 4.
    EXPECT_EQ(b.transform().Position(), (Vector3{1 + 3 + 2, 2 + 0 + 2}));
    // SetPosition takes a world position, so the local one has to be worked back through a and
    // root: (0 - 4) / 2 = -2 and (0 - 2) / 2 = -1.
    b.transform().SetPosition({0, 0});
    EXPECT_NEAR(b.transform().Position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.transform().Position().y, 0.0f, 1e-5f);
}

namespace {
struct Holder : Component {
    GameObject* inner = nullptr;  // a reference into the object's own subtree
};
}  // namespace

TEST(SceneTemplates, CopyReferencesPointIntoTheCopy) {
    Scene scene;
    scene.Start();
    // The callback builds the template's subtree and points the component at an object inside it,
    // the case in which a plain copy of the pointer would still lead into the template.
    GameObject& tmpl = scene.CreateTemplate("food", [](GameObject& root) {
        GameObject& inner = root.scene().CreateObject("inner", &root);
        root.AddComponent<Holder>().inner = &inner;
    });
    EXPECT_FALSE(tmpl.activeSelf()) << "templates are hidden";
    tmpl.SetActive(true);
    tmpl.transform().localPosition = {5, 6};
    GameObject& parent = scene.CreateObject("parent");
    GameObject& copy = scene.Instantiate(tmpl, &parent);
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy.sourceTemplate(), &tmpl);
    EXPECT_TRUE(copy.activeSelf());
    EXPECT_EQ(copy.transform().localPosition, (Vector3{5, 6}));
    Holder* h = copy.GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    // The pointer must be moved to the matching object of the copy; otherwise a change made
    // through the copy would reach the template and, through it, later copies.
    EXPECT_EQ(h->inner, copy.Find("inner"));
    EXPECT_NE(h->inner, tmpl.Find("inner"));
}

TEST(FrameClockTest, ClampsScalesAndCountsFixedSteps) {
    FrameClock clock;
    clock.timeScale = 0.5f;
    clock.Advance(1.0f);  // a long stall: clamped to 0.1, then scaled
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 1.0f);
    EXPECT_DOUBLE_EQ(clock.RealTime(), 1.0);
    // The scaled 0.05 s holds two whole fixed steps and half of a third, which is a step of 0.02
    // s; the half left over is the alpha checked next.
    EXPECT_EQ(clock.ConsumeFixedSteps(), 2);
    EXPECT_NEAR(clock.FixedAlpha(), 0.5f, 1e-4f);
    // At a scale of 0 the frame still counts, though it adds no game time.
    clock.timeScale = 0.0f;
    clock.Advance(0.016f);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.0f);
    EXPECT_EQ(clock.FrameCount(), 2u);
}

// Destroying parts of one subtree in any order, queued or at once, frees each object once and never touches
// one that is gone (the sanitizer build reads freed memory as a failure).
TEST(SceneLifecycle, DestroyingAChildAndItsParentInOneFrameDestroysEachOnce) {
    enum class Way { ChildThenParent, ParentThenChild, GrandchildThenImmediateParent };
    for (const Way way : {Way::ChildThenParent, Way::ParentThenChild, Way::GrandchildThenImmediateParent}) {
        SCOPED_TRACE(static_cast<int>(way));
        Calls log;
        Scene scene;
        GameObject& parent = scene.CreateObject("parent");
        GameObject& child = scene.CreateObject("child", &parent);
        GameObject& grandchild = scene.CreateObject("grandchild", &child);
        GameObject& other = scene.CreateObject("other");
        parent.AddComponent<Recorder>(log, "P");
        child.AddComponent<Recorder>(log, "C");
        grandchild.AddComponent<Recorder>(log, "G");
        other.AddComponent<Recorder>(log, "O");
        scene.Start();
        // Gets Start and a first update out of the way, so that after the clear the log holds just
        // the destruction and the one tick below.
        scene.Tick(0.016f);
        log.clear();

        switch (way) {
            case Way::ChildThenParent:
                scene.Destroy(child);
                scene.Destroy(parent);
                break;
            case Way::ParentThenChild:
                scene.Destroy(parent);
                scene.Destroy(child);
                break;
            case Way::GrandchildThenImmediateParent:
                // The grandchild is still queued when its ancestor is destroyed at once, so the
                // next tick meets a queue entry whose object is already gone.
                scene.Destroy(grandchild);
                scene.DestroyImmediate(parent);
                break;
        }
        scene.Tick(0.016f);
        for (const char* name : {"P", "C", "G"})
            EXPECT_EQ(std::count(log.begin(), log.end(), std::string(name) + ":OnDestroy"), 1) << name;
        EXPECT_EQ(scene.rootCount(), 1);
        EXPECT_EQ(scene.Find("other"), &other);
        EXPECT_EQ(std::count(log.begin(), log.end(), "O:Update"), 1) << "the rest of the scene runs on";
    }
}
