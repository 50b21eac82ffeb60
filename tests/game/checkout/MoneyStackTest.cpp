// The money pile: payments that only start once they fit, one note per tenth of a second
// from where the payer is, collection by the player that speeds up, and the bookkeeping of
// every note on the engine's clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Tweens.h"

#include "CheckoutRig.h"

using namespace checkout_test;
using farm::_01_Scripts::Gameplay::SlotGrid;

namespace {

/// Notes as they appear on a pile: the frame time and where each one was when it appeared.
struct NoteLog {
    std::vector<double> times;
    std::vector<glm::vec3> starts;
    std::vector<engine::GameObject*> notes;
    size_t seen = 0;

    void Watch(engine::World& world, const MoneyStack* pile) {
        const auto& placed = pile->_placedMoneyModels;
        while (seen < placed.size()) {
            engine::GameObject* note = placed[seen].Get();
            times.push_back(world.time());
            starts.push_back(note ? note->transform().position() : glm::vec3(NAN));
            notes.push_back(note);
            ++seen;
        }
        if (placed.size() < seen) seen = placed.size();
    }
};

/// Times at which the pile's top note was taken by a give step.
struct PopLog {
    std::vector<double> times;
    size_t last = 0;
    void Watch(engine::World& world, const MoneyStack* pile) {
        const size_t now = pile->_placedMoneyModels.size();
        for (size_t i = now; i < last; ++i) times.push_back(world.time());
        last = now;
    }
};

/// Walks the customer to the front of an empty register and mans it from the cashier spot.
Customer* CustomerAtTheFront(Store& s, Checkout& c) {
    Customer* customer = s.MakeCustomer({1, 0, -6});
    Store::CompleteTask(customer);
    EXPECT_TRUE(s.RunUntil([&] { return customer->myWalkScript->navAgent()->isStopped(); }, 6));
    s.PutPlayerAt(c.cashierSpot->transform().position());
    return customer;
}

/// Everything paid into piles must be somewhere: collected, on a pile, in the air, dropped
/// or still to come.
void ExpectMoneyBalances(Store& s, long long paid, std::initializer_list<const MoneyStack*> piles) {
    long long onPiles = 0, pending = 0;
    for (const MoneyStack* pile : piles) {
        onPiles += pile->MoneyOnPile();
        pending += pile->PendingNotes();
    }
    EXPECT_EQ(paid, s.stats().Get("moneyCollectedByPlayer") + onPiles + s.stats().Get("moneyInFlight") +
                        s.stats().Get("notesDropped") + pending);
}

}  // namespace

TEST(MoneyStack, TwelveNotesLeaveATenthOfASecondApartFromTheWalkingCustomerIntoSlotsZeroToEleven) {
    Store s(3, 4);
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4, 2, 2, 3, 30);
    s.BindDone(c);
    Customer* customer = CustomerAtTheFront(s, c);

    double accepted = -1;
    NoteLog log;
    std::vector<glm::vec3> customerAt;
    ASSERT_TRUE(s.RunUntil(
        [&] {
            if (accepted < 0 && c.pile->isCustomerInRange) accepted = s.world.time();
            const size_t before = log.times.size();
            log.Watch(s.world, c.pile);
            for (size_t i = before; i < log.times.size(); ++i) customerAt.push_back(customer->transform().position());
            return log.times.size() == 12;
        },
        4));
    ASSERT_GE(accepted, 0);

    EXPECT_NEAR(log.times[0] - accepted, kPayDelay, 1e-6) << "the payment waits customerWaitTimeToGiveMoney";
    EXPECT_EQ(s.stats().Get("moneyPaidByCustomers"), 12);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(log.times[i] - log.times[0], 0.1 * static_cast<double>(i), 1e-6) << "note " << i;
        // Each note starts where the customer is when it comes due (it may have flown one
        // frame of its half-second flight already).
        EXPECT_LT(glm::distance(log.starts[i], customerAt[i]), 0.25f) << "note " << i;
    }
    EXPECT_GT(glm::distance(log.starts[11], log.starts[0]), 1.5f) << "the customer walked off while paying";

    s.Run(kFlight + 0.1);
    for (int i = 0; i < 12; ++i) {
        const auto slot = SlotGrid::GetPlacingZoneValue(c.pile->_placingZones, i);
        const engine::Transform& t = log.notes[static_cast<size_t>(i)]->transform();
        EXPECT_LT(glm::distance(t.position(), slot.position), 1e-4f) << "note " << i;
        EXPECT_GT(std::abs(glm::dot(t.rotation(), slot.rotation)), 0.9999f) << "note " << i;
        EXPECT_EQ(log.notes[static_cast<size_t>(i)]->parent(), c.pile->gameObject());
    }
    EXPECT_EQ(c.pile->FreeSlots(), 0);
    EXPECT_EQ(c.pile->_nextPlacingIndex, 12);
    EXPECT_EQ(c.pile->MoneyOnPile(), 12);
    EXPECT_EQ(s.stats().Get("moneyInFlight"), 0);
    ExpectMoneyBalances(s, 12, {c.pile});
}

