// The job manager's pass over its shelves and stockers with one shared index, its start-up
// delay, and its Instance accessor.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StockerRig.h"

using namespace stockertest;

namespace {

/// Indices into the manager's shelf list of what a stocker works.
std::vector<int> ShelvesOf(const StockerJobManager* m, const Stocker* s) {
    std::vector<int> out;
    for (const auto& zone : s->placingZonesToWork) {
        // Stays -1 for a zone the manager does not list, which matches no expected entry and so
        // shows up in the failure. The list's entries are compared with placing zones directly: it
        // holds shelves, whatever its name suggests.
        int index = -1;
        for (size_t i = 0; i < m->availableGroceryPlacesList.size(); ++i)
            if (m->availableGroceryPlacesList[i].Get() == zone.Get()) index = static_cast<int>(i);
        out.push_back(index);
    }
    return out;
}

}  // namespace

// Replays each event string from left to right in a new store, then compares the shelves each
// stocker ended with. For SSPPPPD, four shelves are waiting when the delay passes: the first
// stocker gets 0 and 1, the second begins again at 1 and gets 1 and 2, and shelf 3 stays unworked.
// A pass that shared the shelves out evenly would fail.
TEST(StockerJobManager, SharedIndexPass) {
    // Announcements in order: S a stocker (2 shelves at most), T one that takes 3, P a shelf's
    // shopping spot, D the manager's start-up delay passing.
    struct Case {
        std::string what;
        std::string events;
        std::vector<std::vector<int>> expected;  // shelves per stocker, by announcement
    };
    // The place of D matters: SPDP leaves its stocker with {0} although it may work 2, while SPPPD
    // gives {0, 1}.
    const std::vector<Case> cases = {
        {"1 stocker, shelves P0 P1 P2", "SPPPD", {{0, 1}}},
        {"2 stockers, shelves P0..P3", "SSPPPPD", {{0, 1}, {1, 2}}},
        {"stocker 1 announced later", "SPPPPDS", {{0, 1}, {1, 2}}},
        {"1 stocker, 1 shelf, a second shelf later", "SPDP", {{0}}},
        {"stockers but no shelf", "SSD", {{}, {}}},
        {"a third stocker when shelf 2 is the last", "SSPPPDS", {{0, 1}, {1, 2}, {2}}},
        {"announced after the delay, one by one", "DSPP", {{0}}},
        {"a stocker that takes 3 holds up the rest", "TPPPDS", {{0, 1}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        StockerJobManager* m = s.MakeManager();
        std::vector<Stocker*> stockers;
        int shelves = 0;
        bool delayed = false;
        for (char e : c.events) {
            if (e == 'S' || e == 'T') {
                Store::StockerSetup setup;
                setup.maxAmountOfPlacesToWork = e == 'T' ? 3 : 2;
                // MakeStocker runs a frame itself, so the stocker has announced itself by the time
                // it returns; a shelf needs the explicit frame below.
                stockers.push_back(s.MakeStocker({static_cast<float>(stockers.size()) * 2, 0, 0}, setup));
            } else if (e == 'P') {
                // Shelves announce themselves in the order they are made, so the number in the
                // name is also the index in the manager's list.
                s.MakeShelf("Shelf" + std::to_string(shelves), s.apple, {static_cast<float>(shelves) * 4, 0, -10}, 4);
                ++shelves;
                s.world.Frame(kFrame);  // its shopping spot starts and announces itself
            } else if (e == 'D') {
                // Holds only while the frames spent on earlier events stay within the delay. In
                // DSPP no stocker exists yet, so the loop checks nothing.
                for (const Stocker* st : stockers) EXPECT_EQ(st->AmountOfPlacesToWork(), 0) << "before the delay";
                EXPECT_FALSE(m->CanAssignJobs());
                s.world.Advance(StockerJobManager::kStartDelay + 0.1);
                ASSERT_TRUE(m->CanAssignJobs());
                delayed = true;
            }
        }
        ASSERT_TRUE(delayed);
        ASSERT_EQ(m->stockersInStore.size(), stockers.size());
        ASSERT_EQ(m->availableGroceryPlacesList.size(), static_cast<size_t>(shelves));
        ASSERT_EQ(stockers.size(), c.expected.size());
        for (size_t i = 0; i < stockers.size(); ++i) {
            EXPECT_EQ(ShelvesOf(m, stockers[i]), c.expected[i]) << "stocker " << i;
            EXPECT_EQ(stockers[i]->AmountOfPlacesToWork(), static_cast<int>(c.expected[i].size()));
        }
    }
}

TEST(StockerJobManager, IgnoresAnnouncementsWithoutAShelfOrAStocker) {
    Store s;
    StockerJobManager* m = s.MakeManager();
    s.world.Advance(1.1);
    engine::GameObject* stray = s.world.CreateObject("Stray");
    m->AddNewStocker(stray);
    m->AddNewPlacingZoneFromGroceryPlace(stray);
    m->AddNewStocker(nullptr);
    m->AddNewPlacingZoneFromGroceryPlace(nullptr);
    // A shopping spot whose shelf is missing.
    engine::GameObject* spotObject = s.world.CreateObjectQuiet("EmptySpot");
    // myPlacingZone is left unset. The channel is assigned before Wake so that the spot announces
    // itself through the store's relay, unlike the direct calls above.
    spotObject->AddComponent<GroceryPlace>()->OnGroceryPlaceSpawned = s.spotSpawned;
    s.world.Wake(spotObject);
    s.world.Frame(kFrame);
    EXPECT_TRUE(m->stockersInStore.empty());
    EXPECT_TRUE(m->availableGroceryPlacesList.empty());
}

TEST(StockerJobManager, InstanceFindsTheSceneManagerAgainOnceTheCachedOneIsGone) {
    Store s;
    StockerJobManager* first = s.MakeManager();
    EXPECT_EQ(StockerJobManager::Instance(), first);
    s.world.Destroy(first->gameObject());
    // Lets the destruction take effect before the replacement is made, so the two managers do not
    // overlap.
    s.world.Frame(kFrame);
    StockerJobManager* second = s.MakeManager();
    EXPECT_EQ(StockerJobManager::Instance(), second);
}
