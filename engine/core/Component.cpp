/*
 * Connects components to their object and, through it, to the world that runs their hooks and
 * routines. It also holds one record per component class, which As and the frame hooks share.
 * transform() and world() need an attached component, while SetEnabled and StartRoutine check for
 * one first.
 */
#include "engine/core/Component.h"

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/TypeNames.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // On a detached or inactive object only the flag changes; Attach reads it when deciding
    // whether to go live.
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (enabled)
        world().GoLive(this);
    else
        world().GoDead(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Like the engines the game was designed for: an inactive object starts nothing.
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return {};
    World& w = world();
    return w.routines().Start(this, std::move(routine), w.time(), w.unscaledTime());
}

void Component::StopRoutine(RoutineHandle handle) { world().routines().Stop(handle); }
void Component::StopAllRoutines() { world().routines().StopAllOf(this); }

size_t detail::NewLookupIndex() {
    static size_t next = 0;
    return next++;
}

detail::ClassData& detail::ClassDataOf(const std::type_info& type) {
    // Main thread only, like the object table.
    static std::unordered_map<std::type_index, std::unique_ptr<ClassData>> classes;
    auto& data = classes[std::type_index(type)];
    if (!data) {
        data = std::make_unique<ClassData>();
        // The lookup above has already inserted the new entry, so the first class gets 1 - 1 = 0
        // and the second 1.
        data->id = classes.size() - 1;
    }
    return *data;
}

const std::string& Component::TypeName() const { return TypeNameOf(typeid(*this)); }

}  // namespace engine
