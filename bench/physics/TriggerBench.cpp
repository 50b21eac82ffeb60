// Trigger detection cost: our world against a plain all-pairs test of the same shapes,
// plus a check that a running step allocates nothing.
#include "CountingAlloc.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsShapes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using phystest::Rng;

// The counts and sizes below are shared by both contenders, so a change here alters the two
// workloads alike.
constexpr int kBoxes = 200;
constexpr int kSpheres = 1000;
constexpr float kRadius = 0.4f;
constexpr float kHalfArea = 30.0f;      // 60 x 60 metres
constexpr float kSpeed = 3.0f / 60.0f;  // walking pace at 60 steps per second
// Sphere order keys run from 1000 to 1999 and box keys from 0 to 199. The base must stay above the
// last box key, because Summary tells a sphere from a box by comparing with it.
constexpr uint64_t kSphereKeyBase = 1000;

// Box trigger of the scene (on the ground, turned about y).
struct Box {
    glm::vec3 centre;
    // Half extents along the box's own axes, before rotation.
    glm::vec3 half;
    glm::quat rotation;
    // Inverse rotation worked out once, so the all-pairs test can turn a world offset into box
    // axes with one matrix product.
    glm::mat3 inverse;
};

// The shared scene: boxes stand still, spheres walk straight and bounce off the walls.
struct Scene {
    std::vector<Box> boxes;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> velocities;

    // The seed is fixed, so each Scene built starts out identical and two of them moved the same
    // number of times stay in step. Summary relies on this to compare events. Adding, removing or
    // reordering a draw changes the whole layout after it.
    Scene() {
        Rng rng(0x9E3779B97F4A7C15ull);
        for (int i = 0; i < kBoxes; ++i) {
            Box b;
            // With its centre at y = 1 and half height 1, a box spans y from 0 to 2. Sphere
            // centres stay at y = 0.5, inside that span, so overlap is decided in x and z alone.
            b.centre = {rng.Range(-kHalfArea, kHalfArea), 1.0f, rng.Range(-kHalfArea, kHalfArea)};
            b.half = {rng.Range(0.5f, 1.5f), 1.0f, rng.Range(0.5f, 1.5f)};
            b.rotation = glm::angleAxis(glm::radians(rng.Range(0.0f, 90.0f)), glm::vec3(0, 1, 0));
            b.inverse = glm::mat3_cast(glm::inverse(b.rotation));
            boxes.push_back(b);
        }
        for (int i = 0; i < kSpheres; ++i) {
            positions.push_back({rng.Range(-kHalfArea, kHalfArea), 0.5f, rng.Range(-kHalfArea, kHalfArea)});
            // A heading anywhere on the full circle; sine and cosine give the velocity a length of
            // kSpeed whatever the angle.
            const float a = rng.Range(0.0f, 6.2831853f);
            velocities.push_back({kSpeed * std::sin(a), 0.0f, kSpeed * std::cos(a)});
        }
    }

    void Move() {
        for (size_t i = 0; i < positions.size(); ++i) {
            glm::vec3& p = positions[i];
            glm::vec3& v = velocities[i];
            p += v;
            // The position is not clamped, so a centre may stand just past the wall for a step:
            // from 29.98 at +0.05 it reaches 30.03, turns, and the next move brings it back to
            // 29.98.
            if (std::abs(p.x) > kHalfArea) {
                v.x = -v.x;
            }
            if (std::abs(p.z) > kHalfArea) {
                v.z = -v.z;
            }
        }
    }
};

// A pair as (box, sphere) in one sortable word.
uint64_t PairKey(uint64_t box, uint64_t sphere) { return (box << 32) | sphere; }

