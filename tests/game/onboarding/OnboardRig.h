// A store for the tutorial tests, built in code on a save folder: the player with its
// carrier, the play camera, the spawner with a customer template, the three tiles, two
// fields with their manager, the sprayer spot, every marker (hidden), the analytics bridge
// wired to both channels, and the tutorial itself, woken last as in a loaded scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/World.h"
#include "engine/services/Analytics.h"
#include "engine/services/PlayCamera.h"

#include "OnboardTestUtil.h"
#include "_01_Scripts/AnalyticsZorly.h"
#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/Fields/FieldsManager.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Interfaces/IFieldSprayer.h"
#include "_01_Scripts/Managers/CustomerSpawner.h"
#include "_01_Scripts/Onboard/OnboardManager.h"

namespace onboardtest {

using farm::AnalyticsZorly;
using farm::_01_Scripts::Characters::Customer;
using farm::_01_Scripts::Characters::Player;
using farm::_01_Scripts::Fields::Field;
using farm::_01_Scripts::Fields::FieldsManager;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::SprayerSpot;
using farm::_01_Scripts::Gameplay::Unlocker;
using farm::_01_Scripts::Managers::CustomerSpawner;
using farm::_01_Scripts::Onboard::OnboardManager;
using farm::DataSystem::GameEvent;

// Handed to the tutorial below and added up by the tests: a customer showcase is over 0.5 + 3 =
// 3.5 s after the purchase.
constexpr float kInitialCamDelay = 0.5f;
constexpr float kCustomerFollowTime = 3.0f;
// Given to each field by AddField; short enough for a cure to end well within the 5 s the tests
// wait.
constexpr float kPoisonDuration = 1.0f;
constexpr float kSpawnDelay = 4.0f;

/// Stands in for the player's sprayer role (the player's own is not the point here): it
/// can always spray and always counts as moving, so a cure runs its full time.
struct SprayerDouble : engine::Component, farm::_01_Scripts::Interfaces::IFieldSprayer {
    // Off until EquipSprayer switches it on, and CanSpray reports just this value. Entering the
    // field therefore cures nothing unless the sprayer was equipped first.
    bool equipped = false;
    void EquipSprayer(bool value) override { equipped = value; }
    void ActivateSprayer(bool) override {}
    bool CanSpray() const override { return equipped; }
    bool IsMovingAround() override { return true; }
    void EnteredField(Field*, bool) override {}
};

/// The customer as far as the tutorial sees it: an object with a Customer. Its task and
/// its way out are driven by the tests through the customer's own events.
class CustomerTemplate final : public engine::ObjectTemplate {
public:
    const std::string& TemplateName() const override { return name_; }
    engine::GameObject* Build(engine::World& world, engine::GameObject* parent) const override {
        // The object is built quietly and not woken here, so the caller gets it with its Customer
        // already attached.
        engine::GameObject* o = world.CreateObjectQuiet("Customer", parent);
        o->AttachQuiet(std::make_unique<Customer>());
        return o;
    }

private:
    // A member because TemplateName returns a reference, which would dangle if it named a
    // temporary.
    std::string name_ = "Customer";
};

/// One launch of the store on a save folder.
struct Store {
    // As the first member it would be destroyed last, after the vectors that its handlers write
    // into. The destructor therefore resets it by hand; keep that if members are moved.
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    // The spawner holds a plain pointer to this, so it has to live as long as the world does.
    CustomerTemplate customerTemplate;

    BoolValue* canUseInput;
    BoolValue* onboardDone;
    BoolValue* playerMovedOnce;
    BoolValue* sprayerOnboardDone;
    IntValue* amountInStore;
    IntValue* maxInStore;
    // Raised by the tutorial once per finished step; both the step list and the bridge listen to
    // it.
    GameEvent* stepChannel;
    GameEvent* unlockChannel;
    GameEvent* fieldChannel;

    engine::GameObject* player;
    ItemCarrier* carrier;
    engine::PlayCamera* cam;
    CustomerSpawner* spawner;
    Unlocker* fieldTile;
    Unlocker* shelfTile;
    GroundUnlockerMoney* sprayerTile;
    engine::GameObject* sprayerBought;  // the sprayer tile's unlocked content
    engine::GameObject* tree;
    // Stays null without the withFields option; a test may then fill it later, together with the
    // relay from fieldChannel.
    FieldsManager* fields = nullptr;
    // In order of creation, so index 0 is FieldA unless the fields were left out. Fields a test
    // adds later are appended too.
    std::vector<Field*> fieldList;
    SprayerSpot* spot = nullptr;
    SprayerDouble* sprayer;
    AnalyticsZorly* bridge;
    OnboardManager* onboard = nullptr;

    // Being a map, it is walked in name order, which fixes the order of ShownMarkers.
    std::map<std::string, engine::GameObject*> markers;
    /// What the test was doing at each step event, in order.
    std::vector<std::string> steps;
    // The label for a step raised before the first Do, or in a test that does not use Do.
    std::string doing = "set-up";
    // Each value the input flag reported on a change: false is a lock, true a release.
    std::vector<bool> inputWrites;

