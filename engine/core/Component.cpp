#include "engine/core/Component.h"

#include <typeinfo>

#include "engine/core/TypeNames.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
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

const std::string& Component::TypeName() const { return TypeNameOf(typeid(*this)); }

}  // namespace engine
