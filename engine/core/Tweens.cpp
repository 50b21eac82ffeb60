#include "engine/core/Tweens.h"

namespace engine {

TweenService::TweenService(World& world) : world_(world), scheduler_(&world.random()) {
    // Made in the middle of a frame (by the first tween of the run): tweens made from now
    // on belong to this frame and step.
    scheduler_.BeginStep(TweenUpdate::Frame);
    scheduler_.BeginStep(TweenUpdate::Physics);
    world_.AddSystem(this, SystemOrder::Tweens);
}

TweenService::~TweenService() { world_.RemoveSystem(this); }

void TweenService::BeginStep(World&, bool physics) {
    scheduler_.BeginStep(physics ? TweenUpdate::Physics : TweenUpdate::Frame);
}

void TweenService::FixedStep(World&, float dt) { scheduler_.Update(dt, TweenUpdate::Physics); }

void TweenService::AfterUpdate(World&, float dt) { scheduler_.Update(dt, TweenUpdate::Frame); }

}  // namespace engine
