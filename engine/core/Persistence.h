// Persistence: the world's save (settings store and save file, see SaveDatabase) and the
// automatic persistence of what content marks: members of components and active states
// of objects. Marked values are restored when a scene loads, before anything in it wakes
// (checked first, see SavedValues), and written when they change; every write of a frame is
// committed at its end.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/content/Content.h"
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
    bool Open(const std::string& dir, bool fresh, std::string* notice, OpenInfo* info = nullptr);
    /// Told (id, text) when a notice for the player about the save appears or changes, and
    /// (id, "") when it no longer holds (saving resumed). Ids: "save.opened" (what Open found:
    /// a damaged save moved aside, a fallback folder; never the --fresh note), "save.notSaving",
    /// "save.repaired".
    std::function<void(const std::string& id, const std::string& text)> notify;
    bool IsOpen() const { return db_ != nullptr; }
    /// The store; a run that never opened one gets a throwaway save in a temporary folder.
    SaveDatabase& db();
    /// The store when one is open, else null (for readers that must not open one).
    const SaveDatabase* OpenDb() const { return db_.get(); }
    /// Commits now (end of the run, window closing).
    void CommitNow();

    void BeforeWake(World& world) override;
    void EndOfFrame(World& world) override;

    /// Whether the last scene load restored c's marked member `field` from the save (as
    /// opposed to leaving its content value): a restored 0 can mean something a default 0 does not.
    bool Restored(const Component& c, std::string_view field) const;

    /// Marked values written since the run began (tests).
    uint64_t markWrites() const { return markWrites_; }

private:
    void WriteChangedMarks();
    void ReportState();
    /// Forgets every last value (a new save, a new scene).
    void ForgetWritten();
    void Remember(const std::string& key, long long value);
    /// The mark's slot, once one was made for its key in this epoch; -1 before.
    int32_t SlotOf(PersistMarks::Watch& w, const std::string& key);
    /// Whether value differs from the key's last one (none yet counts), remembering it.
    bool Changed(PersistMarks::Watch& w, const std::string& key, long long value);

    World& world_;
    std::unique_ptr<SaveDatabase> db_;
    std::string tempDir_;
    // The value last seen or written, by key: each key has a slot, and marks keep theirs, so a
    // frame compares numbers only.
    std::unordered_map<std::string, int32_t> slotOf_;
    std::vector<long long> lastWritten_;
    uint32_t epoch_ = 1;
    std::set<std::string, std::less<>> restored_;  // member keys the last load restored
    uint64_t markWrites_ = 0;
    bool commitFailing_ = false;  // warn once per run of failures, not every frame
    std::string notSavingShown_;  // the not-saving notice last reported
    int repairsShown_ = 0;
};

}  // namespace engine
