// Where a world frame's time goes: two systems, one before and one after every other, stamp
// the clock at each stage's edges, so the frame splits into the parts below (the physics
// steps of a frame summed).
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/common/Targets.h"
#include "engine/core/World.h"

namespace benchstages {

enum Part { Start, FixedUpdate, StepSystems, Navigation, Update, FrameTweens, LateUpdate, Save, kParts };
inline constexpr std::array<const char*, kParts> kPartNames = {
    "start",     // first systems, input, pending Starts
    "fixed",     // FixedUpdate and the routines of the steps
    "step_sys",  // the steps' tweens and physics (trigger events included)
    "nav",       // agents moving
    "update",    // Update, routines, delayed calls
    "tweens",    // frame tweens
    "late",      // LateUpdate, deferred destruction
    "save",      // the frame's save commit
};

class Probe {
public:
    explicit Probe(engine::World& world) : world_(world), first_(*this, true), last_(*this, false) {
        world_.AddSystem(&first_, static_cast<engine::SystemOrder>(0));
        world_.AddSystem(&last_, static_cast<engine::SystemOrder>(1 << 20));
    }
    ~Probe() {
        world_.RemoveSystem(&first_);
        world_.RemoveSystem(&last_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    /// Times one frame; its parts are added to the samples.
    double Frame() {
        part_.fill(0);
        const auto t0 = Now();
        mark_ = t0;
        current_ = Start;
        world_.Frame(engine::World::kHeadlessFrame);
        const auto t1 = Now();
        Close(t1);
        for (int p = 0; p < kParts; ++p) samples_[static_cast<size_t>(p)].push_back(part_[static_cast<size_t>(p)]);
        return std::chrono::duration<double>(t1 - t0).count();
    }

    /// Each part's median, in microseconds, as counters.
    void Report(benchmark::State& state) const {
        for (int p = 0; p < kParts; ++p)
            state.counters[std::string("us_") + kPartNames[static_cast<size_t>(p)]] =
                1e6 * benchtargets::Median(samples_[static_cast<size_t>(p)]);
    }

    void Reserve(size_t frames) {
        for (auto& s : samples_) s.reserve(frames);
    }

private:
    using Clock = std::chrono::steady_clock;
    static Clock::time_point Now() { return Clock::now(); }

    // Ends the running part at t; the next one starts there.
    void Close(Clock::time_point t) {
        part_[static_cast<size_t>(current_)] += std::chrono::duration<double>(t - mark_).count();
        mark_ = t;
    }
    void Enter(Part p) {
        Close(Now());
        current_ = p;
    }

    struct Edge final : engine::WorldSystem {
        Edge(Probe& p, bool first) : probe(p), isFirst(first) {}
        Probe& probe;
        bool isFirst;
        void BeginStep(engine::World&, bool physics) override {
            if (physics && isFirst) probe.Enter(FixedUpdate);
        }
        void FixedStep(engine::World&, float) override {
            if (isFirst) probe.Enter(StepSystems);
        }
        void PreUpdate(engine::World&, float) override { probe.Enter(isFirst ? Navigation : Update); }
        void AfterUpdate(engine::World&, float) override { probe.Enter(isFirst ? FrameTweens : LateUpdate); }
        void EndOfFrame(engine::World&) override {
            if (isFirst) probe.Enter(Save);
        }
    };

    engine::World& world_;
    Edge first_, last_;
    Clock::time_point mark_;
    Part current_ = Start;
    std::array<double, kParts> part_{};
    std::array<std::vector<double>, kParts> samples_;
};

}  // namespace benchstages
