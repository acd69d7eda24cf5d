/*
 * Pins down the order in which channels call listeners, how listeners register, how payloads
 * travel, and how the shared variables and the delegate behave. The ChannelWalk suite runs the
 * same scenarios on one plain and two typed channels: listeners are added by name, starting the
 * scene registers the active ones, and a raise logs their names for comparison. The expected
 * orders follow from a walk by index from the end of the live list to its start, where changes
 * made by callbacks take effect at once. The other tests build their own channels, scenes or
 * variables.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "game/framework/GameDelegate.h"
#include "game/framework/GameEvent.h"
#include "game/framework/GameEventListener.h"
#include "game/framework/IntVariable.h"
#include "game/framework/ParticleSystemVector3GameEvent.h"
#include "game/framework/ParticleSystemVector3GameEventListener.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringGameEventListener.h"
#include "game/framework/StringStringBoolGameEvent.h"
#include "game/framework/StringStringBoolGameEventListener.h"
#include "game/framework/StringVariable.h"
#include "game/framework/Vector2BoolIntGameEvent.h"
#include "game/framework/Vector2BoolIntGameEventListener.h"

using namespace game;
using Calls = std::vector<std::string>;

namespace {

// The walk rules hold for the plain channel and the typed ones alike; each kind says how to bind and raise.
struct PlainKind {
    using Channel = GameEvent;
    using Listener = GameEventListener;
    static void Bind(Listener& l, std::function<void()> f) { l.response.Bind(std::move(f)); }
    static void Raise(Channel& c) { c.Raise(); }
};

struct TextKind {
    using Channel = StringGameEvent;
    using Listener = StringGameEventListener;
    static void Bind(Listener& l, std::function<void()> f) {
        // The text check is non-fatal, so f still runs and the call order is recorded even when
        // the payload is wrong.
        l.Response.Bind([f](const NullableString& text) {
            EXPECT_EQ(text, "menu");
            f();
        });
    }
    static void Raise(Channel& c) { c.Raise(text()); }
    // The function-local static is built once and stays alive for callbacks, which receive a
    // NullableString referring to this string and not a copy of it.
    static const std::string& text() {
        static const std::string menu = "menu";
        return menu;
    }
};

// Covers a payload of three values. The callback drops them, since the walk scenarios need just
// the call itself.
struct TouchKind {
    using Channel = Vector2BoolIntGameEvent;
    using Listener = Vector2BoolIntGameEventListener;
    static void Bind(Listener& l, std::function<void()> f) {
        l.Response.Bind([f](const engine::Vector2&, const bool&, const std::int32_t&) { f(); });
    }
    static void Raise(Channel& c) { c.Raise(engine::Vector2{1.0f, 2.0f}, true, 7); }
};

// Holds one channel, one scene and the log of calls for a scenario. Kind supplies the channel and
// listener types and hides how their callbacks and raises differ.
template <typename Kind>
class ChannelWalk : public ::testing::Test {
  protected:
    using Listener = typename Kind::Listener;

    // Listeners are created before the scene starts, as the assembly does; Start enables them in this order.
    Listener& Add(const std::string& name, std::function<void()> alsoDo = {}, bool active = true) {
        engine::GameObject& object = scene.CreateObject(name);
        // Set before Start, so a listener created with active false is not enabled then and stays
        // out of the channel until its object is shown.
        object.SetActive(active);
        Listener& listener = object.template AddComponent<Listener>(channel);
        // The name is logged before alsoDo runs, so names from a nested raise land after it.
        // alsoDo is tested because calling an empty std::function throws.
        Kind::Bind(listener, [this, name, alsoDo] {
            calls.push_back(name);
            if (alsoDo) alsoDo();
        });
        return listener;
    }
    // The object must exist, as the result of Find is dereferenced unchecked. Hidden objects have
    // to be found too: scenarios show D and A again through this call.
    engine::GameObject& Object(const std::string& name) { return *scene.Find(name); }
    void Raise() { Kind::Raise(channel); }
    // Swapping in an empty log means each comparison covers just the raises since the previous
    // one.
    Calls TakeCalls() { return std::exchange(calls, {}); }

    typename Kind::Channel channel;  // outlives the scene, like every shared asset
    engine::Scene scene;
    Calls calls;
};

using Kinds = ::testing::Types<PlainKind, TextKind, TouchKind>;
// The fixture is a dependent base inside each TYPED_TEST, which is why its members are reached
// through this->.
TYPED_TEST_SUITE(ChannelWalk, Kinds);

TYPED_TEST(ChannelWalk, RaiseWithoutListenersDoesNothing) {
    this->scene.Start();
    this->Raise();
    EXPECT_TRUE(this->channel.Listeners().empty());
}

TYPED_TEST(ChannelWalk, CallsTheLastRegisteredFirst) {
    this->Add("A");
    this->Add("B");
    this->Add("C");
    // Enabling in creation order puts A, B, C at indexes 0, 1, 2, and the walk goes from 2 down to
    // 0.
    this->scene.Start();
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"C", "B", "A"}));
}

TYPED_TEST(ChannelWalk, ListenerThatHidesItselfDuringTheRaiseLeavesTheOthersIntact) {
    this->Add("A");
    // B removes itself at index 1 and C slides down from 2 to 1. The walk goes on at 0 with A, so
    // nobody is skipped or repeated.
    this->Add("B", [this] { this->Object("B").SetActive(false); });
    this->Add("C");
    this->scene.Start();
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"C", "B", "A"}));
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"C", "A"}));
}

TYPED_TEST(ChannelWalk, ListenerShownDuringTheRaiseIsFirstCalledByTheNextOne) {
    this->Add("A");
    // Showing D appends it at index 2 while the walk stands at 1, so this raise just moves on to
    // 0. In the next raise D comes first, and B showing it again adds no second entry.
    this->Add("B", [this] { this->Object("D").SetActive(true); });
    this->Add("D", {}, /*active=*/false);
    this->scene.Start();
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"B", "A"}));
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"D", "B", "A"}));
}

