/*
 * Restores marked members and active states from the save before a scene wakes, and writes back
 * those that changed. BeforeWake applies the saved values and remembers what each mark then holds.
 * At the end of a frame the marks are compared with these remembered numbers, the differences go
 * to the database, and the frame is committed. Each key has a slot in lastWritten_, which the
 * marks cache; epoch_ tells them when their cached slot and address have expired. Player notices
 * are sent only when their state changes.
 */
#include "engine/core/Persistence.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/Prefetch.h"
#include "engine/core/SavedValues.h"
#include "engine/core/content/Content.h"

namespace engine {

Persistence::Persistence(World& world) : world_(world) { world_.AddSystem(this, SystemOrder::Persistence); }

Persistence::~Persistence() {
    // The order matters: the last commit needs the open database, and the database is closed
    // before its temporary folder is deleted.
    world_.RemoveSystem(this);
    CommitNow();
    db_.reset();
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

bool Persistence::Open(const std::string& dir, bool fresh, std::string* notice, OpenInfo* info) {
    OpenOptions opts;
    opts.fresh = fresh;
    // The save in use is closed first: it holds its folder's lock, which the new one may need.
    if (db_) {
        // Changes since the last frame still belong to the old save, so they are written while it
        // is open.
        WriteChangedMarks();
        db_.reset();
    }
    std::string scratch;
    std::string& note = notice ? *notice : scratch;
    OpenInfo found;
    db_ = SaveDatabase::Open(dir, opts, &note, &found);
    if (info) *info = found;
    // The remembered values describe the previous save. With them gone, a mark counts as changed
    // at the next comparison, unless BeforeWake remembers its value first.
    ForgetWritten();
    notSavingShown_.clear();
    repairsShown_ = 0;
    if (!db_) return false;
    // What opening found stays up until the player closes it; where --fresh moved the old
    // save is only news to whoever asked for it.
    if (notify) notify("save.opened", found.onlyFreshNote ? std::string() : note);
    ReportState();
    return true;
}

void Persistence::ReportState() {
    if (!db_ || !notify) return;
    const std::string reason = db_->NotSavingReason();
    // An empty reason after a reported one also differs, and the empty text then sent withdraws
    // the notice.
    if (reason != notSavingShown_) {
        notSavingShown_ = reason;
        notify("save.notSaving", reason.empty() ? std::string() : "Progress is not being saved: " + reason + ".");
    }
    const int repairs = db_->RepairedEntries();
    if (repairs != repairsShown_) {
        repairsShown_ = repairs;
        notify("save.repaired", "The save was repaired: " + std::to_string(repairs) +
                                    (repairs == 1 ? " damaged entry was" : " damaged entries were") +
                                    " reset to a sound value.");
    }
}

SaveDatabase& Persistence::db() {
    if (!db_) {
        // mkdtemp overwrites the X characters in place, so it needs this writable string. tempDir_
        // is set only if the folder was made, and the destructor deletes only then.
        std::string base = (std::filesystem::temp_directory_path() / "farmstore-XXXXXX").string();
        if (char* made = mkdtemp(base.data())) tempDir_ = made;
        std::string notice;
        db_ = SaveDatabase::Open(tempDir_, OpenOptions{}, &notice);
        if (!db_) std::abort();  // not even an in-memory database: nothing sensible to do
    }
    return *db_;
}

void Persistence::CommitNow() {
    if (!db_) return;
    WriteChangedMarks();
    db_->EndFrame();
}

static bool ReadMark(const PersistMarks::Member& m, long long& out) {
    Component* c = m.component.Get();
    if (!c) return false;
    // The value is read through the field's JSON form: booleans become 0 or 1 and integers pass
    // through. Any other kind returns false and leaves out untouched.
    const Json v = m.field->dump(m.owner->fromObject(c));
    if (v.is_boolean())
        out = v.get<bool>() ? 1 : 0;
    else if (v.is_number_integer())
        out = v.get<long long>();
    else
        return false;
    return true;
}

void Persistence::BeforeWake(World& world) {
    auto* marks = world.FindService<PersistMarks>();
    ForgetWritten();
    restored_.clear();
    if (!marks) return;
    SaveDatabase& store = db();
    for (const auto& a : marks->actives) {
        GameObject* o = a.object.Get();
        if (!o) continue;
        if (const SavedBool saved = RestoreBool(store, a.key, o->activeSelf()); saved.found) o->SetActive(saved.value);
        // Remembered whether or not a saved value was found, so a state left at its content value
        // is not written until it changes.
        Remember(a.key, o->activeSelf() ? 1 : 0);
    }
    for (const auto& m : marks->members) {
        Component* c = m.component.Get();
        if (!c) continue;
        if (RestoreMember(world, store, m)) restored_.insert(m.key);
        long long now = 0;
        // Read after restoring: a member with no saved value and content value 5 is remembered as
        // 5, and first written when it becomes, say, 6.
        if (ReadMark(m, now)) Remember(m.key, now);
    }
}

bool Persistence::Restored(const Component& c, std::string_view field) const {
    if (restored_.empty()) return false;
    auto* marks = world_.FindService<PersistMarks>();
    if (!marks) return false;
    for (const auto& m : marks->members)
        if (m.component.Get() == &c && m.field->name == field) return restored_.count(m.key) > 0;
    return false;
}

void Persistence::ForgetWritten() {
    slotOf_.clear();
    lastWritten_.clear();
    // Marks still hold slots into the vector just emptied; the new epoch makes SlotOf drop them
    // before they are used as an index.
    ++epoch_;
}

void Persistence::Remember(const std::string& key, long long value) {
    // The proposed slot is the vector's current size, so with two keys known a third gets slot 2.
    // A known key keeps its slot and only its value is replaced.
    auto [it, made] = slotOf_.try_emplace(key, static_cast<int32_t>(lastWritten_.size()));
    if (made)
        lastWritten_.push_back(value);
    else
        lastWritten_[static_cast<size_t>(it->second)] = value;
}

int32_t Persistence::SlotOf(PersistMarks::Watch& w, const std::string& key) {
    if (w.epoch != epoch_) {
        w.epoch = epoch_;
        w.slot = -1;
        w.value = nullptr;
    }
    if (w.slot < 0) {
        // Until its key has a value (restored, or written by this or another mark).
        auto it = slotOf_.find(key);
        // Marks with the same key end up with the same slot, so a value written through one counts
        // as already written for the other.
        if (it != slotOf_.end()) w.slot = it->second;
    }
    return w.slot;
}

bool Persistence::Changed(PersistMarks::Watch& w, const std::string& key, long long value) {
    const int32_t slot = SlotOf(w, key);
    // No slot means no known value, so even a 0 is reported as changed. The mark picks up its slot
    // at the next SlotOf call.
    if (slot < 0) {
        Remember(key, value);
        return true;
    }
    long long& last = lastWritten_[static_cast<size_t>(slot)];
    if (last == value) return false;
    last = value;
    return true;
}

void Persistence::WriteChangedMarks() {
    auto* marks = world_.FindService<PersistMarks>();
    if (!marks || !db_) return;
    // Every mark's handle and field is read each frame: ask for them all first.
    const ObjectTable& table = ObjectTable::Get();
    for (const auto& a : marks->actives) table.Prefetch(a.object.Id());
    for (const auto& m : marks->members) {
        table.Prefetch(m.component.Id());
        if (m.watch.value) Prefetch(m.watch.value);
    }
    for (auto& a : marks->actives) {
        GameObject* o = a.object.Get();
        if (!o) continue;
        const long long v = o->activeSelf() ? 1 : 0;
        if (!Changed(a.watch, a.key, v)) continue;
        db_->SaveBool(a.key, v != 0);
        ++markWrites_;
    }
    for (auto& m : marks->members) {
        Component* c = m.component.Get();
        if (!c) continue;
        // Otherwise Changed would be the first to meet the new epoch and would clear the address
        // cached just below.
        SlotOf(m.watch, m.key);  // starts the mark's epoch before its address is cached
        long long v = 0;
        if (!m.watch.value && m.field->address) {
            // The component lives as long as its Ref reads it, and its fields do not move.
            m.watch.value = m.field->address(m.owner->fromObject(c));
            m.watch.isBool = m.field->persist == FieldInfo::Persist::Bool;
        }
        // A watched value is read without its field's description, which most frames never need.
        if (m.watch.value) {
            // The pointer is untyped, so isBool, stored together with it, decides which type is
            // read. Fields without an address function go through ReadMark each time.
            v = m.watch.isBool ? (*static_cast<const bool*>(m.watch.value) ? 1 : 0)
                               : *static_cast<const int*>(m.watch.value);
        } else if (!ReadMark(m, v)) {
            continue;
        }
        if (!Changed(m.watch, m.key, v)) continue;
        if (m.field->persist == FieldInfo::Persist::Bool)
            db_->SaveBool(m.key, v != 0);
        else
            db_->SaveInt(m.key, static_cast<int>(v));
        ++markWrites_;
    }
}

void Persistence::EndOfFrame(World&) {
    if (!db_) return;
    // Marks are written before EndFrame so that their changes are part of this frame's commit.
    WriteChangedMarks();
    const bool ok = db_->EndFrame();
    // Warns only when a commit fails after one that succeeded: three failures in a row log one
    // line, and a success arms the warning again.
    if (!ok && !commitFailing_) Log::Get().Warning("save: commit failed, retrying every frame: " + db_->LastError());
    commitFailing_ = !ok;
    ReportState();
}

}  // namespace engine