TEST(MoneyStack, PaymentThatDoesNotFitRetriesEveryTwoSecondsUntilThePlayerHasEmptiedThePile) {
    Store s(4, 2);  // owes 8
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4, 2, 2, 3);
    s.BindDone(c);
    engine::GameObject* ship = s.world.CreateObject("Ship");
    ship->transform().SetPosition({8, 0, 8});
    s.world.Frame(kFrame);
    c.pile->AddMoney(5, &ship->transform(), nullptr);
    s.Run(1.0);
    ASSERT_EQ(c.pile->FreeSlots(), 7);

    Customer* customer = CustomerAtTheFront(s, c);
    ASSERT_TRUE(s.RunUntil([&] { return c.pile->isCustomerInRange; }, 0.2));
    const double accepted = s.world.time();
    s.Run(4.5);
    EXPECT_EQ(s.stats().Get("moneyPaidByCustomers"), 0);
    EXPECT_FALSE(customer->ShouldBeDestroyed());
    EXPECT_EQ(c.Queue().front(), customer) << "it keeps waiting at the front";
    EXPECT_EQ(c.pile->FreeSlots(), 7);

    // The player walks onto the pile and takes all five; only then is the pile free again.
    s.PutPlayerAt(c.pile->transform().position());
    double reset = -1, paid = -1;
    ASSERT_TRUE(s.RunUntil(
        [&] {
            if (reset < 0 && c.pile->FreeSlots() == 12) reset = s.world.time();
            if (paid < 0 && s.stats().Get("moneyPaidByCustomers") == 8) paid = s.world.time();
            return paid >= 0;
        },
        8));
    ASSERT_GE(reset, 0);
    const double tried = paid - kPayDelay;
    const double retries = (tried - accepted) / 2.0;
    EXPECT_NEAR(retries, std::round(retries), 1e-6) << "payments are tried every 2 s";
    EXPECT_GE(tried, reset - 1e-6);
    EXPECT_LT(tried - 2.0, reset) << "paid at the first try after the pile was emptied";
    EXPECT_TRUE(customer->ShouldBeDestroyed());

    // The player still stands in the pile, so the new notes come to him as well.
    ASSERT_TRUE(s.RunUntil([&] { return s.playerMoney->Value == 13; }, 6));
    s.Run(0.5);
    EXPECT_EQ(c.pile->_nextPlacingIndex, 0);
    EXPECT_EQ(c.pile->FreeSlots(), 12);
    ExpectMoneyBalances(s, 13, {c.pile});
}