// Exits then enters, from two sorted pair lists; the same walk the world does.
void Diff(const std::vector<uint64_t>& before, const std::vector<uint64_t>& now,
          std::vector<std::pair<uint64_t, bool>>& out) {
    // Both lists must be ascending and free of duplicates. With before = {1, 3} and now = {3, 4},
    // this pass emits 1 as an exit and skips the shared 3; the second pass skips 1 and 3 and emits
    // 4 as an enter. Results are appended, so the caller clears the output first.
    for (size_t i = 0, j = 0; i < before.size();) {
        if (j == now.size() || before[i] < now[j]) {
            out.emplace_back(before[i++], false);
        } else if (now[j] < before[i]) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    for (size_t i = 0, j = 0; j < now.size();) {
        if (i == before.size() || now[j] < before[i]) {
            out.emplace_back(now[j++], true);
        } else if (before[i] < now[j]) {
            ++i;
        } else {
            ++i;
            ++j;
        }
    }
}

// Every sphere against every box, exact sphere/box tests, then the sorted set difference.
struct AllPairs {
    Scene scene;
    std::vector<uint64_t> previous;
    std::vector<uint64_t> current;
    std::vector<std::pair<uint64_t, bool>> events;

    void Step() {
        scene.Move();
        current.clear();
        for (size_t b = 0; b < scene.boxes.size(); ++b) {
            const Box& box = scene.boxes[b];
            for (size_t s = 0; s < scene.positions.size(); ++s) {
                const glm::vec3 local = box.inverse * (scene.positions[s] - box.centre);
                // The clamp gives the point of the box nearest the sphere's centre, and d is the
                // gap to it, zero when the centre is inside. With half.x = 1 and the other axes
                // inside, local.x = 1.3 leaves 0.3, and 0.09 is within 0.16, an overlap; 1.5
                // leaves 0.5, and 0.25 is not. Exact touching counts.
                const glm::vec3 d = local - glm::clamp(local, -box.half, box.half);
                if (glm::dot(d, d) <= kRadius * kRadius) {
                    current.push_back(PairKey(b, s));
                }
            }
        }
        std::sort(current.begin(), current.end());
        events.clear();
        Diff(previous, current, events);
        // Swapping keeps the capacity of both vectors for later steps. Afterwards previous holds
        // the overlaps of the step just made, which is what the benchmark counts.
        previous.swap(current);
    }
};

// The same scene in the engine's world.
struct Ours {
    Scene scene;
    engine::PhysicsWorld world;
    std::vector<engine::ColliderHandle> boxes;
    std::vector<engine::ColliderHandle> spheres;
    std::vector<engine::TriggerEvent> events;

    Ours() {
        for (size_t b = 0; b < scene.boxes.size(); ++b) {
            const Box& box = scene.boxes[b];
            // The scene stores half extents, while BoxDesc is handed the full size.
            engine::ColliderDesc d = phystest::BoxDesc(2.0f * box.half);
            d.isTrigger = true;
            // The order key is the scene index, which lets Summary translate an event back into
            // the pair key of the all-pairs test.
            d.orderKey = b;
            boxes.push_back(world.Add(d));
            world.SetTransform(boxes.back(), box.centre, box.rotation, glm::vec3(1));
        }
        // Spheres are added without a transform here; they get their first one in Step.
        for (size_t s = 0; s < scene.positions.size(); ++s) {
            engine::ColliderDesc d = phystest::SphereDesc(kRadius);
            d.orderKey = kSphereKeyBase + s;
            spheres.push_back(world.Add(d));
        }
        // Room set aside up front, so that collecting up to 1024 events in a step does not show up
        // as an allocation.
        events.reserve(1024);
    }

    void Step() {
        scene.Move();
        // Every owner pushes its transform each step, standing or not, as the scene does.
        for (size_t b = 0; b < boxes.size(); ++b) {
            world.SetTransform(boxes[b], scene.boxes[b].centre, scene.boxes[b].rotation, glm::vec3(1));
        }
        for (size_t s = 0; s < spheres.size(); ++s) {
            world.SetTransform(spheres[s], scene.positions[s], glm::quat(1, 0, 0, 0), glm::vec3(1));
        }
        events.clear();
        world.Step(events);
    }
};

// Ten simulated seconds at 60 steps per second, run before measuring so that buffers can reach
// their working size. Summary also checks events over these steps.
constexpr int kWarmupSteps = 600;

void BM_TriggerStepWorld(benchmark::State& state) {
    Ours ours;
    for (int i = 0; i < kWarmupSteps; ++i) {
        ours.Step();
    }
    // Read after the warm-up, so setup and early growth stay out of the per-step figure.
    const uint64_t allocsBefore = bench::Allocations();
    for (auto _ : state) {
        ours.Step();
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(bench::Allocations() - allocsBefore) / steps;
    // A snapshot after the last step. The library picks the iteration count, so this and the
    // all-pairs counter may come from different moments of the walk.
    state.counters["overlaps"] = ours.world.OverlapCount();
}
BENCHMARK(BM_TriggerStepWorld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TriggerStepAllPairs(benchmark::State& state) {
    AllPairs plain;
    for (int i = 0; i < kWarmupSteps; ++i) {
        plain.Step();
    }
    for (auto _ : state) {
        plain.Step();
    }
    state.counters["overlaps"] = static_cast<double>(plain.previous.size());
}
BENCHMARK(BM_TriggerStepAllPairs)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OverlapSphere(benchmark::State& state) {
    Ours ours;
    for (int i = 0; i < 60; ++i) {
        ours.Step();
    }
    // Allocated once outside the loop, so the timing covers the query and the random centre but
    // not a buffer.
    std::vector<engine::ColliderHandle> buffer(64);
    Rng rng(0x9E3779B97F4A7C15ull);
    int found = 0;
    for (auto _ : state) {
        const glm::vec3 c{rng.Range(-kHalfArea, kHalfArea), 0.5f, rng.Range(-kHalfArea, kHalfArea)};
        found += ours.world.OverlapSphere(c, 2.0f, ~0u, buffer);
    }
    state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

// Takes a copy to sort, leaving the caller's list in order. The list must not be empty; for the 15
// batches the result is element 7, the middle one.
double MedianStepMicros(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One line per figure the targets ask for, measured back to back in this run; printed after
// the table, where bench/run.sh picks up its ratio line.
void Summary() {
    using Clock = std::chrono::steady_clock;
    Ours ours;
    AllPairs plain;
    size_t mismatchedSteps = 0;
    for (int i = 0; i < kWarmupSteps; ++i) {
        ours.Step();
        plain.Step();
        // Collects the world's events in the form Diff produces, so the two lists can be compared
        // directly.
        std::vector<std::pair<uint64_t, bool>> mapped;
        for (const engine::TriggerEvent& e : ours.events) {
            // The plain test knows nothing of trigger-trigger pairs.
            if (ours.world.OrderKey(e.other) < kSphereKeyBase) {
                continue;
            }
            // Sphere key 1007 in box 3 becomes PairKey(3, 7), the same word the all-pairs test
            // builds.
            mapped.emplace_back(PairKey(ours.world.OrderKey(e.trigger), ours.world.OrderKey(e.other) - kSphereKeyBase),
                                e.enter);
        }
        // The comparison includes order: exits before enters, each by box and then sphere. The
        // same events in another order count as a mismatch.
        mismatchedSteps += mapped == plain.events ? 0 : 1;
    }

    constexpr int kBatches = 15;
    constexpr int kBatchSteps = 100;
    std::vector<double> oursTimes;
    std::vector<double> plainTimes;
    uint64_t oursAllocs = 0;
    // The two sides take turns in batches of 100 steps, so a slow spell of the machine tends to
    // hit both. Each batch yields a mean per step, and the median over batches drops outliers.
    for (int b = 0; b < kBatches; ++b) {
        const uint64_t a0 = bench::Allocations();
        auto t0 = Clock::now();
        for (int i = 0; i < kBatchSteps; ++i) {
            ours.Step();
        }
        auto t1 = Clock::now();
        // The counter brackets just the world's steps; the all-pairs steps and the growth of the
        // timing lists fall outside it.
        oursAllocs += bench::Allocations() - a0;
        for (int i = 0; i < kBatchSteps; ++i) {
            plain.Step();
        }
        auto t2 = Clock::now();
        oursTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kBatchSteps);
        plainTimes.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kBatchSteps);
    }
    const double o = MedianStepMicros(oursTimes);
    const double p = MedianStepMicros(plainTimes);
    std::fflush(stdout);
    std::printf(
        "triggers: %d spheres r=%.1f, %d boxes, 60x60 m\n"
        "  sphere events identical to all-pairs on %zu of %d checked steps\n"
        "  per-step median: ours %.1f us, all-pairs %.1f us, ratio %.3f (target <= 0.1)\n"
        "  allocations during %d running steps: %llu\n",
        kSpheres, static_cast<double>(kRadius), kBoxes, static_cast<size_t>(kWarmupSteps) - mismatchedSteps,
        kWarmupSteps, o, p, o / p, kBatches * kBatchSteps, static_cast<unsigned long long>(oursAllocs));
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before any benchmark builds a world, since a block has to be freed by the
    // allocator that handed it out.
    bench::CountBulletAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs whatever benchmarks were selected, on fresh scenes of its own.
    Summary();
    return 0;
}