    struct Options {
        int maxInStore = 3;
        bool withFields = true;
        bool withSpot = true;
    };

    // A second constructor instead of a default argument, because the member defaults of a nested
    // struct cannot be used in a default argument of the class around it.
    explicit Store(const std::string& saveDir) : Store(saveDir, Options{}) {}
    Store(const std::string& saveDir, Options options) {
        farm::RegisterGameTypes();
        engine::World& w = *world;
        std::string notice;
        // Opened before the flags and the bridge are made, since both take up values kept from an
        // earlier launch on the same folder.
        EXPECT_TRUE(w.Service<engine::Persistence>().Open(saveDir, false, &notice)) << notice;

        // The one flag that is not saved: each launch starts with input allowed, even if the last
        // one ended in the middle of a showcase.
        canUseInput = Flag("CanUseInput", true, false);
        onboardDone = Flag("OnboardDone", false, true);
        playerMovedOnce = Flag("PlayerMovedOnce", false, true);
        sprayerOnboardDone = Flag("SprayerOnboardDone", false, true);
        // Added after Flag has set the value up, so the list starts with the first change made by
        // the game and not with the default.
        canUseInput->MyValueChanged.Add([this](bool v) { inputWrites.push_back(v); });
        amountInStore = w.assets().Create<IntValue>("CustomerAmountInStore");
        maxInStore = w.assets().Create<IntValue>("CustomerMaxInStore");
        // Set before the spawner exists, so that it meets the chosen limit from its first look.
        maxInStore->defaultValue = options.maxInStore;
        stepChannel = w.assets().Create<GameEvent>("OnTutorialStepCompleted");
        unlockChannel = w.assets().Create<GameEvent>("OnUnlockerUnlocked");
        fieldChannel = w.assets().Create<GameEvent>("OnFieldAdded");
        // Stores the label current at the moment of the event, so a test can tell which action
        // raised which step.
        stepChannel->OnRaiseEmpty.Add([this] { steps.push_back(doing); });

        // The bridge first, as the relays deliver to it before the test hears a step.
        engine::GameObject* a = w.CreateObjectQuiet("Analytics");
        bridge = a->AddComponent<AnalyticsZorly>();
        // The pattern used throughout the rig: create quietly, fill in the references, then Wake.
        // Waking first would let a component start with null pointers.
        bridge->onboardDone = onboardDone;
        w.Wake(a);
        stepChannel->OnRaiseEmpty.Add([this] { bridge->OnTutorialStepCompleted(); });
        // OnSomeoneDied is simply the channel's event that carries an object; here it reports
        // unlocks, and on fieldChannel new fields.
        unlockChannel->OnSomeoneDied.Add([this](engine::GameObject* o) { bridge->UnlockerUnlocked(o); });

        player = w.CreateObjectQuiet("Player");
        carrier = player->AddComponent<ItemCarrier>();
        carrier->itemsParent = &player->transform();
        player->AddComponent<Player>()->myItemCarrier = carrier;
        w.Wake(player);
        cam = w.CreateObject("PlayCam")->AddComponent<engine::PlayCamera>();
        // The player is the resting target; tests take a return to it as the end of a showcase.
        cam->SetFollowTarget(&player->transform());

        engine::GameObject* s = w.CreateObjectQuiet("Spawner");
        s->transform().SetPosition({0, 0, -10});
        spawner = s->AddComponent<CustomerSpawner>();
        // This flag keeps the spawner idle on a fresh save. On a later launch it is already true,
        // and customers come without the tutorial.
        spawner->onboardDone = onboardDone;
        spawner->customerToSpawn = &customerTemplate;
        spawner->customerAmountInStore = amountInStore;
        spawner->customerMaxInStore = maxInStore;
        spawner->customerSpawnDelay = kSpawnDelay;
        w.Wake(s);

        fieldTile = Tile<Unlocker>("FieldTile");
        shelfTile = Tile<Unlocker>("ShelfTile");
        shelfTile->gameObject()->SetActive(false);  // opened by step 6
        sprayerTile = Tile<GroundUnlockerMoney>("SprayerTile");
        // A child of the tile, hidden until the purchase, as the content the tile unlocks.
        sprayerBought = w.CreateObject("Bought", sprayerTile->gameObject());
        sprayerBought->SetActive(false);
        sprayerTile->unlocked = sprayerBought;

        tree = w.CreateObject("Tree");
        tree->transform().SetPosition({8, 0, 8});

        if (options.withFields) {
            fields = w.CreateObject("Fields")->AddComponent<FieldsManager>();
            // Has to be in place before the two AddField calls, or the manager would miss the
            // fields announced on the channel.
            fieldChannel->OnSomeoneDied.Add([this](engine::GameObject* o) { fields->AddField(o); });
            // Added first and therefore the one the tutorial poisons; the position is repeated in
            // the tests that check the arrow.
            AddField("FieldA", {4, 0, 6});
            AddField("FieldB", {-4, 0, 6});
        }
        if (options.withSpot) {
            spot = w.CreateObject("SprayerSpot")->AddComponent<SprayerSpot>();
            spot->transform().SetPosition({6, 0, -3});
            // A bit mask, not an index: bit 0 stands for layer 0, and the sprayer object below is
            // given no other layer.
            spot->playerLayer = 1u;  // layer 0
        }
        sprayer = w.CreateObject("Sprayer")->AddComponent<SprayerDouble>();

        for (const char* name : {"Arrow1", "Arrow3a", "Arrow3b", "Arrow4", "Arrow5", "Arrow6a", "Arrow6b",
                                 "ArrowSprayer", "ArrowPoisoned", "MoveHint"}) {
            markers[name] = w.CreateObject(name);
            // All start hidden, so any marker a test finds shown was switched on by the tutorial.
            markers[name]->SetActive(false);
        }

        engine::GameObject* m = w.CreateObjectQuiet("Onboard");
        onboard = m->AddComponent<OnboardManager>();
        onboard->canUseInput = canUseInput;
        onboard->onboardDone = onboardDone;
        onboard->playerMovedOnce = playerMovedOnce;
        onboard->playerMoveCanvas = markers["MoveHint"];
        onboard->arrowForStep1 = markers["Arrow1"];
        onboard->fieldToUnlock = fieldTile;
        onboard->currentPlayCam = cam;
        onboard->initialCamDelay = kInitialCamDelay;
        onboard->customerFollowTime = kCustomerFollowTime;
        onboard->arrowsForStep3 = {markers["Arrow3a"], markers["Arrow3b"]};
        onboard->arrowForStep4 = markers["Arrow4"];
        onboard->arrowForStep5 = markers["Arrow5"];
        onboard->arrowsForStep6 = {markers["Arrow6a"], markers["Arrow6b"]};
        onboard->tree = &tree->transform();
        // The same tile that was switched off above; the tutorial activates it when its customer
        // leaves.
        onboard->unlockerForStep6 = shelfTile;
        onboard->sprayerOnboardDone = sprayerOnboardDone;
        onboard->sprayerUnlocker = sprayerTile;
        onboard->arrowForSprayer = markers["ArrowSprayer"];
        onboard->arrowForPoisonedField = markers["ArrowPoisoned"];
        onboard->OnTutorialStepCompleted = stepChannel;
        // Only now, with the tiles, fields, spot and markers in place, can the tutorial attach to
        // them.
        w.Wake(m);
        w.Frame(kFrame);  // starts run, the analytics service comes up
    }