TEST(MoneyStack, CollectionSpeedsUpPerLandedNoteAndGoesOnAfterThePlayerLeaves) {
    Store s;
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4, 2, 2, 3);
    s.world.Frame(kFrame);
    c.pile->AddMoney(6, &c.reg->transform(), nullptr);
    s.Run(1.5);
    ASSERT_EQ(c.pile->MoneyOnPile(), 6);

    std::vector<float> intervals;
    PopLog pops;
    pops.last = 6;
    std::vector<double> usedInterval;  // the interval in force when each pop scheduled the next note
    std::vector<int> moneyChanges;
    s.playerMoney->MyValueChanged.Add([&](int v) { moneyChanges.push_back(v); });
    const double entered = s.world.time();
    c.pile->TriggerEnterPlayer(&s.player->transform());
    pops.Watch(s.world, c.pile);
    usedInterval.push_back(c.pile->_editedMoneyCallDelay);
    intervals.push_back(c.pile->_editedMoneyCallDelay);
    ASSERT_TRUE(s.RunUntil(
        [&] {
            // A give step reads the interval before this frame's landings shrink it.
            const float before = intervals.back();
            const size_t popped = pops.times.size();
            pops.Watch(s.world, c.pile);
            if (pops.times.size() > popped) usedInterval.push_back(before);
            if (intervals.back() != c.pile->_editedMoneyCallDelay) intervals.push_back(c.pile->_editedMoneyCallDelay);
            // Walking out after the second note has gone changes nothing.
            if (pops.times.size() == 2 && c.pile->isPlayerInRange) c.pile->TriggerExitPlayer(&s.player->transform());
            return s.playerMoney->Value == 6;
        },
        5));
    EXPECT_FALSE(c.pile->isPlayerInRange);

    ASSERT_EQ(pops.times.size(), 6u);
    EXPECT_NEAR(pops.times[0], entered, 1e-9) << "the top note is picked at once";
    EXPECT_NEAR(pops.times[1] - pops.times[0], kGiveDelay, 1e-6) << "and leaves after givingMoneyBaseDelay";
    double shortest = 1;
    for (size_t i = 1; i < pops.times.size(); ++i) {
        const double gap = pops.times[i] - pops.times[i - 1];
        // Delayed calls run on frames: due after the interval, at most one frame late.
        EXPECT_GE(gap, usedInterval[i - 1] - 1e-6) << "gap " << i;
        EXPECT_LT(gap, usedInterval[i - 1] + kFrame + 1e-6) << "gap " << i;
        shortest = std::min(shortest, gap);
    }
    EXPECT_LT(shortest, kGiveDelay - 0.01) << "the notes came faster";
    ASSERT_EQ(intervals.size(), 7u) << "one shrink per landed note";
    for (size_t i = 0; i < intervals.size(); ++i)
        EXPECT_NEAR(intervals[i], kGiveDelay * std::pow(0.9, static_cast<double>(i)), 1e-6)
            << "after " << i << " landings";
    EXPECT_EQ(moneyChanges, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "one unit per note";
    EXPECT_EQ(s.stats().Get("moneyCollectedByPlayer"), 6);

    // Every note went back to the pool, and the next payment reuses them.
    EXPECT_EQ(s.pool().FreeCount(s.note), 6u);
    EXPECT_EQ(s.pool().CreatedCount(), 6u);
    c.pile->AddMoney(6, &c.reg->transform(), nullptr);
    s.Run(0.6);
    EXPECT_EQ(s.pool().CreatedCount(), 6u);
    EXPECT_EQ(s.pool().ReusedCount(), 6u);
    s.Run(1.0);
    EXPECT_EQ(c.pile->MoneyOnPile(), 6);
    EXPECT_EQ(c.pile->_nextPlacingIndex, 6) << "the emptied pile started again from slot 0";
}

TEST(MoneyStack, WhileThePlayerStandsInTheNotesOfTwentyAreGivenFromOneSecondOn) {
    Store s;
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4, 3, 3, 3);
    s.world.Frame(kFrame);
    c.pile->TriggerEnterPlayer(&s.player->transform());  // an empty pile: nothing to give
    EXPECT_TRUE(c.pile->isPlayerInRange);

    const double paid = s.world.time();
    c.pile->AddMoney(20, &c.reg->transform(), nullptr);
    double firstTaken = -1;
    int placedThen = -1, pendingThen = -1;
    ASSERT_TRUE(s.RunUntil(
        [&] {
            const int placed = 20 - c.pile->PendingNotes();
            const int taken = placed - static_cast<int>(c.pile->_placedMoneyModels.size());
            if (firstTaken < 0 && taken > 0) {
                firstTaken = s.world.time();
                placedThen = placed;
                pendingThen = c.pile->PendingNotes();
            }
            return s.playerMoney->Value == 20;
        },
        10));
    EXPECT_NEAR(firstTaken - paid, 1.0, 1e-6) << "20 x 0.1 - 1 s after the payment";
    EXPECT_EQ(placedThen, 11);
    EXPECT_EQ(pendingThen, 9) << "the last notes have not even left yet";
    EXPECT_EQ(s.stats().Get("moneyInFlight"), 0);
    EXPECT_EQ(s.stats().Get("notesDropped"), 0);
}

