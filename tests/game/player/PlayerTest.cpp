/*
 * Checks the player component as stations meet it: through the interfaces it offers, for
 * harvesting, handing out items, and paying and receiving money. FakeBed and FakeTilePay stand in
 * for the stations and ask the same questions in a fixed order before they act. The tests then
 * compare the carrier's count, the money value and its events, the animator and the impulses
 * played. Impulses share the relay's rate limit, so a test that expects two in a row must let time
 * pass between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Stats.h"

#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Interfaces/ICashier.h"
#include "_01_Scripts/Interfaces/IFieldSprayer.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"

#include "PlayerRig.h"

using namespace player_test;
using namespace farm::_01_Scripts::Interfaces;
using engine::HapticPreset;
using farm::_01_Scripts::Characters::Player;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;

namespace {

constexpr float kLanding = 0.3f;  // itemTakingPositionDuration

// The joystick rig plus the player component, its carrier (capacity 3) and 10 money.
struct PlayerRig {
    // Filled by the callback while the joystick rig is being constructed, so they are usable only
    // once this constructor is through.
    IntValue* money = nullptr;
    ItemType* apple = nullptr;
    ItemType* pear = nullptr;
    ItemCarrier* carrier = nullptr;
    Player* player = nullptr;
    // The new total after each change, in order.
    std::vector<int> moneyEvents;
    // Declared last, so the world is destroyed first, while the vector its money listener writes
    // to still exists.
    std::unique_ptr<JoystickRig> rig;

    PlayerRig() {
        // The rig member is still null while this runs, so the callback works on r alone.
        rig = std::make_unique<JoystickRig>([this](JoystickRig& r) {
            auto& assets = r.world.assets();
            money = assets.Create<IntValue>("PlayerMoney");
            money->defaultValue = 10;
            auto* capacity = assets.Create<IntValue>("Capacity");
            capacity->defaultValue = 3;
            auto* tuning = assets.Create<TweenSettingsValue>("Tuning");
            tuning->itemTakingPositionDuration = kLanding;
            apple = assets.Create<ItemType>("Apple");
            pear = assets.Create<ItemType>("Pear");

            // r.player is the scene object, while the player member set further down is the
            // component on it. Both components are added before the object wakes, so they start
            // with their fields filled.
            carrier = r.player->AddComponent<ItemCarrier>();
            carrier->maxCarryingCapacity = capacity;
            carrier->tweenSettingsValue = tuning;
            carrier->itemsParent = &r.player->transform();
            player = r.player->AddComponent<Player>();
            player->playerMoney = money;
            player->myItemCarrier = carrier;
            player->myJoystickController = r.joystick;
            player->animator = r.animator;
        });
        // Added when the scene is up, so the starting 10 is not in the list: the first entry comes
        // from the test's own payment or income.
        money->MyValueChanged.Add([this](int v) { moneyEvents.push_back(v); });
    }
    engine::World& world() { return rig->world; }
    int Haptic(HapticPreset p) { return rig->Haptics(p); }
    /// Lets the relay's rate limit pass before the next pulse.
    void Pause() { world().Advance(0.05); }

    Item* MakeItem(ItemType* kind) {
        engine::GameObject* o = world().CreateObject("Item");
        // Put away from the origin, where the player stands, so a landing item has a way to go.
        o->transform().SetPosition({2, 0, 2});
        auto* item = o->AddComponent<Item>();
        item->myItemType = kind;
        return item;
    }
};

// A produce bed as stations talk to a harvester: role lookup, checks, reserve, cut, fly, land.
struct FakeBed {
    // Returns false before changing anything if the visitor has no such role, refuses, or is full.
    // Otherwise the place is reserved at once, before the item arrives, so that several items in
    // flight cannot claim the same slot.
    bool Give(engine::GameObject* visitor, Item* item) {
        auto* taker = visitor->GetComponent<IRawItemTaker>();
        if (!taker || !taker->CanTakeItems() || !taker->WantsToTakeThisItemType(item->myItemType)) return false;
        if (taker->GetAmountOfFreeCarryingSlots() == 0) return false;
        taker->IncreaseAmountOfCarriedItems(1);
        taker->PlayForItemTake();
        // The taker is kept as a plain pointer, so the player must still exist when Land is
        // called.
        inFlight.push_back({taker, item});
        return true;
    }
    // The flights end.
    void Land() {
        for (auto& [taker, item] : inFlight) {
            taker->StopForTake();
            // The place was already counted in Give, so this puts the item on the stack without
            // raising the count again.
            taker->AddItemToCarry(item);
        }
        inFlight.clear();
    }
    std::vector<std::pair<IRawItemTaker*, Item*>> inFlight;
};

// A money tile: one unit per call while the payer stands still and has money.
bool FakeTilePay(engine::GameObject* visitor) {
    // The questions come before the payment, so a refused call leaves the money as it was.
    auto* payer = visitor->GetComponent<IUnlocker>();
    if (!payer || !payer->CanUnlock() || !payer->HasMoney()) return false;
    payer->TakeMoney(1);
    return true;
}

}  // namespace

TEST(Player, PlaysEveryRoleOnItsOwnObject) {
    PlayerRig p;
    engine::GameObject* o = p.rig->player;
    ASSERT_NE(o->GetComponent<IItemGiver>(), nullptr);
    ASSERT_NE(o->GetComponent<IItemTaker>(), nullptr);
    ASSERT_NE(o->GetComponent<IRawItemTaker>(), nullptr);
    ASSERT_NE(o->GetComponent<IUnlocker>(), nullptr);
    ASSERT_NE(o->GetComponent<ICashier>(), nullptr);
    ASSERT_NE(o->GetComponent<IFieldSprayer>(), nullptr);
    // Each role is a different interface on one component, and all have to lead back to the same
    // object, whichever a station looks up.
    EXPECT_EQ(o->GetComponent<IItemGiver>()->GetMyTransform(), &o->transform());
    EXPECT_EQ(o->GetComponent<IItemTaker>()->GetMyTransform(), &o->transform());
    EXPECT_EQ(o->GetComponent<IUnlocker>()->GetMyTransform(), &o->transform());
    EXPECT_TRUE(p.player->CanDoInteractions());
    EXPECT_TRUE(p.player->WantsToTakeThisItemType(p.apple));
    // The player takes whatever it is offered; even a null type is not refused.
    EXPECT_TRUE(p.player->WantsToTakeThisItemType(nullptr));
}

TEST(Player, HarvestReservesAtOnceCutsAndPulsesOnLanding) {
    PlayerRig p;
    FakeBed bed;
    ASSERT_TRUE(bed.Give(p.rig->player, p.MakeItem(p.apple)));
    // Capacity 3 less the one item still in flight.
    EXPECT_EQ(p.player->GetAmountOfFreeCarryingSlots(), 2);
    EXPECT_EQ(p.player->GetCurrentAmountOfCarryingItems(), 1);
    EXPECT_TRUE(p.rig->animator->GetBool(Player::ShouldCut));
    EXPECT_EQ(p.Haptic(HapticPreset::MediumImpact), 1);

    p.Pause();
    bed.Land();
    EXPECT_FALSE(p.rig->animator->GetBool(Player::ShouldCut));
    // The item is in the carrier's list at once, although it is still moving into place.
    EXPECT_EQ(p.carrier->carryingItems.size(), 1u);
    // The light pulse comes when the item has settled on the stack, not when it arrives.
    p.world().Advance(kLanding - 0.05);
    EXPECT_EQ(p.Haptic(HapticPreset::LightImpact), 0);
    // Now 0.35 s after the landing, past the 0.3 s the item needs to settle.
    p.world().Advance(0.1);
    EXPECT_EQ(p.Haptic(HapticPreset::LightImpact), 1);

    // A full player is not given more.
    ASSERT_TRUE(bed.Give(p.rig->player, p.MakeItem(p.apple)));
    ASSERT_TRUE(bed.Give(p.rig->player, p.MakeItem(p.pear)));
    // One item on the stack and two in flight fill the three places, so the fourth is refused
    // although only one has landed.
    EXPECT_FALSE(bed.Give(p.rig->player, p.MakeItem(p.apple)));
    EXPECT_EQ(p.player->GetCurrentAmountOfCarryingItems(), 3);
}

TEST(Player, WithInteractionsOffBedsIgnoreIt) {
    PlayerRig p;
    FakeBed bed;
    p.player->SetCanDoInteractions(false);
    EXPECT_FALSE(p.player->CanTakeItems());
    // Refused at the first check, so nothing is reserved and no impulse plays, as the lines below
    // confirm.
    EXPECT_FALSE(bed.Give(p.rig->player, p.MakeItem(p.apple)));
    EXPECT_EQ(p.player->GetCurrentAmountOfCarryingItems(), 0);
    EXPECT_EQ(p.Haptic(HapticPreset::MediumImpact), 0);
    p.player->SetCanDoInteractions(true);
    EXPECT_TRUE(bed.Give(p.rig->player, p.MakeItem(p.apple)));
}

TEST(Player, HandsOutItemsWithAMediumPulseOnlyWhenOneIsFound) {
    PlayerRig p;
    FakeBed bed;
    bed.Give(p.rig->player, p.MakeItem(p.apple));
    bed.Give(p.rig->player, p.MakeItem(p.pear));
    bed.Land();
    // Lets the landings finish and the rate limit pass, so that the next medium impulse is not
    // swallowed.
    p.world().Advance(1.0);
    // Read as a baseline, because the two harvests fall into the same moment and the limit lets
    // only one of their impulses through.
    const int medium = p.Haptic(HapticPreset::MediumImpact);
    auto* giver = p.rig->player->GetComponent<IItemGiver>();

    // A type that none of the carried items has.
    ItemType other;
    EXPECT_EQ(giver->GetLastValidItem(&other), nullptr);
    EXPECT_EQ(p.Haptic(HapticPreset::MediumImpact), medium);
    EXPECT_EQ(giver->GetCurrentAmountOfCarryingItems(), 2);

    // The apple was given first and lies below the pear, so the search must go past the last item.
    Item* a = giver->GetLastValidItem(p.apple);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->myItemType, p.apple);
    EXPECT_EQ(p.Haptic(HapticPreset::MediumImpact), medium + 1);
    EXPECT_EQ(giver->GetCurrentAmountOfCarryingItems(), 1);
    // Closing up the stack after an item was taken from below the top must not disturb what is
    // left: the pear is still found next.
    giver->ReorderItemsPositions();

    p.Pause();
    Item* b = giver->GetLastItem();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->myItemType, p.pear);
    EXPECT_EQ(p.Haptic(HapticPreset::MediumImpact), medium + 2);
    p.Pause();
    // With nothing left the answer is null, and no impulse plays for it.
    EXPECT_EQ(giver->GetLastItem(), nullptr);
    EXPECT_EQ(p.Haptic(HapticPreset::MediumImpact), medium + 2);
    EXPECT_EQ(giver->GetCurrentAmountOfCarryingItems(), 0);
}

TEST(Player, AFingerOnTheJoystickStopsGivingAndPaying) {
    PlayerRig p;
    EXPECT_TRUE(p.player->CanGiveItem());
    EXPECT_TRUE(p.player->CanUnlock());
    EXPECT_TRUE(FakeTilePay(p.rig->player));

    p.rig->Touch();  // held still: the walk still counts as moving
    EXPECT_TRUE(p.player->IsMoving());
    EXPECT_TRUE(p.player->IsMovingAround());
    EXPECT_FALSE(p.player->CanGiveItem());
    EXPECT_FALSE(p.player->CanUnlock());
    EXPECT_FALSE(FakeTilePay(p.rig->player));

    p.rig->input().PointerUp();
    // The release is noticed in a frame; until then the player still counts as moving.
    p.world().Advance(0.1);
    EXPECT_FALSE(p.player->IsMoving());
    EXPECT_TRUE(p.player->CanGiveItem());
    EXPECT_TRUE(FakeTilePay(p.rig->player));
    // Two payments went through and the one during the touch did not: 10 - 1 - 1 = 8.
    EXPECT_EQ(p.money->Value, 8);
}

TEST(Player, HasMoneyForAnyNonZeroValue) {
    PlayerRig p;
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {250, true}, {-2, true}};
    for (auto [value, expected] : cases) {
        p.money->Value = value;
        EXPECT_EQ(p.player->HasMoney(), expected) << value;
    }
}

TEST(Player, MoneyGoesThroughTheValueWithALightPulse) {
    PlayerRig p;
    p.player->TakeMoney(1);
    EXPECT_EQ(p.money->Value, 9);
    // The event carries the new total, 9, not the amount paid.
    EXPECT_EQ(p.moneyEvents, (std::vector<int>{9}));
    EXPECT_EQ(p.Haptic(HapticPreset::LightImpact), 1);

    p.Pause();
    p.player->GiveMoney(1);
    EXPECT_EQ(p.money->Value, 10);
    EXPECT_EQ(p.moneyEvents, (std::vector<int>{9, 10}));
    EXPECT_EQ(p.Haptic(HapticPreset::LightImpact), 2);

    // Two notes landing in one frame: both count, one pulse plays.
    p.Pause();
    // The second call comes in the same moment as the first. The money goes 10, 11, 12 with an
    // event for each, while the limit drops the second impulse.
    p.player->GiveMoney(1);
    p.player->GiveMoney(1);
    EXPECT_EQ(p.money->Value, 12);
    EXPECT_EQ(p.moneyEvents.size(), 4u);
    EXPECT_EQ(p.Haptic(HapticPreset::LightImpact), 3);
    // Counts income alone: three gifts of 1 make 3, and the unit paid at the start is not taken
    // off.
    EXPECT_EQ(p.world().Service<engine::Stats>().Get("moneyCollectedByPlayer"), 3);
}

TEST(Player, ExchangesWorkWithoutAHapticsRelay) {
    PlayerRig p;
    p.world().Destroy(p.rig->haptic->gameObject());
    p.world().Advance(0.1);
    // Stops here if the relay is still found, since the rest would then prove nothing about
    // playing without one.
    ASSERT_EQ(farm::CallHaptic::_aInstance(), nullptr);
    FakeBed bed;
    EXPECT_TRUE(bed.Give(p.rig->player, p.MakeItem(p.apple)));
    bed.Land();
    p.player->GiveMoney(2);
    p.player->TakeMoney(1);
    p.world().Advance(1.0);
    // 10 + 2 - 1: the exchanges are complete although no impulse can be played.
    EXPECT_EQ(p.money->Value, 11);
    EXPECT_EQ(p.carrier->carryingItems.size(), 1u);
    EXPECT_EQ(p.world().Service<engine::Haptics>().Total(), 0);
}

TEST(Player, InstanceFindsThePlayerAgainAfterItIsGone) {
    {
        PlayerRig p;
        EXPECT_EQ(Player::Instance(), p.player);
        p.world().Destroy(p.rig->player);
        p.world().Advance(0.05);
        // The remembered pointer must not outlast the player; with none in the world the lookup
        // gives null.
        EXPECT_EQ(Player::Instance(), nullptr);

        engine::GameObject* next = p.world().CreateObjectQuiet("Player");
        auto* again = next->AddComponent<Player>();
        p.world().Wake(next);
        // The earlier null is not remembered either: the new player is found as soon as it is
        // awake, with no frame run in between.
        EXPECT_EQ(Player::Instance(), again);
        EXPECT_EQ(Player::Instance(), again);  // cached
    }
    // The next run in the same process finds its own player.
    PlayerRig q;
    // The first world is gone by now, so a pointer kept from it would be stale; the lookup has to
    // yield the component in the second one.
    EXPECT_EQ(Player::Instance(), q.player);
}
