// The world's tween scheduler, advanced by the frame (after delayed calls) and by the
// physics step: engine::Tweens(world()).Move(transform(), to, 0.3f).SetEase(Ease::OutBack);
#pragma once

#include "engine/core/World.h"
#include "engine/tween/TweenScheduler.h"

namespace engine {

/// A world service owning the scheduler and stepping it in the frame.
class TweenService final : public WorldSystem {
public:
    explicit TweenService(World& world);
    ~TweenService() override;
    TweenScheduler& scheduler() { return scheduler_; }

    void BeginStep(World&, bool physics) override;
    void FixedStep(World&, float dt) override;
    void AfterUpdate(World&, float dt) override;

private:
    World& world_;
    TweenScheduler scheduler_;
};

/// The scheduler of a world (created on first use).
inline TweenScheduler& Tweens(World& world) { return world.Service<TweenService>().scheduler(); }

}  // namespace engine
