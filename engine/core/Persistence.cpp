#include "engine/core/Persistence.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/core/content/Content.h"

namespace engine {

Persistence::Persistence(World& world) : world_(world) { world_.AddSystem(this, SystemOrder::Persistence); }

Persistence::~Persistence() {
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
        WriteChangedMarks();
        db_.reset();
    }
    std::string scratch;
    std::string& note = notice ? *notice : scratch;
    OpenInfo found;
    db_ = SaveDatabase::Open(dir, opts, &note, &found);
    if (info) *info = found;
    lastWritten_.clear();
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
    lastWritten_.clear();
    restored_.clear();
    if (!marks) return;
    SaveDatabase& store = db();
    for (const auto& a : marks->actives) {
        GameObject* o = a.object.Get();
        if (!o) continue;
        if (store.HasSave(a.key)) o->SetActive(store.LoadBool(a.key, o->activeSelf()));
        lastWritten_[a.key] = o->activeSelf() ? 1 : 0;
    }
    for (const auto& m : marks->members) {
        Component* c = m.component.Get();
        if (!c) continue;
        if (store.HasSave(m.key)) {
            LoadContext ctx;
            ctx.world = &world;
            ctx.file = "save";
            ctx.objectPath = m.key;
            const Json v = m.field->persist == FieldInfo::Persist::Bool ? Json(store.LoadBool(m.key, false))
                                                                        : Json(store.LoadInt(m.key, 0));
            if (m.field->load(m.owner->fromObject(c), v, ctx))
                restored_.insert(m.key);
            else
                Log::Get().Warning(ctx.error);
        }
        long long now = 0;
        if (ReadMark(m, now)) lastWritten_[m.key] = now;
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

void Persistence::WriteChangedMarks() {
    auto* marks = world_.FindService<PersistMarks>();
    if (!marks || !db_) return;
    for (const auto& a : marks->actives) {
        GameObject* o = a.object.Get();
        if (!o) continue;
        const long long v = o->activeSelf() ? 1 : 0;
        auto it = lastWritten_.find(a.key);
        if (it != lastWritten_.end() && it->second == v) continue;
        lastWritten_[a.key] = v;
        db_->SaveBool(a.key, v != 0);
        ++markWrites_;
    }
    for (const auto& m : marks->members) {
        long long v = 0;
        if (!ReadMark(m, v)) continue;
        auto it = lastWritten_.find(m.key);
        if (it != lastWritten_.end() && it->second == v) continue;
        lastWritten_[m.key] = v;
        if (m.field->persist == FieldInfo::Persist::Bool)
            db_->SaveBool(m.key, v != 0);
        else
            db_->SaveInt(m.key, static_cast<int>(v));
        ++markWrites_;
    }
}

void Persistence::EndOfFrame(World&) {
    if (!db_) return;
    WriteChangedMarks();
    const bool ok = db_->EndFrame();
    if (!ok && !commitFailing_) Log::Get().Warning("save: commit failed, retrying every frame: " + db_->LastError());
    commitFailing_ = !ok;
    ReportState();
}

}  // namespace engine