TYPED_TEST(ChannelWalk, RemovalBelowTheCurrentPositionRepeatsTheMovedListener) {
    this->Add("A");
    this->Add("B");
    // In its second run C hides A again, which changes nothing, and index 0 then gives B.
    this->Add("C", [this] { this->Object("A").SetActive(false); });
    this->scene.Start();
    this->Raise();
    // Position 1 now holds C, so C runs a second time; A is never reached.
    EXPECT_EQ(this->TakeCalls(), (Calls{"C", "C", "B"}));
}

TYPED_TEST(ChannelWalk, ListShortenedPastTheNextPositionEndsTheWalk) {
    this->Add("A");
    this->Add("B");
    this->Add("C");
    this->Add("D", [this] {
        this->Object("A").SetActive(false);
        this->Object("B").SetActive(false);
    });
    this->scene.Start();
    this->Raise();
    // The list is now C, D; position 2 lies past its end, and the stale slot behind it must not be read.
    EXPECT_EQ(this->TakeCalls(), (Calls{"D"}));
    // A and B are already hidden when D's callback runs again, so this walk covers indexes 1 and 0
    // undisturbed.
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"D", "C"}));
}

TYPED_TEST(ChannelWalk, NestedRaiseRunsToItsEndBeforeTheOuterContinues) {
    int depth = 0;
    this->Add("A");
    this->Add("B", [this, &depth] {
        // Only the first call of B raises again, which keeps the recursion finite. The outer walk
        // logs C, B, the inner one C, B, A, and then the outer one finishes with A.
        if (depth++ == 0) this->Raise();
    });
    this->Add("C");
    this->scene.Start();
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"C", "B", "C", "B", "A", "A"}));
}

TYPED_TEST(ChannelWalk, RegistrationFollowsActivationOfTheSceneObject) {
    engine::GameObject& menu = this->scene.CreateObject("Menu");
    this->Add("A");
    // As a child of menu, B is registered only while the menu is active as well.
    this->Add("B").gameObject().SetParent(&menu);
    this->scene.Start();

    menu.SetActive(false);
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"A"})) << "a hidden menu hears nothing";

    menu.SetActive(true);
    // The list is A, B once the menu is back. Hiding and showing A removes it and appends it
    // behind B, giving B, A, so the call order becomes A, B.
    this->Object("A").SetActive(false);
    this->Object("A").SetActive(true);
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"A", "B"})) << "the last enabled is called first";

    this->Object("A").template GetComponent<typename TestFixture::Listener>()->SetEnabled(false);
    this->Raise();
    EXPECT_EQ(this->TakeCalls(), (Calls{"B"})) << "disabling the component alone unregisters it";

    // B goes with its parent, and A is already disabled, so the list ends up empty.
    this->scene.DestroyImmediate(menu);
    this->Raise();
    EXPECT_TRUE(this->TakeCalls().empty()) << "destroying an enabled listener unregisters it";
    EXPECT_TRUE(this->channel.Listeners().empty());
}

TYPED_TEST(ChannelWalk, UnregisteringAnUnknownListenerChangesNothing) {
    this->Add("A");
    auto& stranger = this->Add("Stranger", {}, /*active=*/false);
    this->scene.Start();
    // Taken by value and not by reference, so the later comparison is against the state before the
    // two calls.
    const auto before = this->channel.Listeners();
    this->channel.UnregisterListener(&stranger);
    this->channel.UnregisterListener(nullptr);
    EXPECT_EQ(this->channel.Listeners(), before);
}