TEST(MoneyStack, NotesThatComeDueOnAFullPileAreKeptOnTopAndCollected) {
    Store s(2, 4);  // the customer owes 8
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4, 2, 2, 3);
    s.BindDone(c);
    engine::GameObject* ship = s.world.CreateObject("Ship");
    ship->transform().SetPosition({-8, 0, 8});
    CustomerAtTheFront(s, c);
    // The customer's 8 fit the empty pile when it is accepted; a reward of 10 is laid at once.
    ASSERT_TRUE(s.RunUntil([&] { return c.pile->isCustomerInRange; }, 0.2));
    c.pile->AddMoney(10, &ship->transform(), nullptr);
    s.Run(kPayDelay + 1.0 + kFlight + 0.1);

    ASSERT_EQ(c.pile->_placedMoneyModels.size(), 18u);
    EXPECT_EQ(c.pile->FreeSlots(), 0);
    EXPECT_EQ(c.pile->_nextPlacingIndex, 18);
    EXPECT_EQ(s.stats().Get("notesDropped"), 0);
    float gridTop = -1e9f;
    for (int i = 0; i < 12; ++i)
        gridTop = std::max(gridTop, SlotGrid::GetPlacingZoneValue(c.pile->_placingZones, i).position.y);
    std::vector<glm::vec3> spots;
    for (size_t i = 0; i < 18; ++i) {
        const glm::vec3 p = c.pile->_placedMoneyModels[i]->transform().position();
        if (i >= 12) {
            EXPECT_GT(p.y, gridTop + 0.1f) << "note " << i << " is stacked over the grid";
        }
        for (const glm::vec3& q : spots)
            EXPECT_GT(glm::distance(p, q), 0.05f) << "note " << i << " has a place of its own";
        spots.push_back(p);
    }
    ExpectMoneyBalances(s, 8 + 10, {c.pile});

    s.PutPlayerAt(c.pile->transform().position());
    ASSERT_TRUE(s.RunUntil([&] { return s.playerMoney->Value == 18; }, 8));
    s.Run(0.5);
    EXPECT_EQ(c.pile->FreeSlots(), 12);
    EXPECT_EQ(c.pile->_nextPlacingIndex, 0);
    ExpectMoneyBalances(s, 18, {c.pile});
}

TEST(MoneyStack, NotesOfADestroyedSourceStartWhereItWasLast) {
    Store s;
    s.tuning->moneyFlyDuration = 100;  // notes barely move: where they appear is where they started
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4);
    engine::GameObject* source = s.world.CreateObject("Payer");
    source->transform().SetPosition({-3, 0, 0});
    NoteLog log;
    c.pile->AddMoney(4, &source->transform(), nullptr);
    log.Watch(s.world, c.pile);
    ASSERT_TRUE(s.RunUntil(
        [&] {
            log.Watch(s.world, c.pile);
            return log.times.size() == 2;
        },
        1));
    // It moves and is removed in the same frame, between two notes.
    s.world.Frame(kFrame);
    source->transform().SetPosition({-6, 0, 4});
    s.world.Destroy(source);
    ASSERT_TRUE(s.RunUntil(
        [&] {
            log.Watch(s.world, c.pile);
            return log.times.size() == 4;
        },
        1));
    const glm::vec3 expected[] = {{-3, 0, 0}, {-3, 0, 0}, {-6, 0, 4}, {-6, 0, 4}};
    for (size_t i = 0; i < 4; ++i) EXPECT_LT(glm::distance(log.starts[i], expected[i]), 0.05f) << "note " << i;
    EXPECT_EQ(s.stats().Get("moneyInFlight"), 4);
}

