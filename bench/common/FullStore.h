// The shipped store grown to its fullest, for benchmarks that measure the game (or its
// drawing) at its heaviest: every tile bought and the merchant ship at the dock, by the bot's
// play, and as many customers as the store takes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Bot.h"
#include "engine/core/World.h"

namespace bench {

/// A fresh folder under the temp directory, removed with it.
struct TempSaveDir {
    std::filesystem::path path;
    TempSaveDir();
    ~TempSaveDir();
    TempSaveDir(const TempSaveDir&) = delete;
    TempSaveDir& operator=(const TempSaveDir&) = delete;
};

/// The store loaded the way farmstore loads it, with the bot that plays it.
struct StoreRun {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<app::Bot> bot;  // after the world: it goes first

    /// One frame as in play: the bot decides, then the world runs a headless frame.
    void Step();
};

/// Opens a fresh save in saveDir and loads the shipped content's first scene.
/// Null with one line in *error when the save or the content cannot be loaded.
std::unique_ptr<StoreRun> LoadStore(const std::string& saveDir, uint64_t seed, std::string* error);

/// Every tile bought, the store at its customer maximum and the merchant ship docked.
bool IsStoreFull(engine::World& world);

/// Brings one customer in through the store's spawner if the store is below its maximum;
/// true when it is at the maximum. In play the store rarely fills (the bot and the workers
/// serve faster than the spawner's pace brings customers), so the benchmarks fill it so.
bool TopUpCustomers(engine::World& world);

/// Lets the bot play until every tile is bought and the ship is docked, then fills the store
/// with customers (one a frame); false with a note in *error when that is not reached by
/// game time untilGameSeconds.
bool PlayUntilFull(StoreRun& run, double untilGameSeconds, std::string* error);

/// A fresh store (seed 1) played until full (bounded at 2 game hours).
std::unique_ptr<StoreRun> BuildFullStore(const std::string& saveDir, std::string* error);

/// The full store in a save folder of its own, built on first use and kept for the program's
/// run (growing it takes some seconds of bot play). run is null, with error set, if it failed.
struct SharedFullStore {
    TempSaveDir dir;
    std::unique_ptr<StoreRun> run;  // after dir: it goes first
    std::string error;
    double builtAt = 0;  // game seconds

    static SharedFullStore& Get();
    /// The shared store, full again (it plays on, up to half a game hour, until the ship is
    /// back if it has left); null with *error set when that fails.
    static StoreRun* Full(std::string* error);

private:
    SharedFullStore();
};

}  // namespace bench