// Registering twice: the typed channels keep one entry, the plain channel keeps both.
TEST(ChannelRegistration, TypedChannelListsAListenerOnce) {
    StringGameEvent channel;
    engine::Scene scene;
    auto& listener = scene.CreateObject("L").AddComponent<StringGameEventListener>(channel);
    int calls = 0;
    listener.Response.Bind([&](const NullableString&) { ++calls; });
    scene.Start();
    channel.RegisterListener(&listener);
    EXPECT_EQ(channel.Listeners().size(), 1u);
    // A null text is still a raise, so the callback runs and is counted.
    channel.Raise(nullptr);
    EXPECT_EQ(calls, 1);
    listener.SetEnabled(false);
    EXPECT_TRUE(channel.Listeners().empty());
}

TEST(ChannelRegistration, GameEventKeepsDuplicatesUntilUnregisteredAsOften) {
    GameEvent channel;
    engine::Scene scene;
    auto& listener = scene.CreateObject("L").AddComponent<GameEventListener>(channel);
    int calls = 0;
    listener.response.Bind([&] { ++calls; });
    scene.Start();
    // Start made the first entry and this call adds a second one for the same listener, so one
    // raise calls it twice.
    channel.RegisterListener(&listener);
    ASSERT_EQ(channel.Listeners().size(), 2u);
    channel.Raise();
    EXPECT_EQ(calls, 2);
    listener.SetEnabled(false);  // one unregistration
    channel.Raise();
    EXPECT_EQ(calls, 3);
    // Takes out the remaining entry. Disabling removed just one of the two, so the listener was
    // still called while disabled, which took the count from 2 to 3.
    channel.UnregisterListener(&listener);
    channel.Raise();
    EXPECT_EQ(calls, 3);
}

// Payloads reach every callback in bind order, unchanged, and text is handed on without a copy.
TEST(ChannelPayload, EveryCallbackGetsThePayloadInBindOrder) {
    StringStringBoolGameEvent channel;
    engine::Scene scene;
    auto& listener = scene.CreateObject("L").AddComponent<StringStringBoolGameEventListener>(channel);
    Calls calls;
    const std::string* seenText = nullptr;
    listener.Response.Bind([&](const NullableString& id, const NullableString& data, const bool& canClose) {
        calls.push_back("first " + id.ToString() + " " + (data.IsNull() ? "null" : "text") + " " +
                        (canClose ? "true" : "false"));
        // Get yields the address of the string behind the payload. Comparing it with &id later
        // proves identity, where comparing text would also accept a copy.
        seenText = id.Get();
    });
    listener.Response.Bind(
        [&](const NullableString&, const NullableString&, const bool&) { calls.push_back("second"); });
    // A null callback is not stored: Count stays at 2 and the raise has nothing empty to call.
    listener.Response.Bind(nullptr);
    scene.Start();

    const std::string id = "messageMenu";
    channel.Raise(id, nullptr, false);
    EXPECT_EQ(calls, (Calls{"first messageMenu null false", "second"}));
    EXPECT_EQ(seenText, &id) << "the callback sees the raiser's own string";
    EXPECT_EQ(listener.Response.Count(), 2u);
}

TEST(ChannelPayload, ParticleRequestCarriesTemplatePositionAndParent) {
    ParticleSystemVector3GameEvent channel;
    engine::Scene scene;
    engine::GameObject& parent = scene.CreateObject("Effects");
    auto& listener = scene.CreateObject("L").AddComponent<ParticleSystemVector3GameEventListener>(channel);
    engine::Vector3 seenPosition;
    engine::Transform* seenParent = nullptr;
    // The pointers arrive as references to const pointers, so the pointees stay mutable and the
    // parent can be kept as a plain Transform*.
    listener.Response.Bind(
        [&](engine::ParticleSystem* const&, const engine::Vector3& p, engine::Transform* const& t) {
            seenPosition = p;
            seenParent = t;
        });
    scene.Start();
    channel.Raise(nullptr, engine::Vector3{1.0f, -2.0f, 0.5f}, &parent.transform());
    EXPECT_EQ(seenPosition, (engine::Vector3{1.0f, -2.0f, 0.5f}));
    EXPECT_EQ(seenParent, &parent.transform());
}

TEST(NullableStringTest, NullDiffersFromEmpty) {
    const std::string empty;
    EXPECT_TRUE(NullableString().IsNull());
    EXPECT_FALSE(NullableString(empty).IsNull());
    EXPECT_FALSE(NullableString() == NullableString(empty));
    // A default string_view has a null data pointer but still counts as empty text, so it equals
    // the empty string and not the null one.
    EXPECT_FALSE(NullableString() == std::string_view());
    EXPECT_TRUE(NullableString(empty) == std::string_view());
    EXPECT_TRUE(NullableString() == NullableString(nullptr));
    EXPECT_EQ(NullableString().ToString(), "");
}