TEST(MoneyStack, AddMoneyReportsRightAfterItsLastNoteHasLeft) {
    struct Case {
        int amount;
        int notes;
        double calledAfter;  // seconds; < 0: never
    };
    const Case cases[] = {{-2, 0, 0.0}, {0, 0, 0.0}, {1, 1, 0.0}, {5, 5, 0.4}};
    for (const Case& k : cases) {
        Store s;
        Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4);
        s.world.Frame(kFrame);
        std::vector<double> called;
        std::vector<size_t> placedWhenCalled;
        const double t0 = s.world.time();
        c.pile->AddMoney(k.amount, &c.reg->transform(), [&] {
            called.push_back(s.world.time());
            placedWhenCalled.push_back(c.pile->_placedMoneyModels.size());
        });
        s.Run(1.0);
        EXPECT_EQ(static_cast<int>(c.pile->_placedMoneyModels.size()), k.notes) << "amount " << k.amount;
        ASSERT_EQ(called.size(), 1u) << "amount " << k.amount << ": the caller hears of it once";
        EXPECT_NEAR(called[0] - t0, k.calledAfter, 1e-6) << "amount " << k.amount;
        EXPECT_EQ(static_cast<int>(placedWhenCalled[0]), k.notes) << "amount " << k.amount;
    }
}

TEST(MoneyStack, ACustomerOnItsWayOutIsNotServedAgain) {
    Store s(1, 3);
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4);
    int done = 0;
    s.BindDone(c, &done);
    Customer* first = CustomerAtTheFront(s, c);
    ASSERT_TRUE(s.RunUntil([&] { return first->ShouldBeDestroyed(); }, 2));
    s.PutPlayerAt({20, 0, 20});  // nobody mans the register: the next customer only queues
    s.Run(0.1);
    Customer* second = s.MakeCustomer({-1, 0, -9});
    Store::CompleteTask(second);
    ASSERT_EQ(c.Queue(), std::vector<Customer*>{second});

    // The paid customer passes through a served spot again (here or at another register).
    c.pile->TriggerEnterCustomer(&first->transform());
    s.Run(kPayDelay + 0.1);
    EXPECT_EQ(s.stats().Get("moneyPaidByCustomers"), 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(c.Queue(), std::vector<Customer*>{second}) << "the customer behind keeps its place";
}

TEST(MoneyStack, NotesArcUpOutOfThePileIntoTheStackAtThePlayersChest) {
    Store s;
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4, 2, 2, 3);
    s.world.Frame(kFrame);
    // Paid in by someone standing beside the pile: the notes rise between the two.
    c.pile->AddMoney(1, &c.reg->transform(), nullptr);
    engine::GameObject* note = nullptr;
    float highestIn = -1e9f;
    for (int i = 0; i < 60; ++i) {
        s.world.Frame(kFrame);
        if (!note && !c.pile->_placedMoneyModels.empty()) note = c.pile->_placedMoneyModels.back().Get();
        if (note) highestIn = std::max(highestIn, note->transform().position().y);
    }
    ASSERT_NE(note, nullptr);
    const glm::vec3 onPile = note->transform().position();
    EXPECT_GT(highestIn, onPile.y + 0.6f) << "a note paid in arcs up before it lands";

    const glm::vec3 player(2, 0, -1);
    s.player->transform().SetPosition(player);
    c.pile->TriggerEnterPlayer(&s.player->transform());
    float highest = -1e9f;
    glm::vec3 last(NAN);
    for (int i = 0; i < 120 && s.playerMoney->Value == 0; ++i) {
        if (note->activeInHierarchy()) {
            last = note->transform().position();
            highest = std::max(highest, last.y);
        }
        s.world.Frame(kFrame);
    }
    ASSERT_EQ(s.playerMoney->Value, 1);
    // Well over the pile and over the player's chest on its way, and into the stack at his
    // chest rather than at his feet.
    EXPECT_GT(highest, onPile.y + 1.2f);
    EXPECT_GT(highest, player.y + 1.0f + 0.3f);
    EXPECT_NEAR(last.y, player.y + 1.0f, 0.25f);
}
