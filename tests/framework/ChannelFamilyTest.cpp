/*
 * Runs one typed test over pairs of a concrete channel type and its listener type, so that the
 * same registration rules are checked for each pair in the list. The test builds a channel, a
 * scene with one listener object and a counting callback, then starts the scene, which registers
 * the listener. It raises once after a repeated registration and once after the object is hidden,
 * and the count must stay at one. Payload values play no part; only the number of calls is
 * compared.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/Scene.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/AudioSOGameEventListener.h"
#include "game/framework/BoolBoolGameEvent.h"
#include "game/framework/BoolBoolGameEventListener.h"
#include "game/framework/BoolGameEvent.h"
#include "game/framework/BoolGameEventListener.h"
#include "game/framework/FloatGameEvent.h"
#include "game/framework/FloatGameEventListener.h"
#include "game/framework/IntGameEvent.h"
#include "game/framework/IntGameEventListener.h"
#include "game/framework/IntIntGameEvent.h"
#include "game/framework/IntIntGameEventListener.h"
#include "game/framework/IntLongGameEvent.h"
#include "game/framework/IntLongGameEventListener.h"
#include "game/framework/LongGameEvent.h"
#include "game/framework/LongGameEventListener.h"
#include "game/framework/LongIntGameEvent.h"
#include "game/framework/LongIntGameEventListener.h"
#include "game/framework/LongIntIntGameEvent.h"
#include "game/framework/LongIntIntGameEventListener.h"
#include "game/framework/ParticleSystemGameEvent.h"
#include "game/framework/ParticleSystemGameEventListener.h"
#include "game/framework/ParticleSystemVector3GameEvent.h"
#include "game/framework/ParticleSystemVector3GameEventListener.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringGameEventListener.h"
#include "game/framework/StringIntGameEvent.h"
#include "game/framework/StringIntGameEventListener.h"
#include "game/framework/StringIntIntIntGameEvent.h"
#include "game/framework/StringIntIntIntGameEventListener.h"
#include "game/framework/StringStringBoolGameEvent.h"
#include "game/framework/StringStringBoolGameEventListener.h"
#include "game/framework/StringStringGameEvent.h"
#include "game/framework/StringStringGameEventListener.h"
#include "game/framework/StringStringStringGameEvent.h"
#include "game/framework/StringStringStringGameEventListener.h"
#include "game/framework/StringStringStringStringGameEvent.h"
#include "game/framework/StringStringStringStringGameEventListener.h"
#include "game/framework/Vector2BoolIntGameEvent.h"
#include "game/framework/Vector2BoolIntGameEventListener.h"
#include "game/framework/Vector2IntGameEvent.h"
#include "game/framework/Vector2IntGameEventListener.h"

using namespace game;

namespace {

// Carries two types as one, because a typed suite hands each test a single TypeParam and this test
// needs both the channel and its listener.
template <typename C, typename L>
struct Pair {
    using Channel = C;
    using Listener = L;
};

// Ts is deduced through the TypedGameEvent base of the argument, so the caller need not name the
// payload types. A channel without such a base would not compile here.
template <typename... Ts>
void RaiseWithDefaults(TypedGameEvent<Ts...>& channel) {
    // Ts{} value-initialises each argument, so numbers are zero, bools false and raw pointers
    // null. The temporaries live until Raise returns, which covers the callbacks it runs.
    channel.Raise(Ts{}...);
}

template <typename P>
class ChannelFamily : public ::testing::Test {};

using Family = ::testing::Types<
    Pair<AudioSOGameEvent, AudioSOGameEventListener>, Pair<BoolBoolGameEvent, BoolBoolGameEventListener>,
    Pair<BoolGameEvent, BoolGameEventListener>, Pair<FloatGameEvent, FloatGameEventListener>,
    Pair<IntGameEvent, IntGameEventListener>, Pair<IntIntGameEvent, IntIntGameEventListener>,
    Pair<IntLongGameEvent, IntLongGameEventListener>, Pair<LongGameEvent, LongGameEventListener>,
    Pair<LongIntGameEvent, LongIntGameEventListener>, Pair<LongIntIntGameEvent, LongIntIntGameEventListener>,
    Pair<ParticleSystemGameEvent, ParticleSystemGameEventListener>,
    Pair<ParticleSystemVector3GameEvent, ParticleSystemVector3GameEventListener>,
    Pair<StringGameEvent, StringGameEventListener>, Pair<StringIntGameEvent, StringIntGameEventListener>,
    Pair<StringIntIntIntGameEvent, StringIntIntIntGameEventListener>,
    Pair<StringStringBoolGameEvent, StringStringBoolGameEventListener>,
    Pair<StringStringGameEvent, StringStringGameEventListener>,
    Pair<StringStringStringGameEvent, StringStringStringGameEventListener>,
    Pair<StringStringStringStringGameEvent, StringStringStringStringGameEventListener>,
    Pair<Vector2BoolIntGameEvent, Vector2BoolIntGameEventListener>,
    Pair<Vector2IntGameEvent, Vector2IntGameEventListener>>;
TYPED_TEST_SUITE(ChannelFamily, Family);

// Every named channel pairs with its own listener, refuses duplicates and forwards each raise once.
TYPED_TEST(ChannelFamily, ListenerHearsItsChannelOncePerRaise) {
    // Declared before the scene, so the scene and its listener are destroyed first, while the
    // channel still exists.
    typename TypeParam::Channel channel;
    engine::Scene scene;
    auto& listener = scene.CreateObject("L").template AddComponent<typename TypeParam::Listener>(channel);
    int calls = 0;
    // The variadic generic lambda fits whatever payload signature this listener's Response has.
    listener.Response.Bind([&](const auto&...) { ++calls; });
    scene.Start();
    // Start has already registered the listener, so this request must leave a single entry; with
    // two, the next raise would give 2 calls.
    channel.RegisterListener(&listener);
    RaiseWithDefaults(channel);
    EXPECT_EQ(calls, 1);
    // L is the sole root, so index 0 is the listener's object. Hiding it takes its entry out of
    // the channel.
    scene.GetRoot(0)->SetActive(false);
    RaiseWithDefaults(channel);
    EXPECT_EQ(calls, 1);
}

}  // namespace
