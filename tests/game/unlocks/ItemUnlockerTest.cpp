/*
 * Drives a tile that is paid with items of one type taken from a giver's carrier, and checks which
 * items leave the stack, when they land and whether the giver is let go. Each test builds an
 * ItemScene, stacks items with Give and calls Enter and Exit directly instead of moving anyone
 * through a trigger. Run steps the world frame by frame and logs changes of the price label, which
 * LandingsSince turns into landing times. A flight takes 0.5 s and the next item waits for the
 * landing, so a standing giver's items land 0.5 s apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/services/UIImage.h"

#include "UnlockTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"

using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Gameplay::GroundUnlockerItem;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using namespace unlocktest;

namespace {

constexpr glm::vec3 kTileAt{0, 0, 10};

// An apple tile at kTileAt and a giver at (5, 0, 0) whose carrier stacks from (0, 1, 1)
// upwards in 0.5 m steps.
struct ItemScene {
    Fixture f{0.5f, 10};
    ItemType* apple;
    ItemType* pear;
    IntValue* capacity;
    engine::GameObject* unlocked;
    engine::GameObject* locked;
    engine::TextLabel* price;
    engine::UIImage* icon;
    GroundUnlockerItem* tile;
    Giver* giver;
    ItemCarrier* carrier;
    std::vector<std::pair<double, std::string>> texts;
    int unlocks = 0;

    // Both root objects are created quietly, wired, and only then woken, so the tile and the
    // carrier have their references and price by that time. The Unlocked handler captures `this`,
    // so a scene has to stay where it was built: in a copy, the tile would still count into the
    // old object.
    ItemScene() {
        engine::World& w = f.world;
        apple = w.assets().Create<ItemType>("Apple");
        pear = w.assets().Create<ItemType>("Pear");
        capacity = w.assets().Create<IntValue>("Capacity");
        capacity->defaultValue = 10;
        w.assets().Use(capacity);

        engine::GameObject* root = w.CreateObjectQuiet("Dock");
        root->transform().SetPosition(kTileAt);
        unlocked = w.CreateObjectQuiet("Unlocked", root);
        unlocked->SetActive(false);
        locked = w.CreateObjectQuiet("Locked", root);
        price = w.CreateObjectQuiet("Price", locked)->AddComponent<engine::TextLabel>();
        icon = w.CreateObjectQuiet("Icon", locked)->AddComponent<engine::UIImage>();
        tile = root->AddComponent<GroundUnlockerItem>();
        tile->OnUnlockerUnlocked = f.channel;
        tile->unlocked = unlocked;
        tile->locked = locked;
        tile->priceTxt = price;
        tile->icon = icon;
        tile->tweenSettingsValue = f.tuning;
        tile->acceptableItemType = apple;
        tile->itemIcon = "apple";
        tile->objUnlockPrice = 3;
        w.Wake(root);
        tile->Unlocked.Add([this] { ++unlocks; });

        engine::GameObject* g = w.CreateObjectQuiet("Giver");
        g->transform().SetPosition({5, 0, 0});
        carrier = g->AddComponent<ItemCarrier>();
        carrier->itemToCarryStartPlace = {0, 1, 0};
        carrier->itemToCarryOffset = 0.5f;
        carrier->maxCarryingCapacity = capacity;
        carrier->tweenSettingsValue = f.tuning;
        carrier->itemsParent = &g->transform();
        giver = g->AddComponent<Giver>();
        giver->carrier = carrier;
        w.Wake(g);
        w.Frame(kFrame);  // Start
    }

    /// Hands an item of that kind to the giver's carrier, from `from`.
    Item* Give(ItemType* type, glm::vec3 from = {5, 0, 0}) {
        engine::GameObject* o = f.world.CreateObject(type->assetName());
        o->transform().SetPosition(from);
        Item* item = o->AddComponent<Item>();
        item->myItemType = type;
        carrier->IncreaseAmountOfCarryingItems(1);
        // This starts a motion toward the stack slot rather than placing the item there, so a test
        // that needs a resting stack calls Settle afterwards.
        carrier->AddItemToCarry(item, {});
        return item;
    }
    // Outlasts the arrival motion, of which 0.1 s is a third. Label changes are not logged here,
    // so a landing during Settle would be stamped late, by the next Run.
    void Settle() { f.world.Advance(0.5); }

    // The callback is called by hand, so the giver can stay at (5, 0, 0), well away from the tile,
    // for the whole test.
    void Enter() { tile->TriggerEntered(&giver->transform()); }
    void Exit() { tile->TriggerExited(&giver->transform()); }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame: the cast alone truncates, and a product just
        // under 57, as 0.95 * 60 may give, would lose a frame.
        const auto frames = static_cast<long>(seconds * 60.0 + 0.5);
        for (long i = 0; i < frames; ++i) {
            f.world.Frame(kFrame);
            // The first frame ever run logs the label as it stands, which becomes the baseline
            // entry; after that only a changed text adds one.
            if (texts.empty() || texts.back().second != price->Text())
                texts.emplace_back(f.world.time(), price->Text());
        }
    }
    // Skips entry 0, the baseline, so the first Run must begin before anything lands. The log
    // spans all Runs of a scene, and later visits add to the same list.
    std::vector<double> LandingsSince(double t0) const {
        std::vector<double> out;
        for (size_t i = 1; i < texts.size(); ++i) out.push_back(texts[i].first - t0);
        return out;
    }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

// The stack is apple, pear, apple, pear from the bottom. The first visit takes both apples and
// brings the price from 3 to 1; a third apple on the second visit pays the rest.
TEST(ItemUnlocker, TakesMatchingItemsOneAfterAnotherAndIsPaidInTwoVisits) {
    ItemScene s;
    EXPECT_EQ(s.price->Text(), "3");
    EXPECT_EQ(s.icon->sprite, "apple");
    Item* a1 = s.Give(s.apple);
    s.Give(s.pear);
    Item* a2 = s.Give(s.apple);
    s.Give(s.pear);
    s.Settle();
    // Landing destroys the items, so the raw pointers must not be used after that. These
    // references turn false instead, and are named in the order of leaving: a2 lies above a1.
    engine::Ref<Item> first = a2, second = a1;

    const double t0 = s.f.world.time();
    s.Enter();
    // The topmost apple leaves the stack at once, the other waits for it to land.
    EXPECT_EQ(a2->gameObject()->parent(), nullptr);
    EXPECT_EQ(a1->gameObject()->parent(), s.giver->gameObject());
    s.Run(0.4);
    // At 0.4 s the first apple is still in the air, so just one of the four items has left the
    // list.
    EXPECT_EQ(s.carrier->carryingItems.size(), 3u);
    s.Run(2.0);

    const std::vector<double> landings = s.LandingsSince(t0);
    ASSERT_EQ(landings.size(), 2u);
    EXPECT_NEAR(landings[0], 0.5, 1e-6);
    EXPECT_NEAR(landings[1], 1.0, 1e-6);
    EXPECT_EQ(s.price->Text(), "1");
    EXPECT_FALSE(first);  // paid items disappear on the tile
    EXPECT_FALSE(second);
    EXPECT_EQ(s.carrier->carryingItems.size(), 2u);
    // Nothing more of its kind: the stack closes up and the giver is let go.
    EXPECT_EQ(s.giver->reordered, 1);
    EXPECT_FALSE(s.tile->isItemGiverInRange);
    EXPECT_EQ(s.tile->CurrentPrice(), 1);
    EXPECT_EQ(s.unlocks, 0);

    s.Give(s.apple);
    s.Settle();
    s.Exit();
    s.Enter();
    s.Run(1.0);
    EXPECT_EQ(s.price->Text(), "0");
    EXPECT_EQ(s.unlocks, 1);
    EXPECT_TRUE(s.tile->IsUnlocked());
    EXPECT_FALSE(s.locked->activeSelf());
    ASSERT_EQ(s.f.announced.size(), 1u);
    // Paid in full: the giver is neither released nor reordered.
    EXPECT_TRUE(s.tile->isItemGiverInRange);
    EXPECT_EQ(s.giver->reordered, 1);

    // Unlocked for good: a new visit takes nothing.
    s.Give(s.apple);
    s.Settle();
    s.Exit();
    s.Enter();
    s.Run(1.0);
    // The two pears plus the apple just given.
    EXPECT_EQ(s.carrier->AmountOfCarryingItems(), 3);
    EXPECT_EQ(s.unlocks, 1);
}

// With only pears on offer no flight starts, so the giver is reordered and released without the
// price moving.
TEST(ItemUnlocker, AGiverWithNothingAcceptedIsReorderedAndReleased) {
    ItemScene s;
    s.Give(s.pear);
    s.Give(s.pear);
    s.Settle();
    s.Enter();
    s.Run(1.0);
    EXPECT_EQ(s.carrier->AmountOfCarryingItems(), 2);
    EXPECT_EQ(s.giver->reordered, 1);
    EXPECT_FALSE(s.tile->isItemGiverInRange);
    EXPECT_EQ(s.price->Text(), "3");
    EXPECT_EQ(s.tile->CurrentPrice(), 3);
}

TEST(ItemUnlocker, AGiverWhoWalksOffBetweenItemsIsWaitedFor) {
    ItemScene s;
    for (int i = 0; i < 3; ++i) s.Give(s.apple);
    s.Settle();
    const double t0 = s.f.world.time();
    s.Enter();
    s.Run(0.25);
    s.giver->moving = true;  // the item in flight still lands and counts
    s.Run(0.95);
    s.giver->moving = false;  // the next poll (1.5 s) finds him standing
    s.Run(1.5);
    const std::vector<double> landings = s.LandingsSince(t0);
    // At least two, because the run goes on to 2.7 s and leaves time for the third apple as well.
    ASSERT_GE(landings.size(), 2u);
    EXPECT_NEAR(landings[0], 0.5, 1e-6);
    // Taken by the 1.5 s poll, it lands one flight later.
    EXPECT_NEAR(landings[1], 2.0, 1e-6);
}

// A second entry must not start a second chain of items beside the one in flight. If it did, two
// apples would be gone at 0.2 s and the landings would bunch up instead of keeping their 0.5 s
// spacing.
TEST(ItemUnlocker, ReenteringWhileAnItemFliesDoesNotSendASecondOne) {
    ItemScene s;
    for (int i = 0; i < 3; ++i) s.Give(s.apple);
    s.Settle();
    const double t0 = s.f.world.time();
    s.Enter();
    s.Run(0.1);
    s.Exit();
    s.Enter();
    s.Run(0.1);
    EXPECT_EQ(s.carrier->carryingItems.size(), 2u);
    // The real price drops when an item leaves and the displayed one when it lands, so their
    // difference is the number of items in the air: 3 - 2 = 1.
    EXPECT_EQ(s.tile->CurrentDisplayPrice() - s.tile->CurrentPrice(), 1);
    s.Run(2.0);
    const std::vector<double> landings = s.LandingsSince(t0);
    ASSERT_EQ(landings.size(), 3u);
    EXPECT_NEAR(landings[0], 0.5, 1e-6);
    EXPECT_NEAR(landings[1], 1.0, 1e-6);
    EXPECT_NEAR(landings[2], 1.5, 1e-6);
    EXPECT_EQ(s.unlocks, 1);
}

// Leaves out Settle on purpose, so the tile takes an apple that is still on its way to the stack.
TEST(ItemUnlocker, AnItemStillArrivingIsDetachedThenFinishedInWorldSpaceAndFliesFromThere) {
    ItemScene s;
    Item* apple = s.Give(s.apple, {0, 3, 0});
    s.f.world.Advance(0.1);  // its arrival motion toward the stack is a third done
    s.Enter();
    engine::Transform& t = apple->transform();
    EXPECT_EQ(apple->gameObject()->parent(), nullptr);
    // The stack slot (0, 1, 1) was a local target; finished without a parent it is a world point.
    ExpectNear(t.position(), {0, 1, 1});
    s.f.world.Advance(0.25);
    // Half of the 0.5 s flight has passed, so the apple is midway between the slot and the tile,
    // at (0, 0.5, 5.5).
    ExpectNear(t.position(), glm::mix(glm::vec3{0, 1, 1}, kTileAt, 0.5f));
    s.Run(0.5);
    EXPECT_EQ(s.price->Text(), "2");
}