struct IntCase {
    std::int32_t start;
    std::int32_t amount;
    std::int32_t expected;
};

// 2147483647 + 1 must give -2147483648, and the reverse at the lower end. Signed overflow is
// undefined in C++, so a plain int addition would not guarantee these results.
TEST(SharedVariables, IntApplyChangeAddsWithWrapAround) {
    const IntCase cases[] = {
        {5, 3, 8},
        {5, -7, -2},
        {INT32_MAX, 1, INT32_MIN},
        {INT32_MIN, -1, INT32_MAX},
    };
    for (const IntCase& c : cases) {
        IntVariable v;
        v.SetValue(c.start);
        v.ApplyChange(c.amount);
        EXPECT_EQ(v.Value, c.expected) << c.start << " + " << c.amount;
    }
}

TEST(SharedVariables, StringApplyChangeConcatenatesAndTreatsNullAsEmpty) {
    StringVariable v;
    const std::string menu = "menu";
    v.ApplyChange(menu);
    EXPECT_EQ(v.Value, "menu") << "a variable without text takes the amount";
    v.ApplyChange(nullptr);
    EXPECT_EQ(v.Value, "menu");
    // The argument refers to the very string being changed, so the append must cope with its
    // source growing or moving: "menu" becomes "menumenu".
    v.ApplyChange(v.Value);
    EXPECT_EQ(v.Value, "menumenu") << "appending its own text";
    v.SetValue(v.Value);
    EXPECT_EQ(v.Value, "menumenu");
    v.SetValue(nullptr);
    EXPECT_EQ(v.Value, "");
}

TEST(SharedVariables, StringVariableBoundToItsOwnChannelPayload) {
    // A response that grows the raiser's string must not leave later listeners with a dangling text.
    StringGameEvent channel;
    StringVariable id;
    id.Value = "a";
    engine::Scene scene;
    auto& reader = scene.CreateObject("Reader").AddComponent<StringGameEventListener>(channel);
    // Created after Reader, so it is registered last and called first. The text has therefore
    // already grown when Reader gets it.
    auto& writer = scene.CreateObject("Writer").AddComponent<StringGameEventListener>(channel);
    std::string seen;
    reader.Response.Bind([&](const NullableString& text) { seen = text.ToString(); });
    // Appending 64 characters to "a" makes 65, more than the small-string buffers of the common
    // standard libraries hold, so the string has to move to new storage during the raise.
    const std::string growth(64, 'x');
    writer.Response.Bind([&](const NullableString&) { id.ApplyChange(growth); });
    scene.Start();
    // The payload refers to id.Value itself and is no snapshot, which is why the reader sees the
    // grown text and not "a".
    channel.Raise(id.Value);
    EXPECT_EQ(seen, "a" + std::string(64, 'x'));
}

TEST(GameDelegateTest, HoldsAtMostOneOperationAndSkipsWhenEmpty) {
    GameDelegate reward;
    EXPECT_FALSE(reward.Invoke());
    int paid = 0;
    reward.Bind([&] { ++paid; });
    // Replaces the first operation, so one Invoke gives 10; if both were kept, the result would be
    // 11.
    reward.Bind([&] { paid += 10; });
    EXPECT_TRUE(reward);
    EXPECT_TRUE(reward.Invoke());
    EXPECT_EQ(paid, 10) << "binding replaces, never adds";
    reward.Clear();
    EXPECT_FALSE(reward.Invoke());
    EXPECT_EQ(paid, 10);
}

}  // namespace

// Reverses the usual lifetimes: the scene is declared outside the block and both channels inside
// it, so the channels die while their listeners are still enabled. Hiding the object then disables
// both listeners, the step that would otherwise unregister them. The count stays at 1 from the
// single raise inside the block.
TEST(ChannelLifetime, AChannelDestroyedBeforeItsListenersLeavesThemNothingToUnregister) {
    engine::Scene scene;
    engine::GameObject& object = scene.CreateObject("listener");
    int calls = 0;
    {
        game::GameEvent plain;
        game::StringGameEvent typed;
        auto& a = object.AddComponent<game::GameEventListener>(plain);
        a.response.Bind([&calls] { ++calls; });
        object.AddComponent<game::StringGameEventListener>(typed);
        scene.Start();
        plain.Raise();
    }
    // The listeners outlive their channels: disabling them must not reach back into the freed channels.
    object.SetActive(false);
    EXPECT_EQ(calls, 1);
}
