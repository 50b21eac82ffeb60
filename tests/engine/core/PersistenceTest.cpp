/*
 * Checks that fields and active flags marked in a scene's JSON outlive the World that changed
 * them, and that the writes of one frame share one commit. Start opens the save directory and
 * loads the scene; a test changes a Tile, runs a frame to commit, then reloads or starts a second
 * World on the same directory. What Tile noted in Awake shows whether the saved values were there
 * in time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Persistence.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "tests/common/TempDir.h"

using namespace engine;

namespace {

// Copies its state in Awake, so a test can tell a value restored before Awake from one set later.
// A priceAtAwake of -1 means Awake never ran.
struct Tile : Component {
    int currentPrice = 10;
    bool sold = false;
    int priceAtAwake = -1;
    bool activeAtAwake = false;
    void Awake() override {
        priceAtAwake = currentPrice;
        activeAtAwake = gameObject()->activeSelf();
    }
};

using testutil::TempDir;

// A saves two fields, while Door saves just its active flag and its Tile has no persist list.
const char* kScene = R"({"objects": [
  {"name": "Tiles", "children": [
    {"name": "A", "components": [{"type": "Tile", "persist": ["currentPrice", "sold"]}]},
    {"name": "Door", "persistActive": true, "components": [{"type": "Tile"}]}
  ]}
]})";

// The save is opened before the scene loads, because loading is when the saved values are put
// back.
std::unique_ptr<World> Start(const std::string& dir) {
    Register<Tile>("Tile").Field("currentPrice", &Tile::currentPrice).Field("sold", &Tile::sold);
    auto w = std::make_unique<World>();
    std::string notice, error;
    EXPECT_TRUE(w->Service<Persistence>().Open(dir, false, &notice));
    EXPECT_TRUE(w->Service<Content>().LoadJson({}, {}, {{"scenes/Main.json", Json::parse(kScene)}}, {"Main"}, &error))
        << error;
    EXPECT_TRUE(w->LoadSceneNow(0, &error)) << error;
    return w;
}

}  // namespace

TEST(Persistence, MarkedMembersAndActiveStatesComeBackBeforeAwake) {
    TempDir dir;
    {
        // The inner scope destroys this World before the second one opens the same directory.
        auto w = Start(dir.path);
        auto* a = w->FindByPath("Tiles/A")->GetComponent<Tile>();
        EXPECT_EQ(a->priceAtAwake, 10);
        a->currentPrice = 3;
        a->sold = true;
        w->FindByPath("Tiles/Door")->SetActive(false);
        w->Frame(World::kHeadlessFrame);
    }
    auto w = Start(dir.path);
    auto* a = w->FindByPath("Tiles/A")->GetComponent<Tile>();
    EXPECT_EQ(a->priceAtAwake, 3);
    EXPECT_TRUE(a->sold);
    GameObject* door = w->FindByPath("Tiles/Door");
    EXPECT_FALSE(door->activeSelf());
    // The inactive door never woke: its component saw nothing.
    EXPECT_EQ(door->GetComponent<Tile>()->priceAtAwake, -1);
}

TEST(Persistence, OneTransactionPerFrameHoweverManyWrites) {
    TempDir dir;
    auto w = Start(dir.path);
    SaveDatabase& db = w->Service<Persistence>().db();
    auto* a = w->FindByPath("Tiles/A")->GetComponent<Tile>();
    // A first frame flushes whatever loading the scene wrote, so the count taken next is a steady
    // baseline.
    w->Frame(World::kHeadlessFrame);
    const uint64_t before = db.CommitCount();
    // Twenty saved counters, one marked field and one setting make 22 changes, yet the count may
    // rise by one.
    for (int i = 0; i < 20; ++i) db.SaveInt("counter" + std::to_string(i), i);
    a->currentPrice = 1;
    db.SetInt("setting", 5);
    w->Frame(World::kHeadlessFrame);
    EXPECT_EQ(db.CommitCount(), before + 1);
    w->Frame(World::kHeadlessFrame);  // nothing written: nothing committed
    EXPECT_EQ(db.CommitCount(), before + 1);
    // The key of a marked field is object path, component type and field name, joined by bars.
    EXPECT_EQ(db.LoadInt("Tiles/A|Tile|currentPrice", 0), 1);
}

TEST(Persistence, AMarkChangedInTheFrameOfASceneLoadIsSavedBeforeTheSceneGoes) {
    TempDir dir;
    {
        auto w = Start(dir.path);
        w->FindByPath("Tiles/A")->GetComponent<Tile>()->currentPrice = 4;
        // This just queues the load, which runs inside the next Frame.
        ASSERT_TRUE(w->LoadScene(0));
        w->Frame(World::kHeadlessFrame);
        // The reloaded scene read the price back from the save.
        EXPECT_EQ(w->FindByPath("Tiles/A")->GetComponent<Tile>()->priceAtAwake, 4);
    }
    auto w = Start(dir.path);
    EXPECT_EQ(w->FindByPath("Tiles/A")->GetComponent<Tile>()->priceAtAwake, 4);
}

// A reload asked for in a frame (the restart control) runs after that frame's save commit,
// so what changed in the frame comes back with the reloaded scene.
TEST(Persistence, AReloadKeepsTheWritesOfItsOwnFrame) {
    TempDir dir;
    auto w = Start(dir.path);
    w->Frame(World::kHeadlessFrame);
    w->FindByPath("Tiles/A")->GetComponent<Tile>()->currentPrice = 4;
    w->FindByPath("Tiles/Door")->SetActive(false);
    ASSERT_TRUE(w->LoadScene(0));
    w->Frame(World::kHeadlessFrame);
    // Looked up again, because the reload built new objects.
    EXPECT_EQ(w->FindByPath("Tiles/A")->GetComponent<Tile>()->currentPrice, 4);
    EXPECT_FALSE(w->FindByPath("Tiles/Door")->activeSelf());

    // A load made at once (outside a frame's end) keeps them as well.
    w->FindByPath("Tiles/A")->GetComponent<Tile>()->currentPrice = 2;
    std::string error;
    ASSERT_TRUE(w->LoadSceneNow(0, &error)) << error;
    EXPECT_EQ(w->FindByPath("Tiles/A")->GetComponent<Tile>()->currentPrice, 2);
}
