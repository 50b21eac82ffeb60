// SavedValues: what a save brings back, checked before the game uses it. An entry of another
// kind, one the save could not hold, or a number outside what its value accepts gives one
// warning naming its key, and a sound value is used instead and written back to the save.
// Only the restore side: the per-frame writes are Persistence's.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/content/Content.h"
#include "engine/core/content/TypeRegistry.h"
#include "engine/persist/SaveDatabase.h"

namespace engine {

struct SavedInt {
    bool found = false;  // the save had an entry under the key (usable or not)
    bool sound = false;  // and it was used as it was
    int value = 0;       // what to use (the fallback when nothing was found)
};

/// The int saved under `key`. A number outside `range` is replaced by `instead`, or by the
/// nearest number in range when that is unset; an entry without a usable number (another
/// kind, removed at open) by `fallback`.
SavedInt RestoreInt(SaveDatabase& db, std::string_view key, const FieldRange& range, std::optional<long long> instead,
                    int fallback);

struct SavedBool {
    bool found = false;
    bool sound = false;
    bool value = false;
};

/// The flag saved under `key`; an unusable entry is replaced by `fallback`.
SavedBool RestoreBool(SaveDatabase& db, std::string_view key, bool fallback);

/// A persisted member restored into its component (see FieldInfo::saved). True when the
/// save's own value was used; false when there was none or it was replaced.
bool RestoreMember(World& world, SaveDatabase& db, const PersistMarks::Member& member);

/// Settings: an int held to `range` (nearest), a float that must be finite (else `fallback`).
int RestoreSettingInt(SaveDatabase& db, std::string_view key, int fallback, const FieldRange& range);
float RestoreSettingFloat(SaveDatabase& db, std::string_view key, float fallback);

/// The int in range nearest to v (its special values aside).
long long NearestInRange(const FieldRange& range, long long v);

}  // namespace engine
