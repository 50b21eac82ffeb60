/*
 * Tests GameEvent channels and the GameEventListeners relays that register with them. A raise
 * reaches the enabled relays, newest first, then the handlers that code added to the channel, and
 * finally signals the channel's default channel with an empty raise. Relays can hold back int and
 * empty raises by a delay that runs on world time, so the tests move the clock with Advance. Most
 * build relays through the fixture's helper; the last one wires them from JSON instead.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEventListeners.h"

using farm::DataSystem::GameEvent;
using farm::DataSystem::GameEventListeners;

namespace {

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        world = datatest::Launch(dir.path);
        channel = world->assets().Create<GameEvent>("OnThing");
        world->assets().Use(channel);
    }

    // A relay on its own object, set up before it wakes (as content does).
    GameEventListeners* Relay(const std::string& name, GameEvent* ev, float delay = 0) {
        engine::GameObject* o = world->CreateObjectQuiet(name);
        auto* l = o->AddComponent<GameEventListeners>();
        l->Event = ev;
        l->delay = delay;
        // Waking registers the relay with its channel, so Event has to be set by now. A relay that
        // wakes with a null Event registers nowhere and logs a warning.
        world->Wake(o);
        return l;
    }

    // Declared before the world so that it is destroyed after it: the folder outlasts the world
    // that has its save open there.
    datatest::TempDir dir;
    std::unique_ptr<engine::World> world;
    // Belongs to the world's assets, so it must not be used once the world is reset.
    GameEvent* channel = nullptr;
};

}  // namespace

TEST_F(Events, NewestRelayFirstThenCodeHandlersForEveryKind) {
    std::vector<std::string> log;
    GameEventListeners* a = Relay("A", channel);
    GameEventListeners* b = Relay("B", channel);
    for (auto [l, n] : {std::pair{a, "A"}, std::pair{b, "B"}}) {
        // Each lambda keeps its own copy of the name, because the loop variables are gone when the
        // raises happen. The log is captured by reference and outlives them.
        const std::string name = n;
        l->OnRaiseEmpty.listeners.Add([&log, name] { log.push_back(name + " empty"); });
        l->OnRaiseInt.listeners.Add([&log, name](int v) { log.push_back(name + " int " + std::to_string(v)); });
        l->OnRaiseString.listeners.Add([&log, name](std::string s) { log.push_back(name + " " + s); });
        l->OnRaiseSceneObject.listeners.Add(
            [&log, name](engine::GameObject* g) { log.push_back(name + " " + g->name()); });
        l->OnRaiseIntVector3.listeners.Add([&log, name](int v, glm::vec3 p) {
            log.push_back(name + " iv " + std::to_string(v) + "," + std::to_string(static_cast<int>(p.z)));
        });
        l->OnRaiseTransform.listeners.Add([&log, name](engine::Transform* t) {
            log.push_back(name + " t " + static_cast<engine::GameObject*>(t->Owner())->name());
        });
    }
    channel->OnRaiseEmpty.Add([&] { log.push_back("code empty"); });
    channel->OnRaiseInt.Add([&](int v) { log.push_back("code int " + std::to_string(v)); });
    // OnSomeoneDied is the list of code handlers that RaiseSceneObject calls, whatever the object
    // stands for.
    channel->OnSomeoneDied.Add([&](engine::GameObject* g) { log.push_back("code " + g->name()); });

    channel->RaiseEmpty();
    channel->RaiseInt(4);
    channel->RaiseString("s");
    channel->RaiseSceneObject(a->gameObject());
    channel->RaiseIntVector3(2, {0, 0, 9});
    channel->RaiseTransform(&b->gameObject()->transform());
    // B registered last and so comes first. In "B A" relay B heard of object A, and in "A t B"
    // relay A heard of B's transform. The string, int-with-vector and transform raises have no
    // "code" entry because no code handler was added for them.
    EXPECT_EQ(log,
              (std::vector<std::string>{"B empty", "A empty", "code empty", "B int 4", "A int 4", "code int 4", "B s",
                                        "A s", "B A", "A A", "code A", "B iv 2,9", "A iv 2,9", "B t B", "A t B"}));
}

TEST_F(Events, RegistrationIsOnceAndNamesStayAfterDisable) {
    GameEventListeners* a = Relay("A", channel);
    channel->RegisterListener(a);  // a second enable
    a->SetEnabled(false);
    a->SetEnabled(true);
    // The extra registration left no second entry: one disable took the relay out and one enable
    // put it back once.
    ASSERT_EQ(channel->listeners.size(), 1u);
    a->SetEnabled(false);
    EXPECT_TRUE(channel->listeners.empty());
    ASSERT_TRUE(channel->registeredListeners.has_value());
    // This list is only a record of names. It holds "A" once after repeated registration and keeps
    // it while the relay is disabled, whereas raises go by listeners, which is empty now.
    EXPECT_EQ(*channel->registeredListeners, std::vector<std::string>{"A"});

    int heard = 0;
    a->OnRaiseEmpty.listeners.Add([&] { ++heard; });
    channel->RaiseEmpty();
    EXPECT_EQ(heard, 0);

    // Without the inspection list the relay still registers; nothing is recorded.
    auto* quiet = world->assets().Create<GameEvent>("Quiet");
    quiet->registeredListeners.reset();
    Relay("C", quiet);
    EXPECT_EQ(quiet->listeners.size(), 1u);
    EXPECT_FALSE(quiet->registeredListeners.has_value());

    // A relay without a channel says so instead of failing.
    Relay("Lost", nullptr);
    EXPECT_EQ(datatest::WarningCount(), 1);
}

TEST_F(Events, DelayedIntKeepsEachRaisesValueAndOtherKindsAreImmediate) {
    GameEventListeners* l = Relay("Delayed", channel, 2.0f);
    std::vector<std::pair<int, double>> ints;
    std::vector<double> empties, floats;
    l->OnRaiseInt.listeners.Add([&](int v) { ints.push_back({v, world->time()}); });
    l->OnRaiseEmpty.listeners.Add([&] { empties.push_back(world->time()); });
    l->OnRaiseFloat.listeners.Add([&](float) { floats.push_back(world->time()); });

    // With a delay of 2, the 5 raised at 0 s is due at 2 s and the 6 raised at 1 s is due at 3 s.
    // The clock is stopped at 1.95, 2.05 and 3.05 s to look on both sides of the first due time
    // and after the second. If the relay kept just the latest value, the first delivery would show
    // 6.
    const double t0 = world->time();
    channel->RaiseInt(5);
    channel->RaiseEmpty();
    channel->RaiseFloat(1.0f);
    EXPECT_EQ(floats.size(), 1u);  // not delayed
    EXPECT_TRUE(ints.empty());
    // An empty raise waits for the delay just as an int does; the float above went straight
    // through.
    EXPECT_TRUE(empties.empty());
    world->Advance(1.0);
    channel->RaiseInt(6);
    world->Advance(0.95);
    EXPECT_TRUE(ints.empty());
    world->Advance(0.1);
    ASSERT_EQ(ints.size(), 1u);
    EXPECT_EQ(ints[0].first, 5);
    // Deliveries happen on frames, so one can come slightly off its due time. The tolerance is one
    // and a half steps of a sixtieth of a second.
    EXPECT_NEAR(ints[0].second - t0, 2.0, 1.5 / 60);
    ASSERT_EQ(empties.size(), 1u);
    world->Advance(1.0);
    ASSERT_EQ(ints.size(), 2u);
    EXPECT_EQ(ints[1].first, 6);
    EXPECT_NEAR(ints[1].second - t0, 3.0, 1.5 / 60);
}

TEST_F(Events, DisablingARelayLosesItsPendingDeliveries) {
    GameEventListeners* l = Relay("Delayed", channel, 1.0f);
    int heard = 0;
    l->OnRaiseInt.listeners.Add([&](int) { ++heard; });
    l->OnRaiseEmpty.listeners.Add([&] { ++heard; });
    channel->RaiseInt(1);
    channel->RaiseEmpty();
    world->Advance(0.5);
    // Half of the one-second delay has passed, so both deliveries are still pending. Enabling the
    // relay again does not bring them back.
    l->SetEnabled(false);
    l->SetEnabled(true);
    // Runs well past the moment at which the two lost deliveries were due.
    world->Advance(2.0);
    EXPECT_EQ(heard, 0);
    channel->RaiseInt(2);  // re-enabled, it hears new raises
    world->Advance(1.1);
    EXPECT_EQ(heard, 1);
}

TEST_F(Events, DefaultChannelIsSignalledAfterEveryRaise) {
    auto* second = world->assets().Create<GameEvent>("Second");
    auto* third = world->assets().Create<GameEvent>("Third");
    channel->DefaultGameEventTOCall = second;
    second->DefaultGameEventTOCall = third;
    std::vector<std::string> log;
    Relay("S", second)->OnRaiseEmpty.listeners.Add([&] { log.push_back("second"); });
    Relay("T", third)->OnRaiseEmpty.listeners.Add([&] { log.push_back("third"); });
    // Must stay silent: the default channel gets an empty raise whatever kind was raised on the
    // first, so "second int" appears in neither expected log.
    second->OnRaiseInt.Add([&](int) { log.push_back("second int"); });
    channel->OnRaiseInt.Add([&](int) { log.push_back("first int"); });

    channel->RaiseInt(3);  // the value is not passed on
    EXPECT_EQ(log, (std::vector<std::string>{"first int", "second", "third"}));
    log.clear();
    channel->RaiseEmpty();
    EXPECT_EQ(log, (std::vector<std::string>{"second", "third"}));

    // A chain that loops back stops instead of recursing forever; each channel hears it once.
    third->DefaultGameEventTOCall = channel;
    Relay("F", channel)->OnRaiseEmpty.listeners.Add([&] { log.push_back("first"); });
    log.clear();
    channel->RaiseEmpty();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    // One warning for the whole loop, logged when third leads back to channel. It is counted
    // before the self-link below is tried.
    EXPECT_EQ(datatest::WarningCount(), 1);
    // A channel that is its own default still delivers once. This also cuts the link to second, so
    // "second" and "third" drop out of the log.
    channel->DefaultGameEventTOCall = channel;
    log.clear();
    channel->RaiseEmpty();
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(Events, RelayDisablingAnotherDuringARaiseIsSafe) {
    GameEventListeners* a = Relay("A", channel);
    GameEventListeners* b = Relay("B", channel);
    GameEventListeners* c = Relay("C", channel);
    std::vector<std::string> log;
    a->OnRaiseEmpty.listeners.Add([&] { log.push_back("A"); });
    b->OnRaiseEmpty.listeners.Add([&] { log.push_back("B"); });
    // C is the newest relay and hears the raise first. It switches off A and B while the raise is
    // still going on, and neither may hear it although both were registered when it began.
    c->OnRaiseEmpty.listeners.Add([&] {
        log.push_back("C");
        a->gameObject()->SetActive(false);
        b->gameObject()->SetActive(false);
    });
    channel->RaiseEmpty();
    EXPECT_EQ(log, std::vector<std::string>{"C"});
    EXPECT_EQ(channel->listeners.size(), 1u);
}

// Content binds relays to methods of components and assets, channels included.
TEST_F(Events, ContentBindsRelayEventsToAssetsAndChannels) {
    // Closes the fixture's world before another one opens the same folder. The channel member
    // points to nothing valid from here on.
    world.reset();
    // A null registeredListeners turns the record of names off for OnPaid. OnAnyPayment leaves the
    // field out and records its relay.
    const engine::Json assets = engine::Json::parse(R"({"assets": [
        {"name": "Money", "type": "IntValue", "defaultValue": 0},
        {"name": "OnPaid", "type": "GameEvent", "registeredListeners": null},
        {"name": "OnAnyPayment", "type": "GameEvent", "DefaultGameEventTOCall": {"asset": "OnPaid"}},
        {"name": "OnSpawned", "type": "GameEvent"},
        {"name": "OnRelayed", "type": "GameEvent"}
    ]})");
    // Without "arg" a binding passes on the raised value, so an int on OnPaid is added to Money as
    // it is. With "arg" the fixed value is used: an empty raise adds 100, and a float on
    // OnAnyPayment becomes RaiseInt(7).
    const engine::Json scene = engine::Json::parse(R"({"objects": [
        {"name": "MoneyRelay", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnPaid"},
            "OnRaiseInt": [{"asset": "Money", "method": "AddAmount"}],
            "OnRaiseEmpty": [{"asset": "Money", "method": "AddAmount", "arg": 100}]}]},
        {"name": "Forwarder", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnAnyPayment"},
            "OnRaiseFloat": [{"asset": "OnPaid", "method": "RaiseInt", "arg": 7}]}]},
        {"name": "SpawnRelay", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnSpawned"},
            "OnRaiseSceneObject": [{"asset": "OnRelayed", "method": "RaiseSceneObject"}]}]}
    ]})");
    world = datatest::LaunchContent(dir.path, assets, scene);
    auto* money = world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::IntValue>("Money");
    auto* paid = world->assets().Find<GameEvent>("OnPaid");
    auto* any = world->assets().Find<GameEvent>("OnAnyPayment");
    ASSERT_TRUE(money && paid && any);
    EXPECT_FALSE(paid->registeredListeners.has_value());
    // Holds only if the optional has a value and that value equals the list.
    EXPECT_EQ(any->registeredListeners, std::vector<std::string>{"Forwarder"});

    paid->RaiseInt(5);
    EXPECT_EQ(money->Value, 5);
    // Float on the forwarder: RaiseInt(7) on OnPaid, then the default signal (empty: +100).
    any->RaiseFloat(0.5f);
    EXPECT_EQ(money->Value, 5 + 7 + 100);

    // Scene objects travel through relays bound in content.
    std::vector<engine::GameObject*> relayed;
    world->assets().Find<GameEvent>("OnRelayed")->OnSomeoneDied.Add([&](engine::GameObject* g) {
        relayed.push_back(g);
    });
    // Any scene object would do. MoneyRelay is used only as something to send, and its own relay
    // listens to another channel.
    engine::GameObject* shelf = world->FindByPath("MoneyRelay");
    world->assets().Find<GameEvent>("OnSpawned")->RaiseSceneObject(shelf);
    // The same pointer arrives after two steps: SpawnRelay hears OnSpawned and calls
    // RaiseSceneObject on OnRelayed, whose code handler stores it.
    EXPECT_EQ(relayed, std::vector<engine::GameObject*>{shelf});
}
