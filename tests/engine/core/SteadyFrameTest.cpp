// A steady frame allocates nothing: events raised to members, scene events bound to methods,
// a repeating delayed call holding more than std::function keeps inline, routines, trigger
// events and a walk over every object, all running while no object comes or goes.
//
// Counting: this program's operator new is replaced by one that counts on the calling
// thread. Under the address sanitizer (which owns the allocator) the counting tests skip.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/core/content/SceneEvent.h"
#include "engine/core/content/TypeRegistry.h"
#include "engine/core/physics/Collider.h"

#if defined(__SANITIZE_ADDRESS__)
#define FARM_COUNTS_ALLOCATIONS 0
#else
#define FARM_COUNTS_ALLOCATIONS 1

namespace {
thread_local uint64_t tNews = 0;
}

void* operator new(std::size_t size) {
    ++tNews;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace engine;

namespace {

uint64_t News() {
#if FARM_COUNTS_ALLOCATIONS
    return tNews;
#else
    return 0;
#endif
}

// Counts what reaches it, by every route the frame has.
struct Tally : Component {
    int raised = 0, bound = 0, delayed = 0, routineSteps = 0, entered = 0, exited = 0;
    void OnRaised(int v) { raised += v; }
    void OnBound(int v) { bound += v; }
    void OnTriggerEnter(Collider&) override { ++entered; }
    void OnTriggerExit(Collider&) override { ++exited; }
};

// Raises both kinds of event every frame and walks a sphere in and out of a trigger.
struct Pulse : Component {
    Event<int> onBeat;
    SceneEvent<int> onBoundBeat;
    Ref<Transform> walker;
    int frame = 0;
    void Update() override {
        onBeat.Invoke(1);
        onBoundBeat.Invoke(1);
        ++frame;
        if (Transform* w = walker.Get()) w->SetPosition({(frame / 10) % 2 == 0 ? 0.0f : 5.0f, 0, 0});
        int objects = 0;
        world().ForEachObject([&objects](GameObject&) { ++objects; });
        EXPECT_EQ(objects, 3);
    }
};

Routine Beat(Tally* t) {
    for (;;) {
        ++t->routineSteps;
        co_await WaitSeconds{0.05f};
        co_await WaitFrame{};
        co_await WaitFixedStep{};
    }
}

void RegisterTally() {
    static bool done = false;
    if (done) return;
    done = true;
    Register<Tally>("SteadyFrameTally").Method("OnBound", &Tally::OnBound);
}

struct SteadyStore {
    World world;
    Tally* tally;
    Pulse* pulse;
    SteadyStore() {
        RegisterTally();
        GameObject* zone = world.CreateObject("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 2};
        tally = zone->AddComponent<Tally>();
        GameObject* walker = world.CreateObject("Walker");
        walker->AddComponent<SphereCollider>()->radius = 0.3f;
        pulse = world.CreateObject("Pulse")->AddComponent<Pulse>();
        pulse->walker = &walker->transform();
        pulse->onBeat.Add(tally, &Tally::OnRaised);
        SceneEventBinding b;
        b.target = tally;
        b.method = TypeRegistry::Get().Find("SteadyFrameTally")->FindMethod("OnBound");
        pulse->onBoundBeat.bindings.push_back(b);
        // Larger than std::function's inline storage: copying it would allocate.
        std::array<int64_t, 4> payload{1, 2, 3, 4};
        Tally* t = tally;
        world.DelayedCall(
            0.1, [t, payload] { t->delayed += static_cast<int>(payload[0]); }, tally, true);
        tally->StartRoutine(Beat(tally));
    }
};

}  // namespace

TEST(SteadyFrame, EveryRouteOfTheFrameStillRuns) {
    SteadyStore s;
    s.world.Advance(2.0);
    EXPECT_EQ(s.tally->raised, 120);
    EXPECT_EQ(s.tally->bound, 120);
    EXPECT_NEAR(s.tally->delayed, 20, 1);
    EXPECT_GT(s.tally->routineSteps, 20);
    EXPECT_GE(s.tally->entered, 5);
    EXPECT_GE(s.tally->exited, 5);
}

TEST(SteadyFrame, AllocatesNothingOnceWarm) {
    if (!FARM_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
    SteadyStore s;
    s.world.Advance(2.0);  // lists and pools grow to their size
    const uint64_t before = News();
    s.world.Advance(2.0);
    EXPECT_EQ(News() - before, 0u);
    EXPECT_GE(s.tally->entered, 10);  // the counted frames did raise trigger events
}
