// The world's stamp of which objects hold which components: readers that keep what a walk
// over the objects found re-walk only when a component of their types came, went or moved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

struct Watched : Component {};
struct Other : Component {};
struct Interface {
    virtual ~Interface() = default;
};
struct Implementing : Component, Interface {};

// A store of one watched component under a shelf, and another object with only Other.
struct Scene {
    World w;
    GameObject* shelf = w.CreateObject("Shelf");
    GameObject* station = w.CreateObject("Station", shelf);
    Watched* watched = station->AddComponent<Watched>();
    GameObject* item = w.CreateObject("Item");
    Other* other = item->AddComponent<Other>();
    Scene() {
        // Every class present is looked up as Watched once, as a walk over the objects does.
        w.ForEachObject([](GameObject& o) { (void)o.GetComponent<Watched>(); });
    }
};

}  // namespace

TEST(Holders, ChangesToTheWatchedTypeAreSeenAndOthersAreNot) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        bool seen;
    };
    const std::vector<Case> cases = {
        {"a watched component added", [](Scene& s) { s.w.CreateObject("New")->AddComponent<Watched>(); }, true},
        {"one attached quietly", [](Scene& s) { s.item->AttachQuiet(std::make_unique<Watched>()); }, true},
        {"its component destroyed", [](Scene& s) { s.w.Destroy(s.watched); }, true},
        {"its object destroyed", [](Scene& s) { s.w.Destroy(s.station); }, true},
        {"an ancestor destroyed", [](Scene& s) { s.w.Destroy(s.shelf); }, true},
        {"its tree destroyed at once", [](Scene& s) { s.w.DestroyNowQuiet(s.shelf); }, true},
        {"an ancestor moved to a new parent", [](Scene& s) { s.shelf->SetParent(s.item); }, true},
        {"its object moved to the root", [](Scene& s) { s.station->SetParent(nullptr); }, true},
        {"its object deactivated and activated",
         [](Scene& s) {
             s.station->SetActive(false);
             s.station->SetActive(true);
         },
         false},
        {"its component disabled", [](Scene& s) { s.watched->SetEnabled(false); }, false},
        {"another class added, moved and destroyed",
         [](Scene& s) {
             s.item->AddComponent<Other>();
             s.item->SetParent(s.shelf);
             s.w.Destroy(s.other);
             s.w.Destroy(s.item);
             s.w.Frame(0);
         },
         false},
        {"an empty object made", [](Scene& s) { s.w.CreateObject("Empty", s.shelf); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        const uint64_t stamp = s.w.HoldersStamp();
        EXPECT_FALSE(s.w.HoldersChangedSince<Watched>(stamp));
        c.change(s);
        EXPECT_EQ(s.w.HoldersChangedSince<Watched>(stamp), c.seen);
        EXPECT_FALSE(s.w.HoldersChangedSince<Watched>(s.w.HoldersStamp()));
    }
}

TEST(Holders, InterfacesAndClassesNotYetLookedUpCountAsChanges) {
    Scene s;
    const uint64_t stamp = s.w.HoldersStamp();
    // A class never asked for as Interface might be one: counted.
    s.item->AddComponent<Implementing>();
    EXPECT_TRUE(s.w.HoldersChangedSince<Interface>(stamp));
    EXPECT_TRUE((s.w.HoldersChangedSince<Other, Interface>(stamp)));
    // Looked up once, Other is known to be no Interface, and Implementing known to be one.
    const uint64_t later = s.w.HoldersStamp();
    EXPECT_NE(s.item->GetComponent<Interface>(), nullptr);
    s.item->AddComponent<Other>();
    EXPECT_FALSE(s.w.HoldersChangedSince<Interface>(later));
    s.w.CreateObject("Second")->AddComponent<Implementing>();
    EXPECT_TRUE(s.w.HoldersChangedSince<Interface>(later));
}