    // The world goes first: its teardown still runs handlers that write into the members.
    ~Store() { world.reset(); }
    // The handlers capture this, so a copied Store would leave them writing into the first one.
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    BoolValue* Flag(const std::string& name, bool def, bool savable) {
        auto* v = world->assets().Create<BoolValue>(name);
        v->defaultValue = def;
        v->savable = savable;
        // Comes after the default and the savable mark are set, so the flag is not put to use with
        // the wrong ones.
        world->assets().Use(v);
        return v;
    }

    template <class T>
    T* Tile(const std::string& name) {
        engine::GameObject* o = world->CreateObjectQuiet(name);
        T* tile = o->AddComponent<T>();
        // Set before Wake, so an unlock is reported to the bridge from the start. T can be any
        // tile type that has this member.
        tile->OnUnlockerUnlocked = unlockChannel;
        world->Wake(o);
        return tile;
    }

    Field* AddField(const std::string& name, glm::vec3 at) {
        engine::GameObject* o = world->CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        Field* f = o->AddComponent<Field>();
        f->poisonDuration = kPoisonDuration;
        // The field announces itself through this channel, so it must be set before Wake for the
        // manager to learn of it.
        f->OnFieldAdded = fieldChannel;
        world->Wake(o);
        // Kept even when no manager is listening, so the list can hold fields the tutorial does
        // not know.
        fieldList.push_back(f);
        return f;
    }

    /// Does one thing under a name, so the step events can be told apart.
    template <class Fn>
    void Do(const std::string& what, Fn&& fn) {
        // Not reset afterwards: a step raised frames later, during Run, still gets the name of the
        // last action.
        doing = what;
        fn();
    }

    // Uses at, so a misspelled marker throws and fails the test; operator[] would add a null entry
    // and then dereference it.
    bool Shown(const std::string& marker) { return markers.at(marker)->activeSelf(); }
    std::vector<std::string> ShownMarkers() {
        std::vector<std::string> out;
        for (auto& [name, o] : markers)
            if (o->activeSelf()) out.push_back(name);
        return out;
    }
    int CustomerCount() {
        int n = 0;
        // Objects already marked for destruction may still be visited, so they are left out;
        // otherwise a customer on its way to removal would be counted.
        world->ForEachObject(
            [&](engine::GameObject& o) { n += (o.GetComponent<Customer>() && !o.IsDestroying()) ? 1 : 0; });
        return n;
    }
    engine::Transform* Following() { return cam->FollowTarget(); }
    engine::Analytics& analytics() { return world->Service<engine::Analytics>(); }
    void Run(double seconds) { world->Advance(seconds); }
};

}  // namespace onboardtest
