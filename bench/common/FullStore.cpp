/*
 * Grows a store by bot play to its heaviest state and hands it to benchmarks. LoadStore makes the
 * world, starts the game in it and adds the bot; PlayUntilFull steps the two together and tops up
 * customers once tiles and ship are ready. BuildFullStore chains both. SharedFullStore keeps one
 * result, so frames run by one caller are seen by the next.
 */
#include "bench/common/FullStore.h"

#include <cstdlib>
#include <system_error>

#include "StartGame.h"
#include "app/Progress.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/Tweens.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Analytics.h"

#include "_01_Scripts/Deck/MerchantShip.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Managers/CustomerSpawner.h"

namespace bench {

TempSaveDir::TempSaveDir() {
    std::string t = (std::filesystem::temp_directory_path() / "farm-bench-XXXXXX").string();
    // mkdtemp writes the folder's name over the X's in place. When it fails, path stays empty and
    // the destructor removes nothing.
    if (mkdtemp(t.data())) path = t;
}

TempSaveDir::~TempSaveDir() {
    std::error_code ec;
    // With ec, a failed removal is reported there instead of thrown out of the destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void StoreRun::Step() {
    bot->Tick();
    world->Frame(engine::World::kHeadlessFrame);
}

std::unique_ptr<StoreRun> LoadStore(const std::string& saveDir, uint64_t seed, std::string* error) {
    auto run = std::make_unique<StoreRun>();
    run->world = std::make_unique<engine::World>(engine::WorldOptions{0.02, 8, seed});
    engine::World& world = *run->world;
    farm::StartOptions start;
    start.saveDir = saveDir;
    start.fresh = true;
    start.contentDir = FARM_CONTENT;
    // StartWorld needs the world in place, and the bot is made only on a started one. On failure
    // the partly built run is destroyed here.
    if (farm::StartWorld(world, start, nullptr, error) != farm::StartResult::Started) return nullptr;
    run->bot = std::make_unique<app::Bot>(world);
    return run;
}

namespace {

using farm::_01_Scripts::Deck::MerchantShip;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Managers::CustomerSpawner;

bool AllTilesAndShip(engine::World& world) {
    const MerchantShip* ship = world.FindObjectOfType<MerchantShip>(true);
    if (!ship || !ship->IsShipDocked()) return false;
    const app::Progress p = app::ReadProgress(world);
    return p.tilesTotal > 0 && p.tilesUnlocked == p.tilesTotal;
}

}  // namespace

bool IsStoreFull(engine::World& world) {
    const auto* inStore = world.assets().Find<IntValue>("CustomerAmountInStore");
    const auto* maxInStore = world.assets().Find<IntValue>("CustomerMaxInStore");
    // A maximum of zero or less is refused, or 0 customers of 0 would pass as full.
    if (!inStore || !maxInStore || maxInStore->Value <= 0 || inStore->Value < maxInStore->Value) return false;
    return AllTilesAndShip(world);
}

bool TopUpCustomers(engine::World& world) {
    CustomerSpawner* spawner = world.FindObjectOfType<CustomerSpawner>();
    const auto* inStore = world.assets().Find<IntValue>("CustomerAmountInStore");
    const auto* maxInStore = world.assets().Find<IntValue>("CustomerMaxInStore");
    if (!spawner || !inStore || !maxInStore) return false;
    if (inStore->Value < maxInStore->Value) spawner->SpawnNewCustomerOnce();
    return inStore->Value >= maxInStore->Value;
}

bool PlayUntilFull(StoreRun& run, double untilGameSeconds, std::string* error) {
    engine::World& world = *run.world;
    // Checked twice a game second: reading the progress walks every object. Once every tile
    // is bought and the ship lies at the dock, customers come in one a frame until the store
    // is at its maximum.
    int sinceCheck = 0;
    while (world.time() < untilGameSeconds) {
        if (++sinceCheck >= 30) {
            sinceCheck = 0;
            if (AllTilesAndShip(world)) {
                // At most 200 frames, about 3.3 game seconds at 30 frames per half second;
                // untilGameSeconds is not looked at meanwhile. The ship may leave during them, so
                // IsStoreFull checks everything again, and if it fails play goes on.
                for (int i = 0; i < 200 && !TopUpCustomers(world); ++i) run.Step();
                if (IsStoreFull(world)) return true;
            }
        }
        run.Step();
    }
    *error = "the store is not full by t=" + std::to_string(static_cast<int>(untilGameSeconds)) +
             "s: " + app::FormatProgress(app::ReadProgress(world));
    return false;
}

std::unique_ptr<StoreRun> BuildFullStore(const std::string& saveDir, std::string* error) {
    std::unique_ptr<StoreRun> run = LoadStore(saveDir, 1, error);
    if (!run || !PlayUntilFull(*run, 7200, error)) return nullptr;
    return run;
}

SharedFullStore::SharedFullStore() {
    run = BuildFullStore(dir.path.string(), &error);
    if (run) builtAt = run->world->time();
}

SharedFullStore& SharedFullStore::Get() {
    static SharedFullStore store;
    return store;
}

StoreRun* SharedFullStore::Full(std::string* error) {
    SharedFullStore& cache = Get();
    // A failed build is kept too: later calls give the same error and do not try again.
    if (!cache.run) {
        *error = cache.error;
        return nullptr;
    }
    StoreRun& run = *cache.run;
    // The limit counts from the store's present time, as its clock keeps running between calls. 29
    // frames pass before the first check, even if the store is already full.
    if (!PlayUntilFull(run, run.world->time() + 1800, error)) return nullptr;
    return &run;
}

}  // namespace bench
