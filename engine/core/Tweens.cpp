#include "engine/core/Tweens.h"

namespace engine {

TweenService::TweenService(World& world) : world_(world), scheduler_(&world.random()) {
    world_.tweenStep = [this](float dt, bool physics) {
        scheduler_.Update(dt, physics ? TweenUpdate::Physics : TweenUpdate::Frame);
    };
    // Made in the middle of a frame (by the first tween of the run): tweens made from now
    // on belong to this frame and step.
    scheduler_.BeginStep(TweenUpdate::Frame);
    scheduler_.BeginStep(TweenUpdate::Physics);
    world_.stepBegin = [this](bool physics) {
        scheduler_.BeginStep(physics ? TweenUpdate::Physics : TweenUpdate::Frame);
    };
}

TweenService::~TweenService() {
    world_.tweenStep = nullptr;
    world_.stepBegin = nullptr;
}

}  // namespace engine
