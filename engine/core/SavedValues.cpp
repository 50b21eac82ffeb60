/*
 * Restores saved integers, flags and settings, replacing what cannot be used. RestoreInt and
 * RestoreBool inspect the stored entry, then either accept it or warn, pick a substitute and write
 * that back, so the same entry is sound at the next load. RestoreMember wraps them for a
 * component's field: it asks the field for its present value and limits, restores, and loads the
 * result into the component. The settings functions do the same check on values read through the
 * settings calls.
 */
#include "engine/core/SavedValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Held as long long so that a stored number can be compared with the int limits before it is
// narrowed.
constexpr long long kIntMin = std::numeric_limits<int>::min();
constexpr long long kIntMax = std::numeric_limits<int>::max();

void Warn(std::string_view key, const std::string& what, const std::string& instead) {
    Log::Get().Warning("save: \"" + std::string(key) + "\" " + what + "; using " + instead);
}

// What a stored entry is, for a warning about reading it as `wanted`.
std::string Held(const SaveDatabase::Stored& e, const char* wanted) {
    switch (e.kind) {
        case SaveDatabase::Stored::Kind::Int:
            return "holds the number " + std::to_string(e.number) + ", not " + wanted;
        case SaveDatabase::Stored::Kind::Bool:
            return std::string("holds a flag, not ") + wanted;
        case SaveDatabase::Stored::Kind::Other:
            return "holds " + e.what + ", not " + wanted;
        // Past tense because the entry itself is gone and only its description remains.
        case SaveDatabase::Stored::Kind::Removed:
            return "held " + e.what + ", not " + wanted;
        case SaveDatabase::Stored::Kind::None:
            break;
    }
    return "is missing";
}

}  // namespace

// Turns real bounds into whole ones. A minimum of 2.5 gives 3, an exclusive minimum of 0 gives 1
// and a maximum of 9.7 gives 9, so 12 becomes 9. A bound that is not finite leaves the int limit
// in force.
long long NearestInRange(const FieldRange& range, long long v) {
    long long lo = kIntMin, hi = kIntMax;
    if (std::isfinite(range.min))
        lo =
            std::max(lo, static_cast<long long>(range.minExclusive ? std::floor(range.min) + 1 : std::ceil(range.min)));
    if (std::isfinite(range.max)) hi = std::min(hi, static_cast<long long>(std::floor(range.max)));
    // No whole number fits, for example between 2.2 and 2.8; std::clamp must not be called with
    // its bounds crossed.
    if (lo > hi) return lo;
    return std::clamp(v, lo, hi);
}

SavedInt RestoreInt(SaveDatabase& db, std::string_view key, const FieldRange& range, std::optional<long long> instead,
                    int fallback) {
    SavedInt out;
    out.value = fallback;
    const SaveDatabase::Stored e = db.InspectSave(key);
    if (e.kind == SaveDatabase::Stored::Kind::None) return out;
    out.found = true;
    if (e.kind != SaveDatabase::Stored::Kind::Int) {
        Warn(key, Held(e, "a whole number"), std::to_string(fallback));
        db.RepairSave(key, fallback);
        return out;
    }
    // Tested before the range, because the value is cast to int once accepted: 5000000000 fails
    // here whatever the range allows.
    const bool fits = e.number >= kIntMin && e.number <= kIntMax;
    if (fits && range.Contains(static_cast<double>(e.number))) {
        out.sound = true;
        out.value = static_cast<int>(e.number);
        return out;
    }
    // With a range of 0 to 10, a stored 14 becomes 10, or 3 if the caller passed 3 as the
    // replacement. The outer clamp guards the cast below against a replacement beyond int.
    const long long sound = std::clamp(instead ? *instead : NearestInRange(range, e.number), kIntMin, kIntMax);
    Warn(key, "holds " + std::to_string(e.number) + ", expected a whole number " + range.Describe(),
         std::to_string(sound));
    out.value = static_cast<int>(sound);
    db.RepairSave(key, out.value);
    return out;
}

SavedBool RestoreBool(SaveDatabase& db, std::string_view key, bool fallback) {
    SavedBool out;
    out.value = fallback;
    const SaveDatabase::Stored e = db.InspectSave(key);
    if (e.kind == SaveDatabase::Stored::Kind::None) return out;
    out.found = true;
    if (e.kind != SaveDatabase::Stored::Kind::Bool) {
        Warn(key, Held(e, "a flag"), fallback ? "true" : "false");
        db.RepairSaveBool(key, fallback);
        return out;
    }
    out.sound = true;
    out.value = e.number != 0;
    return out;
}

// When the component is gone or the save has no entry, the field is left untouched and keeps the
// value its content gave it.
bool RestoreMember(World& world, SaveDatabase& db, const PersistMarks::Member& m) {
    Component* c = m.component.Get();
    if (!c) return false;
    void* self = m.owner->fromObject(c);
    LoadContext ctx;
    ctx.world = &world;
    ctx.file = "save";
    ctx.objectPath = m.key;
    Json value;
    bool sound = false;
    if (m.field->persist == FieldInfo::Persist::Bool) {
        // The present value, read before anything is loaded, serves as the fallback for an
        // unusable entry.
        const Json content = m.field->dump(self);
        const SavedBool b = RestoreBool(db, m.key, content.is_boolean() && content.get<bool>());
        if (!b.found) return false;
        value = b.value;
        sound = b.sound;
    } else {
        const Json content = m.field->dump(self);
        const int contentValue = content.is_number_integer() ? content.get<int>() : 0;
        FieldRange range = m.field->range.value_or(FieldRange{});
        std::optional<long long> instead;
        if (m.field->saved) {
            // These limits are computed from the component itself, so they can depend on its other
            // fields, and they take the place of the fixed range.
            range = m.field->saved->range(self);
            if (m.field->saved->instead) instead = m.field->saved->instead(self);
        }
        // A given replacement doubles as the fallback, so an entry of the wrong kind and a number
        // out of range end in the same value.
        const SavedInt i =
            RestoreInt(db, m.key, range, instead,
                       instead ? static_cast<int>(std::clamp(*instead, kIntMin, kIntMax)) : contentValue);
        if (!i.found) return false;
        value = i.value;
        sound = i.sound;
    }
    // A substituted value is loaded as well; only the return value tells the caller that it was
    // not the save's own.
    if (!m.field->load(self, value, ctx)) {
        Log::Get().Warning(ctx.error);
        return false;
    }
    return sound;
}

int RestoreSettingInt(SaveDatabase& db, std::string_view key, int fallback, const FieldRange& range) {
    if (!db.HasSetting(key)) return fallback;
    const int v = db.GetInt(key, fallback);
    if (range.Contains(static_cast<double>(v))) return v;
    const int sound = static_cast<int>(NearestInRange(range, v));
    Log::Get().Warning("settings: \"" + std::string(key) + "\" holds " + std::to_string(v) +
                       ", expected a whole number " + range.Describe() + "; using " + std::to_string(sound));
    db.SetInt(key, sound);
    return sound;
}

float RestoreSettingFloat(SaveDatabase& db, std::string_view key, float fallback) {
    if (!db.HasSetting(key)) return fallback;
    const float v = db.GetFloat(key, fallback);
    // Rejects NaN as well as both infinities.
    if (std::isfinite(v)) return v;
    Log::Get().Warning("settings: \"" + std::string(key) + "\" holds " + std::to_string(v) +
                       ", not a finite number; using " + std::to_string(fallback));
    db.SetFloat(key, fallback);
    return fallback;
}

}  // namespace engine
