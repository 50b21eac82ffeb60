#include "engine/core/Tweens.h"

namespace engine {

TweenService::TweenService(World& world) : world_(world), scheduler_(&world.random()) {
    world_.tweenStep = [this](float dt, bool physics) {
        scheduler_.Update(dt, physics ? TweenUpdate::Physics : TweenUpdate::Frame);
    };
}

TweenService::~TweenService() { world_.tweenStep = nullptr; }

}  // namespace engine
