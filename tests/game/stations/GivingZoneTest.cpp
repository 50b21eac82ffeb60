/*
 * Checks how a GivingZone produces items and hands them to characters, on a small bed built in
 * code. The tests raise contacts by calling TriggerEntered and TriggerExited themselves, then step
 * simulated time to just before and just after the expected moment. Results are read from the call
 * log a TestCharacter keeps, from the bed's own lists and spots, and from the itemsProduced
 * counter. An item goes from a growing spot through a jump to the taker's Add, and several tests
 * interrupt that path on the way.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Stats.h"
#include "engine/services/ParticleEffect.h"

#include "StationTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/GivingZone.h"

using namespace stationtest;
using farm::_01_Scripts::Gameplay::GivingZone;
using farm::_01_Scripts::Gameplay::Zone;

namespace {

using Calls = std::vector<std::string>;

// A two-spot bed at (10, 0, 0) growing apples, with a plant model and a particle effect.
struct BedWorld : StationWorld {
    GivingZone* bed;
    engine::GameObject* plant;
    engine::ParticleEffect* particle;

    // The object is created quiet and woken only at the end, so the bed starts with these values
    // and with its plant and particle already in place.
    explicit BedWorld(bool useGrowing = false, float spawn = 0.5f, float grow = 0.4f, glm::vec3 at = {10, 0, 0},
                      const std::string& name = "Bed") {
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        bed = o->AddComponent<GivingZone>();
        bed->useGrowing = useGrowing;
        bed->growTime = grow;
        bed->growEase = engine::Ease::Linear;
        bed->spawnTimeBetweenItems = spawn;
        bed->plantGrowEase = engine::Ease::Linear;
        // Items land on a circle of this radius, which the jump test measures as a distance of 2
        // from x = 10.
        bed->spawnRadius = 2;
        bed->width = 2;
        bed->cellSize = 0.5f;
        bed->tweenSettingsValue = tuning;
        bed->itemToGive = &appleItem;
        plant = world.CreateObjectQuiet("Plant", o);
        plant->transform().SetLocalScale({1, 2, 1});
        bed->plantModel = &plant->transform();
        particle = o->AddComponent<engine::ParticleEffect>();
        bed->particleToPlayOnItemGiven = particle;
        world.Wake(o);
    }
    const Zone& Spot(size_t i) const { return bed->_growingZones.at(i); }
    // Runs frames until the bed holds a ready item (at most `limit` seconds).
    void UntilReady(double limit = 3) {
        // The list of spots may still be empty here and Spot uses at(), so the size is tested
        // first to keep an early frame from throwing.
        for (double t = 0; t < limit && !(bed->_growingZones.size() && Spot(0).CanGetItemFromZone()); t += kFrame)
            world.Frame(kFrame);
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(Spot(0).CanGetItemFromZone());
    }
    // Keeps the bed's own order, so a test can check the order of waiting against a literal list.
    std::vector<TestCharacter*> Listed() const {
        std::vector<TestCharacter*> out;
        for (const auto& r : bed->_itemTakersInRange) out.push_back(dynamic_cast<TestCharacter*>(r.Get()));
        return out;
    }
    TestCharacter* Served() const { return dynamic_cast<TestCharacter*>(bed->_currentRawItemTaker.Get()); }
};

}  // namespace

// Probes two frames before and two frames after each moment. With spawn 0.5 and grow 0.4 the item
// must appear at 0.5 and be ready at 0.9. With growing off it is ready at 0.5, and with growing on
// but a grow time of zero it is ready as soon as it appears at 1.0.
TEST(GivingZone, FirstItemIsReadyAfterTheSpawnTimeAndTheGrowTime) {
    struct Case {
        bool useGrowing;
        float spawn, grow;
    };
    for (const Case c : {Case{true, 0.5f, 0.4f}, Case{false, 0.5f, 0.4f}, Case{true, 1.0f, 0.0f}}) {
        SCOPED_TRACE("useGrowing " + std::to_string(c.useGrowing) + " grow " + std::to_string(c.grow));
        BedWorld b(c.useGrowing, c.spawn, c.grow);
        const double readyAt = c.spawn + (c.useGrowing ? c.grow : 0.0);
        b.Advance(c.spawn - 2 * kFrame);
        ASSERT_EQ(b.bed->_growingZones.size(), 2u);
        EXPECT_FALSE(b.Spot(0).IsZoneOccupied());
        EXPECT_EQ(b.bed->FreeSlots(), 2);

        b.Advance(4 * kFrame);
        ASSERT_TRUE(b.Spot(0).IsZoneOccupied());
        EXPECT_EQ(b.bed->FreeSlots(), 1);
        Item* item = b.Spot(0)._itemOnZone.Get();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->gameObject()->parent(), b.bed->gameObject());
        ExpectNear(item->transform().position(), {10, 0, 0});  // slot 0 sits at the bed's origin
        // Production is counted when the item appears, before it has finished growing.
        EXPECT_EQ(b.world.Service<engine::Stats>().Get("itemsProduced"), 1);
        if (c.useGrowing && c.grow > 0) {
            EXPECT_FALSE(b.Spot(0).CanGetItemFromZone());
            EXPECT_LT(item->transform().localScale().x, 0.5f);
            // The clock stands at the spawn time plus two frames, so this stops two frames short
            // of readyAt: for 0.5 and 0.4 that is 0.9 less two frames. The four frames after it
            // cross that moment.
            b.Advance(readyAt - c.spawn - 4 * kFrame);
            EXPECT_FALSE(b.Spot(0).CanGetItemFromZone());
            b.Advance(4 * kFrame);
        }
        EXPECT_TRUE(b.Spot(0).CanGetItemFromZone());
        ExpectNear(item->transform().localScale(), glm::vec3(0.5f));  // the template's own scale

        // Nobody harvests: the bed keeps its one item.
        b.Advance(3);
        // Three seconds is several spawn times, so a free second spot alone does not make the bed
        // produce again.
        EXPECT_FALSE(b.Spot(1).IsZoneOccupied());
        EXPECT_EQ(b.world.Service<engine::Stats>().Get("itemsProduced"), 1);
    }
}

// Follows both hand-overs from attempt to landing. The carrier's capacity of 2 ends the service: a
// slot is used up when an item is sent, so a third can't be sent while the second is still in the
// air.
TEST(GivingZone, ATakerWithTwoFreeSlotsGetsExactlyTwoItemsThroughAJump) {
    BedWorld b;
    b.UntilReady();
    TestCharacter* player = b.MakeCharacter("Player", 2, {10, 0, 0});
    b.bed->TriggerEntered(&player->transform());
    EXPECT_TRUE(b.bed->isTakerInRange);
    EXPECT_EQ(b.Served(), player);

    b.Advance(0.1 - kFrame);
    EXPECT_TRUE(player->calls.empty());  // one attempt every tenth of a second
    b.Advance(2 * kFrame);
    EXPECT_EQ(player->calls, (Calls{"Increase", "PlayForItemTake"}));
    EXPECT_EQ(player->Carrier()->FreeCarryingSlots(), 1);  // reserved at dispatch
    // The spot is given up at dispatch too, so both count as free while the item is still jumping.
    EXPECT_EQ(b.bed->FreeSlots(), 2);
    EXPECT_LT(b.plant->transform().localScale().y, 0.2f);  // the plant shrank and regrows

    // A tween moves in the frame it starts, so the jump ends a frame inside its duration.
    b.Advance(kJump - 3 * kFrame);
    EXPECT_EQ(player->Count("Add"), 0);
    b.Advance(3 * kFrame);
    ASSERT_EQ(player->Count("Add"), 1);
    // It landed on the circle around the bed before the carrier took it.
    const glm::vec3 landed = player->arrivals.at(0);
    // Subtracting the bed's x of 10 leaves the distance along the ground, which must equal
    // spawnRadius whatever the angle.
    EXPECT_NEAR(std::hypot(landed.x - 10, landed.z), 2.0f, 1e-3f);
    EXPECT_NEAR(landed.y, 0.0f, 1e-3f);

    b.Advance(3);
    EXPECT_EQ(player->calls, (Calls{"Increase", "PlayForItemTake", "StopForTake", "Add", "Increase", "PlayForItemTake",
                                    "StopForTake", "Add"}));
    EXPECT_EQ(player->Carrier()->FreeCarryingSlots(), 0);
    EXPECT_EQ(Carried(player).size(), 2u);
    // Full: the bed let it go and is idle.
    EXPECT_FALSE(b.bed->isTakerInRange);
    EXPECT_TRUE(b.Listed().empty());
    EXPECT_EQ(b.particle->PlayCount(), 2);
    ExpectNear(b.plant->transform().localScale(), {1, 2, 1});
    // Two were given and a third came up afterwards; with nobody left to harvest it, production
    // stops there.
    EXPECT_EQ(b.world.Service<engine::Stats>().Get("itemsProduced"), 3);
}

// The first in the list holds the service even when nothing can be given to it. A bed of apples
// waits on a stocker that wants pears, and the player behind it gets nothing until the stocker
// leaves.
TEST(GivingZone, TakersWaitInArrivalOrderBehindOneThatDoesNotWantTheKind) {
    BedWorld b;
    b.UntilReady();
    TestCharacter* stocker = b.MakeCharacter("Stocker", 3, {10, 0, 0});
    stocker->wants = b.pear;
    TestCharacter* player = b.MakeCharacter("Player", 3, {10, 0, 0});
    TestCharacter* passer = b.MakeCharacter("Passer", 3, {10, 0, 0});
    b.bed->TriggerEntered(&stocker->transform());
    b.bed->TriggerEntered(&player->transform());
    // One second is time for about ten attempts, so empty call logs can't be put down to a lack of
    // time.
    b.Advance(1);
    EXPECT_TRUE(player->calls.empty());
    EXPECT_TRUE(stocker->calls.empty());
    EXPECT_EQ(b.Served(), stocker);

    // One that comes and goes while another is served is simply unlisted.
    b.bed->TriggerEntered(&passer->transform());
    b.bed->TriggerEntered(&player->transform());  // a second contact lists nobody twice
    EXPECT_EQ(b.Listed(), (std::vector<TestCharacter*>{stocker, player, passer}));
    b.bed->TriggerExited(&passer->transform());
    EXPECT_EQ(b.Listed(), (std::vector<TestCharacter*>{stocker, player}));
    EXPECT_EQ(b.Served(), stocker);

    b.bed->TriggerExited(&stocker->transform());
    // No frame runs between the exit and this check, so the service has to pass on inside
    // TriggerExited itself.
    EXPECT_EQ(b.Served(), player);
    b.Advance(0.1 + 2 * kFrame);
    EXPECT_EQ(player->Count("Increase"), 1);
    EXPECT_TRUE(passer->calls.empty());
}

// The receiver is settled when the item is sent, not when it lands. The bed turns to the stocker
// while the item is in the air, yet StopForTake and Add must still reach the player.
TEST(GivingZone, AnItemInMidJumpLandsWithTheTakerItWasSentTo) {
    BedWorld b;
    b.UntilReady();
    TestCharacter* player = b.MakeCharacter("Player", 3, {10, 0, 0});
    TestCharacter* stocker = b.MakeCharacter("Stocker", 3, {10, 0, 0});
    b.bed->TriggerEntered(&player->transform());
    b.bed->TriggerEntered(&stocker->transform());
    b.Advance(0.1 + 2 * kFrame);
    ASSERT_EQ(player->Count("Increase"), 1);

    b.bed->TriggerExited(&player->transform());
    EXPECT_EQ(b.Served(), stocker);
    b.Advance(kJump + 2 * kFrame);
    EXPECT_EQ(player->Count("StopForTake"), 1);
    EXPECT_EQ(player->Count("Add"), 1);
    EXPECT_EQ(stocker->Count("Add"), 0);
    b.Advance(kTake + kFrame);
    EXPECT_EQ(Carried(player).size(), 1u);
    EXPECT_EQ(Carried(player)[0]->gameObject()->parent(), player->gameObject());
}

// Covers both ways of hearing the refusal: a taker already being served learns at its next
// attempt, while a new arrival learns inside TriggerEntered, before any frame runs.
TEST(GivingZone, ABlockedBedTellsTakersItCannotGive) {
    BedWorld b;
    b.UntilReady();
    TestCharacter* player = b.MakeCharacter("Player", 5, {10, 0, 0});
    b.bed->TriggerEntered(&player->transform());
    b.Advance(0.1 + 2 * kFrame);
    ASSERT_EQ(player->Count("Increase"), 1);

    // Blocked while serving: the item already sent still lands, the next attempt says no.
    b.bed->SetCanGiveItems(false);
    b.Advance(0.1 + 2 * kFrame);
    EXPECT_EQ(player->Count("CantGiveYouItems"), 1);
    EXPECT_FALSE(b.bed->isTakerInRange);
    EXPECT_TRUE(b.Listed().empty());
    // Two seconds would hold about twenty attempts, so counts of one show that service stopped
    // after the first refusal and that the item in flight still arrived.
    b.Advance(2);
    EXPECT_EQ(player->Count("Increase"), 1);
    EXPECT_EQ(player->Count("Add"), 1);
    EXPECT_EQ(player->Count("CantGiveYouItems"), 1);

    // A blocked bed records nobody; each arrival is told once.
    TestCharacter* stocker = b.MakeCharacter("Stocker", 5, {10, 0, 0});
    b.bed->TriggerEntered(&stocker->transform());
    EXPECT_EQ(stocker->calls, (Calls{"CantGiveYouItems"}));
    EXPECT_TRUE(b.Listed().empty());

    // Contacts that cannot take, or carry no harvesting role at all, change nothing.
    b.bed->SetCanGiveItems(true);
    player->canTakeItems = false;
    engine::GameObject* rock = b.world.CreateObject("Rock");
    b.bed->TriggerEntered(&player->transform());
    b.bed->TriggerEntered(&rock->transform());
    b.bed->TriggerExited(&rock->transform());
    EXPECT_TRUE(b.Listed().empty());
    EXPECT_FALSE(b.bed->isTakerInRange);

    player->canTakeItems = true;
    // The player was not listed while it could not take, so it makes a fresh contact. The expected
    // count of 2 is the item sent before the block plus one new one.
    b.bed->TriggerEntered(&player->transform());
    b.Advance(0.1 + 2 * kFrame);
    EXPECT_EQ(player->Count("Increase"), 2);
}

// One free slot is offered to two beds that each hold a ready item. The first bed sends an item
// just ahead of the second and reserves the slot as it does so; the second then finds the taker
// full and lets it go.
TEST(GivingZone, TwoBedsNeverOverfillATakerBetweenThem) {
    BedWorld b;
    engine::GameObject* o = b.world.CreateObjectQuiet("Bed2");
    auto* second = o->AddComponent<GivingZone>();
    second->useGrowing = false;
    second->spawnTimeBetweenItems = 0.5f;
    second->itemToGive = &b.appleItem;
    second->tweenSettingsValue = b.tuning;
    b.world.Wake(o);
    b.UntilReady();
    // Both beds spawn after 0.5. The extra tenth leaves time for the second to be ready as well;
    // with an empty second bed the test would prove nothing.
    b.Advance(0.1);
    TestCharacter* player = b.MakeCharacter("Player", 1, {10, 0, 0});
    b.bed->TriggerEntered(&player->transform());
    b.Advance(kFrame);
    second->TriggerEntered(&player->transform());
    b.Advance(1);
    EXPECT_EQ(player->Count("Increase"), 1);
    EXPECT_EQ(player->Carrier()->FreeCarryingSlots(), 0);
    EXPECT_FALSE(second->isTakerInRange);
}

// The listener is added before Wake, so it can tell waking from starting: nothing may arrive until
// the first frame, and then exactly one call with the bed's own object.
TEST(GivingZone, AnnouncesItselfAtStartWithItsObject) {
    StationWorld w;
    auto* channel = w.world.assets().Create<farm::DataSystem::GameEvent>("GivingZoneAdded");
    std::vector<engine::GameObject*> announced;
    channel->OnSomeoneDied.Add([&](engine::GameObject* go) { announced.push_back(go); });
    engine::GameObject* o = w.world.CreateObjectQuiet("Bed");
    auto* bed = o->AddComponent<GivingZone>();
    bed->OnGivingZoneAdded = channel;
    bed->itemToGive = &w.appleItem;
    bed->tweenSettingsValue = w.tuning;
    w.world.Wake(o);
    EXPECT_TRUE(announced.empty());  // at start, not when woken
    w.Advance(kFrame);
    EXPECT_EQ(announced, (std::vector<engine::GameObject*>{o}));
    EXPECT_TRUE(bed->CanGiveItems());
    EXPECT_EQ(bed->GetSpawningItemType(), w.apple);
}

// In the first world the item appears at 0.2 and would finish growing at 1.2. Destroying the bed
// at 0.5 cuts into that growth, and the two seconds that follow run past its end. In the second
// world the served player is destroyed during a jump.
TEST(GivingZone, LosingTheBedOrItsTakerMidWayIsHarmless) {
    BedWorld b(true, 0.2f, 1.0f);
    b.Advance(0.5);
    ASSERT_TRUE(b.Spot(0).IsZoneOccupied());
    b.world.Destroy(b.bed);  // while its item grows
    b.Advance(2);

    BedWorld c;
    c.UntilReady();
    TestCharacter* player = c.MakeCharacter("Player", 3, {10, 0, 0});
    TestCharacter* stocker = c.MakeCharacter("Stocker", 3, {10, 0, 0});
    c.bed->TriggerEntered(&player->transform());
    c.bed->TriggerEntered(&stocker->transform());
    c.Advance(0.1 + 2 * kFrame);
    ASSERT_EQ(player->Count("Increase"), 1);
    c.world.Destroy(player->gameObject());  // served, with an item on its way
    c.Advance(kJump + 0.5);
    // The waiting taker takes over; nothing is left lying about.
    EXPECT_EQ(c.Served(), stocker);
    // A lower bound, because the exact number depends on how spawns and attempts fall within the
    // time stepped above.
    EXPECT_GE(stocker->Count("Add"), 1);
    // Items are parented to the bed's object while on a spot, so a count of one shows that none
    // hangs there now.
    EXPECT_EQ(c.bed->gameObject()->childCount(), 1u);  // the plant only
}

// Coming back must not start a second run of attempts beside the first: two runs would give about
// twenty items in the last second instead of ten. A spawn time of 0.02 and a capacity of 30 keep
// supply and room from being the limit.
TEST(GivingZone, KeepsOneAttemptPerTenthOfASecondHoweverOftenATakerComesBack) {
    BedWorld b(false, 0.02f);
    b.UntilReady();
    TestCharacter* player = b.MakeCharacter("Player", 30, {10, 0, 0});
    // In and out between two attempts, a few times over.
    for (int i = 0; i < 3; ++i) {
        b.bed->TriggerEntered(&player->transform());
        b.Advance(3 * kFrame);
        b.bed->TriggerExited(&player->transform());
    }
    b.bed->TriggerEntered(&player->transform());
    // The short visits may already have earned something, so only the gives of the last second are
    // compared.
    const int before = player->Count("Increase");
    b.Advance(1.0);
    EXPECT_EQ(player->Count("Increase") - before, 10);
}

// Each give shrinks the plant and lets it regrow. The second comes a tenth of a second after the
// first, in the middle of that regrowth, so aiming for the size the plant has at that moment would
// leave it short of {1, 2, 1}.
TEST(GivingZone, ThePlantAlwaysRegrowsToItsOwnSize) {
    BedWorld b(false, 0.5f);
    b.UntilReady();
    // Growing is off, so the item on spot 1 is ready at once, with no frame in between.
    b.bed->SpawnNextItemToGiveIfPossible();  // a second ready item: two gives within one regrowth
    ASSERT_TRUE(b.Spot(1).CanGetItemFromZone());
    TestCharacter* player = b.MakeCharacter("Player", 2, {10, 0, 0});
    b.bed->TriggerEntered(&player->transform());
    b.Advance(0.2 + 2 * kFrame);
    ASSERT_EQ(player->Count("Increase"), 2);
    b.Advance(1);
    ExpectNear(b.plant->transform().localScale(), {1, 2, 1});
}
