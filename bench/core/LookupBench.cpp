// Finding components by type, as the game and the bot do over the whole store: the world's
// indexed lookup against the plain dynamic_cast walk it replaces, over the same objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/World.h"

namespace {

struct Usable {
    virtual ~Usable() = default;
    virtual int Use() const = 0;
};
struct Mover : engine::Component {};
struct Seller : engine::Component, Usable {
    int Use() const override { return 1; }
};
struct Grower : engine::Component {};
struct BigGrower final : Grower {};
struct Stock : engine::Component {};
template <int N>
struct Missing : engine::Component {};

// 1000 objects of three or four components each, like the store's stations and props.
struct Store {
    engine::World world;
    std::vector<engine::GameObject*> objects;
    Store() {
        for (int i = 0; i < 1000; ++i) {
            engine::GameObject* o = world.CreateObject("Obj");
            o->AddComponent<Mover>();
            if (i % 3 == 0) o->AddComponent<Seller>();
            if (i % 5 == 0) o->AddComponent<BigGrower>();
            o->AddComponent<Stock>();
            o->AddComponent<Mover>();
            objects.push_back(o);
        }
    }
};

template <class T>
T* PlainLookup(const engine::GameObject& o) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// Eight lookups per object: classes, a base class, an interface and types no object has.
template <bool Indexed>
void ScanStore(benchmark::State& state) {
    Store store;
    for (auto _ : state) {
        int found = 0;
        for (engine::GameObject* o : store.objects) {
            if constexpr (Indexed) {
                found += o->GetComponent<Mover>() != nullptr;
                found += o->GetComponent<Seller>() != nullptr;
                found += o->GetComponent<Grower>() != nullptr;
                found += o->GetComponent<Stock>() != nullptr;
                found += o->GetComponent<Usable>() != nullptr;
                found += o->GetComponent<Missing<1>>() != nullptr;
                found += o->GetComponent<Missing<2>>() != nullptr;
                found += o->GetComponent<Missing<3>>() != nullptr;
            } else {
                found += PlainLookup<Mover>(*o) != nullptr;
                found += PlainLookup<Seller>(*o) != nullptr;
                found += PlainLookup<Grower>(*o) != nullptr;
                found += PlainLookup<Stock>(*o) != nullptr;
                found += PlainLookup<Usable>(*o) != nullptr;
                found += PlainLookup<Missing<1>>(*o) != nullptr;
                found += PlainLookup<Missing<2>>(*o) != nullptr;
                found += PlainLookup<Missing<3>>(*o) != nullptr;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["lookups"] = 8000;
}
void BM_LookupIndexed(benchmark::State& state) { ScanStore<true>(state); }
void BM_LookupDynamicCast(benchmark::State& state) { ScanStore<false>(state); }
BENCHMARK(BM_LookupIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupDynamicCast)->Unit(benchmark::kMicrosecond);

// Services are found by type every frame by components and systems.
struct ServiceA {
    explicit ServiceA(engine::World&) {}
};
struct ServiceB {
    explicit ServiceB(engine::World&) {}
};
void BM_FindService(benchmark::State& state) {
    engine::World world;
    world.Service<ServiceA>();
    world.Service<ServiceB>();
    for (auto _ : state) benchmark::DoNotOptimize(world.FindService<ServiceB>());
}
BENCHMARK(BM_FindService);

}  // namespace
