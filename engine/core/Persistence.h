// Persistence: the world's save (settings store and save file, see SaveDatabase) and the
// automatic persistence of what content marks: members of components and active states
// of objects. Marked values are restored when a scene loads, before anything in it wakes,
// and written when they change; every write of a frame is committed at its end.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/persist/SaveDatabase.h"
#include "engine/persist/SaveDir.h"

namespace engine {

/// A world service: world.Service<Persistence>().
class Persistence final : public WorldSystem {
public:
    explicit Persistence(World& world);
    ~Persistence() override;

    /// Opens dir/save.db (see SaveDatabase::Open). `notice` gets one line for the player when
    /// a damaged save was moved aside or `fresh` moved the old one. False only when no store
    /// at all could be made.
    bool Open(const std::string& dir, bool fresh, std::string* notice);
    bool IsOpen() const { return db_ != nullptr; }
    /// The store; a run that never opened one gets a throwaway save in a temporary folder.
    SaveDatabase& db();
    /// Commits now (end of the run, window closing).
    void CommitNow();

    void BeforeWake(World& world) override;
    void EndOfFrame(World& world) override;

    /// Marked values written since the run began (tests).
    uint64_t markWrites() const { return markWrites_; }

private:
    void WriteChangedMarks();

    World& world_;
    std::unique_ptr<SaveDatabase> db_;
    std::string tempDir_;
    std::map<std::string, long long> lastWritten_;  // key -> value last seen or written
    uint64_t markWrites_ = 0;
    bool commitFailing_ = false;  // warn once per run of failures, not every frame
};

}  // namespace engine
