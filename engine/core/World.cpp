/*
 * Owns the objects, services and scenes and advances them one frame at a time. Frame sets the
 * clocks, then goes through input, pending starts, physics steps, Update, routines and delayed
 * calls, LateUpdate, destruction and at last a requested scene load. Activation flows down the
 * tree through RefreshSubtree to the components, and a component joins the update lists once it
 * has started. Hooks may add or remove things while a list is being walked, so additions wait for
 * a later pass, removals leave holes, and Destroy only queues the deletion.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Prefetch.h"

namespace engine {

// Worlds alive, in the order made: Current() is the last, so it never names a dead one.
static std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

// Calls fn on root and everything below it, in no particular order.
template <class Fn>
static void ForEachInTree(GameObject* root, Fn fn) {
    // The last child is visited first. The node is read again after fn, so fn may add children,
    // which are then visited too, but must not delete the node.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        fn(*o);
        for (size_t i = 0; i < o->childCount(); ++i) stack.push_back(o->GetChild(i));
    }
}

World::World(WorldOptions options) : options_(options), random_(options.seed), assets_(*this) {
    LiveWorlds().push_back(this);
    Log::SetCurrent(&log_);
}

World::~World() {
    // Objects go while the services still exist, so OnDestroy hooks can use them. The remaining
    // routines and delayed calls follow, before the services their callbacks may refer to.
    DestroyAllNow();
    routines_.Clear();
    // Services go in reverse order of creation: later ones may use earlier ones.
    while (!services_.empty()) {
        // Emptied first, so the slot does not point at a service whose destructor is running.
        serviceSlots_[services_.back()->slot] = nullptr;
        services_.pop_back();
    }
    assets_.Clear();
    auto& live = LiveWorlds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Logging passes to the newest world still alive, or to none.
    Log::SetCurrent(live.empty() ? nullptr : &live.back()->log_);
}

// The counter is shared by all worlds, so a number means the same service slot in each of them.
size_t World::NewServiceIndex() {
    static size_t next = 0;
    return next++;
}

World* World::Current() {
    const auto& live = LiveWorlds();
    return live.empty() ? nullptr : live.back();
}

// ---- systems -----------------------------------------------------------------------

void World::AddSystem(WorldSystem* system, SystemOrder order) {
    const SystemSlot slot{system, static_cast<int>(order)};
    if (runningSystems_ > 0) {
        addedMeanwhile_.push_back(slot);
        return;
    }
    // Inserting after equal orders keeps systems of the same order in the sequence they were
    // added.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), slot.order,
                               [](int o, const SystemSlot& s) { return o < s.order; });
    systems_.insert(at, slot);
}

void World::RemoveSystem(WorldSystem* system) {
    // During a stage the slot is only emptied, so the walk over the list stays valid.
    for (auto& s : systems_)
        if (s.system == system) s.system = nullptr;
    // A system added and removed within the same stage must not enter the list afterwards.
    std::erase_if(addedMeanwhile_, [system](const SystemSlot& s) { return s.system == system; });
    if (runningSystems_ == 0) std::erase_if(systems_, [](const SystemSlot& s) { return !s.system; });
}

template <class Fn>
void World::RunSystems(Fn fn) {
    ++runningSystems_;
    for (size_t i = 0; i < systems_.size(); ++i)
        if (WorldSystem* s = systems_[i].system) fn(*s);
    // Stages can nest, so only the outermost one may close the gaps and let the waiting systems
    // in. By then the counter is 0, and AddSystem inserts them directly.
    if (--runningSystems_ > 0) return;
    std::erase_if(systems_, [](const SystemSlot& s) { return !s.system; });
    std::vector<SystemSlot> added;
    added.swap(addedMeanwhile_);
    for (const SystemSlot& a : added) AddSystem(a.system, static_cast<SystemOrder>(a.order));
}

// ---- objects -----------------------------------------------------------------------

void World::Register(GameObject* o, GameObject* parent) {
    if (parent) {
        o->transform_.Reparent(&parent->transform_, false);
        // A child of a tree under construction must sleep with it; without the mark it would count
        // as ready before Wake reaches the tree.
        if (parent->building_) o->building_ = true;
    } else {
        roots_.push_back(o);
    }
}

// The object stays inactive until Wake clears its build mark. The pointer remains good while
// objects_ grows, since the list holds owning pointers and not the objects.
GameObject* World::CreateObjectQuiet(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = objects_.back().get();
    o->building_ = true;
    Register(o, parent);
    return o;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = objects_.back().get();
    Register(o, parent);
    RefreshSubtree(o);
    return o;
}

void World::Wake(GameObject* root) {
    if (!root) return;
    // Clear the build mark on the whole tree first, then activate in hierarchy order.
    ForEachInTree(root, [](GameObject& o) { o.building_ = false; });
    RefreshSubtree(root);
}

GameObject* World::Instantiate(const ObjectTemplate& t, GameObject* parent) {
    GameObject* root = t.Build(*this, parent);
    if (root) Wake(root);
    return root;
}

GameObject* World::Instantiate(const ObjectTemplate& t, const glm::vec3& position, const glm::quat& rotation,
                               GameObject* parent) {
    GameObject* root = t.Build(*this, parent);
    if (!root) return nullptr;
    // The pose is set before Wake, so Awake and OnEnable already see the object in its final
    // place.
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    Wake(root);
    return root;
}

// Pre-order by recursion: trees are shallow, and a walk allocates nothing. A node's children
// are counted after fn ran on it (fn may add some); the walk is meant to read, not reshape.
static void VisitTree(GameObject& o, const std::function<void(GameObject&)>& fn) {
    fn(o);
    const size_t n = o.childCount();
    for (size_t i = 0; i < n && i < o.childCount(); ++i) VisitTree(*o.GetChild(i), fn);
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    const size_t n = roots_.size();
    for (size_t i = 0; i < n && i < roots_.size(); ++i) VisitTree(*roots_[i], fn);
}

GameObject* World::FindByPath(const std::string& path) const { return FindAtPath(roots_, path); }

void World::RemoveRoot(GameObject* o) {
    // Erased in place, not swapped with the last, so the remaining roots keep their order for
    // walks and path lookups.
    auto it = std::find(roots_.begin(), roots_.end(), o);
    if (it != roots_.end()) roots_.erase(it);
}

// ---- what holds what ----------------------------------------------------------------

void World::NoteHolder(Component* c) {
    // Stamps the class with the next sequence number whenever one of its components comes or goes.
    // HoldersChangedSince compares these stamps with one the caller kept.
    detail::ClassData& data = c->Class();
    if (holderClasses_.size() <= data.id) holderClasses_.resize(data.id + 1);
    holderClasses_[data.id] = {&data, ++holderSeq_};
}

void World::NoteHoldersIn(GameObject* root) {
    ForEachInTree(root, [this](GameObject& g) {
        for (auto& c : g.components_) NoteHolder(c.get());
    });
}

bool World::HoldersChangedSince(uint64_t stamp, std::initializer_list<size_t> lookups) const {
    for (const HolderClass& k : holderClasses_) {
        // With a stamp of 7, a class last noted at 7 is skipped and one noted at 9 is examined.
        // Only a cast already known to fail rules a class out, so the answer can be a needless
        // true but does not miss a change.
        if (k.changedAt <= stamp) continue;
        // A class not yet looked up as a type may be one.
        for (size_t i : lookups)
            if (i >= k.data->casts.size() || k.data->casts[i] != detail::kCastNone) return true;
    }
    return false;
}

// ---- activation --------------------------------------------------------------------

void World::RefreshSubtree(GameObject* o) {
    const GameObject* p = o->parent();
    // An object is active only if its parent is, its own flag is set, and it is neither being
    // destroyed nor still being built.
    const bool should = (!p || p->activeInHierarchy_) && o->activeSelf_ && !o->destroying_ && !o->building_;
    if (should == o->activeInHierarchy_) return;  // nothing changes below either
    o->activeInHierarchy_ = should;
    Ref<GameObject> self = o;
    if (should)
        WakeComponents(o);
    else
        SleepComponents(o);
    // The hooks just run may have deleted this object, so it must not be touched before this
    // check.
    if (!self) return;
    // Hooks may reshape the tree: walk a snapshot, skipping what has gone.
    std::vector<Ref<GameObject>> kids;
    kids.reserve(o->childCount());
    for (size_t i = 0; i < o->childCount(); ++i) kids.emplace_back(o->GetChild(i));
    // A child that a hook moved to another parent is left out, as it no longer depends on this
    // object.
    for (auto& k : kids)
        if (GameObject* c = k.Get(); c && c->parent() == o) RefreshSubtree(c);
}

void World::WakeComponents(GameObject* o) {
    o->awoken_ = true;
    // Index loop: Awake may add components, which then wake through Attach.
    for (size_t i = 0; i < o->components_.size(); ++i) {
        // An earlier hook may have switched the object off. The rest then stay as they are until
        // the next activation, which resumes with those that have not had Awake.
        if (!o->activeInHierarchy_) return;
        Component* c = o->components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
            if (!o->activeInHierarchy_) return;
        }
        // Runs per component, so the first one's OnEnable comes before the second one's Awake.
        if (c->enabled_ && !c->live_ && !c->destroyed_) GoLive(c);
    }
}

void World::SleepComponents(GameObject* o) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        // Stopped for disabled components as well, because GoDead does not touch routines.
        routines_.StopAllOf(c);
        if (c->live_) GoDead(c);
    }
}

void World::GoLive(Component* c) {
    // Set before the hook, so that a component disabling itself in OnEnable is seen as live and
    // can go through GoDead.
    c->live_ = true;
    c->OnEnable();
    if (!c->live_) return;  // disabled itself
    if (!c->started_) {
        // The flag prevents a second queue entry when a component is disabled and enabled again
        // before its Start.
        if (!c->startPending_) {
            c->startPending_ = true;
            pendingStarts_.emplace_back(c);
        }
    } else {
        AddToUpdate(c);
    }
}

void World::GoDead(Component* c) {
    c->live_ = false;
    // Taken off the lists before OnDisable, so no update hook reaches the component after that
    // call.
    RemoveFromUpdate(c);
    c->OnDisable();
}

// The position in this array is the list number used in hooks_ and hookIndex_ and passed to
// RunUpdateHook: 0 Update, 1 FixedUpdate, 2 LateUpdate.
static constexpr uint8_t kHookBits[3] = {detail::kHookUpdate, detail::kHookFixedUpdate, detail::kHookLateUpdate};

void World::AddToUpdate(Component* c) {
    const uint8_t hooks = c->Class().hooks;
    for (int k = 0; k < 3; ++k) {
        if (!(hooks & kHookBits[k]) || c->hookIndex_[k] >= 0) continue;
        c->hookIndex_[k] = static_cast<int32_t>(hooks_[k].items.size());
        hooks_[k].items.push_back(c);
    }
}

void World::RemoveFromUpdate(Component* c) {
    bool removed = false;
    for (int k = 0; k < 3; ++k) {
        if (c->hookIndex_[k] < 0) continue;
        // Only a hole is left, since closing the gap would move components under a pass that is
        // walking the list by index.
        hooks_[k].items[static_cast<size_t>(c->hookIndex_[k])] = nullptr;
        c->hookIndex_[k] = -1;
        ++hooks_[k].holes;
        removed = true;
    }
    if (removed && iterating_ == 0) CompactUpdate();
}

void World::CompactUpdate() {
    for (int k = 0; k < 3; ++k) {
        HookList& list = hooks_[k];
        if (list.holes == 0) continue;
        // Slides the entries down in order and corrects each stored index. From A, hole, C the
        // result is A, C, with C's index going from 2 to 1.
        size_t w = 0;
        for (size_t r = 0; r < list.items.size(); ++r) {
            if (!list.items[r]) continue;
            list.items[w] = list.items[r];
            list.items[w]->hookIndex_[k] = static_cast<int32_t>(w);
            ++w;
        }
        list.items.resize(w);
        list.holes = 0;
    }
}

void World::RunUpdateHook(int k, void (Component::*hook)()) {
    // Components added meanwhile wait for the next pass; removed ones leave holes until then.
    ++iterating_;
    std::vector<Component*>& items = hooks_[k].items;
    const size_t n = items.size();
    // A few components ahead are asked for while one runs, so their misses overlap.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) Prefetch(items[i + kAhead], 64);
        if (Component* c = items[i]) (c->*hook)();
    }
    --iterating_;
    if (iterating_ == 0) CompactUpdate();
}

void World::RunPendingStarts() {
    // Start may enable or create further components; the loop runs their Start in this same call.
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (auto& r : batch) {
            Component* c = r.Get();
            if (!c || !c->startPending_) continue;
            c->startPending_ = false;
            // A component disabled while it waited loses its place here; its next GoLive queues it
            // again.
            if (!c->live_ || c->started_) continue;
            c->started_ = true;
            c->Start();
            if (r && c->live_) AddToUpdate(c);
        }
    }
}

// ---- destruction -------------------------------------------------------------------

void World::Destroy(GameObject* o) {
    if (!o || o->destroying_) return;
    // Mark the whole tree so nothing below wakes again, then deactivate it.
    ForEachInTree(o, [this](GameObject& g) {
        g.destroying_ = true;
        for (auto& c : g.components_) NoteHolder(c.get());
    });
    destroyQueue_.emplace_back(o);
    // Children first would leave them active under an inactive parent; refresh from the top.
    if (o->activeInHierarchy_) {
        RefreshSubtree(o);
    } else {
        // Already inactive: still stop routines of the tree (they cannot run anyway).
        ForEachInTree(o, [this](GameObject& g) {
            for (auto& c : g.components_) routines_.StopAllOf(c.get());
        });
    }
}

void World::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    NoteHolder(c);
    // The component goes quiet at once, while its memory stays until RunDestroyQueue; code still
    // running inside it can finish.
    if (c->live_) GoDead(c);
    routines_.StopAllOf(c);
    c->destroyed_ = true;
    componentDestroyQueue_.emplace_back(c);
}

void World::DestroyNow(GameObject* o) {
    // Children go first so that parents outlive everything that may point up.
    while (o->childCount() > 0) DestroyNow(o->GetChild(o->childCount() - 1));
    o->destroying_ = true;
    // Puts an active object to sleep through the normal path. The loop after it covers components
    // of an object that was inactive already.
    if (o->activeInHierarchy_) RefreshSubtree(o);
    for (auto& c : o->components_) {
        routines_.StopAllOf(c.get());
        if (c->live_) GoDead(c.get());
    }
    for (auto& c : o->components_)
        if (c->awoken_) {
            // OnDestroy answers an earlier Awake, so a component that was never awake does not get
            // the call, and clearing the flag keeps it from coming twice.
            c->awoken_ = false;
            c->OnDestroy();
        }
    // OnDestroy may have added children or components; they go too.
    while (o->childCount() > 0) DestroyNow(o->GetChild(o->childCount() - 1));
    for (auto& c : o->components_) {
        RemoveFromUpdate(c.get());
        NoteHolder(c.get());
    }
    if (!o->parent()) RemoveRoot(o);
    // Detaching is also what shrinks the parent's child count, on which the loops above depend to
    // end.
    o->transform_.Reparent(nullptr, false);
    auto it = std::find_if(objects_.begin(), objects_.end(), [o](const auto& p) { return p.get() == o; });
    if (it != objects_.end()) {
        // The last object takes the freed place, so objects_ keeps no order. The doomed one is
        // held aside and deleted only when the list is whole again, in case its destructor reaches
        // the world.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        *it = std::move(objects_.back());
        objects_.pop_back();
        doomed.reset();
    }
}

void World::RunDestroyQueue() {
    // OnDestroy may queue more, so this repeats until both queues stay empty. Each batch is
    // swapped out first, which lets the hooks append without disturbing the walk.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(componentDestroyQueue_);
        for (auto& r : comps) {
            Component* c = r.Get();
            // The component may have died already together with its object.
            if (!c) continue;
            GameObject* o = c->gameObject_;
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
            RemoveFromUpdate(c);
            auto& list = o->components_;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        std::vector<Ref<GameObject>> objs;
        objs.swap(destroyQueue_);
        for (auto& r : objs)
            if (GameObject* o = r.Get()) DestroyNow(o);
    }
}

// Delayed calls are not cleared here: those without an owner live on into the next scene, and the
// others are dropped by UpdateDelayed once their owner is gone. It empties the hook lists, so it
// must not run inside an update pass.
void World::DestroyAllNow() {
    while (!roots_.empty()) DestroyNow(roots_.back());
    objects_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    pendingStarts_.clear();
    for (HookList& list : hooks_) {
        list.items.clear();
        list.holes = 0;
    }
}

// ---- the frame ---------------------------------------------------------------------

void World::FixedStep() {
    inFixedStep_ = true;
    RunSystems([this](WorldSystem& s) { s.BeginStep(*this, true); });
    ++fixedStepCount_;
    // Multiplied from the step count, not summed, so rounding errors do not build up over a long
    // run.
    fixedTime_ = static_cast<double>(fixedStepCount_) * options_.fixedDeltaTime;
    RunUpdateHook(1, &Component::FixedUpdate);
    // Routines resume after FixedUpdate and before the systems take their step, so what they
    // change counts in the same step.
    routines_.UpdateFixed(fixedTime_, fixedTime_);
    const auto step = static_cast<float>(options_.fixedDeltaTime);
    RunSystems([this, step](WorldSystem& s) { s.FixedStep(*this, step); });
    inFixedStep_ = false;
}

void World::Frame(double dt) {
    // The negated comparison also catches NaN. Such a frame still runs in full, with no time
    // passing.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    ++frameCount_;
    deltaTime_ = dt;
    // A run of equal frames is counted, not summed, so 120 frames of 1/60 s are exactly 2 s.
    if (dt == runDt_) {
        ++runFrames_;
    } else {
        runStart_ = time_;
        runDt_ = dt;
        runFrames_ = 1;
    }
    time_ = runStart_ + static_cast<double>(runFrames_) * dt;
    unscaledTime_ = time_;

    RunSystems([this](WorldSystem& s) { s.BeginStep(*this, false); });
    RunSystems([this](WorldSystem& s) { s.SampleInput(*this); });
    // Runs before the physics steps, so a component has had Start before its first FixedUpdate.
    RunPendingStarts();

    accumulator_ += dt;
    int steps = 0;
    while (accumulator_ + 1e-9 >= options_.fixedDeltaTime) {
        accumulator_ -= options_.fixedDeltaTime;
        // Steps beyond the limit are dropped but their time is still taken off. With 0.02 s steps,
        // a 0.1 s frame and a limit of 3, three steps run and two are lost.
        if (steps++ < options_.maxStepsPerFrame) FixedStep();
    }
    // The small allowance in the loop test can leave a tiny negative rest.
    if (accumulator_ < 0) accumulator_ = 0;
    // Physics time never runs ahead of frame time, nor far behind it.
    RunPendingStarts();
    const auto frameDt = static_cast<float>(dt);
    RunSystems([this, frameDt](WorldSystem& s) { s.PreUpdate(*this, frameDt); });

    RunUpdateHook(0, &Component::Update);

    routines_.UpdateFrame(time_, unscaledTime_);
    routines_.UpdateDelayed(time_, unscaledTime_);
    RunSystems([this, frameDt](WorldSystem& s) { s.AfterUpdate(*this, frameDt); });

    RunUpdateHook(2, &Component::LateUpdate);

    RunDestroyQueue();
    // The frame's writes are committed before a load replaces the scene that made them.
    RunSystems([this](WorldSystem& s) { s.EndOfFrame(*this); });
    if (requestedScene_ >= 0) {
        const int s = requestedScene_;
        // Cleared before loading, so a scene requested by a hook of the new scene is kept for the
        // end of the next frame.
        requestedScene_ = -1;
        DoLoadScene(s);
    }
}

void World::Advance(double seconds) {
    // Rounds to the nearest whole frame: at 1/60 s per frame, 0.51 s would be 30.6 frames and runs
    // 31.
    const auto frames = static_cast<long>(std::llround(seconds / kHeadlessFrame));
    for (long i = 0; i < frames; ++i) Frame(kHeadlessFrame);
}

DelayedCallHandle World::DelayedCall(double seconds, std::function<void()> fn, Object* owner, bool repeat,
                                     Clock clock) {
    return routines_.Delay(seconds, std::move(fn), owner, repeat, clock, time_, unscaledTime_);
}

// ---- scenes ------------------------------------------------------------------------

void World::SetScenes(std::vector<std::unique_ptr<SceneSource>> scenes) { scenes_ = std::move(scenes); }

const std::string& World::activeSceneName() const {
    static const std::string none;
    return activeScene_ >= 0 ? scenes_[static_cast<size_t>(activeScene_)]->SceneName() : none;
}

bool World::LoadScene(int index) {
    if (index < 0 || static_cast<size_t>(index) >= scenes_.size()) {
        Log::Get().Warning("Scene " + std::to_string(index) + " does not exist (the build list has " +
                           std::to_string(scenes_.size()) + "); staying in the current scene");
        return false;
    }
    // Only noted, since hooks of the present scene may be running; Frame loads it at its end. True
    // therefore means accepted, not loaded, and a later request in the same frame replaces this
    // one.
    requestedScene_ = index;
    return true;
}

bool World::LoadScene(const std::string& name) {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i]->SceneName() == name) return LoadScene(static_cast<int>(i));
    Log::Get().Warning("Scene \"" + name + "\" does not exist; staying in the current scene");
    return false;
}

void World::DoLoadScene(int index) {
    std::string error;
    if (!LoadSceneNow(index, &error)) Log::Get().Error(error);
}

bool World::LoadSceneNow(int index, std::string* error) {
    if (index < 0 || static_cast<size_t>(index) >= scenes_.size()) {
        if (error) *error = "scene " + std::to_string(index) + " does not exist";
        return false;
    }
    // A load called outside the frame's end (start-up, tests) keeps the leaving scene's writes too.
    if (!roots_.empty()) RunSystems([this](WorldSystem& s) { s.EndOfFrame(*this); });
    DestroyAllNow();
    // Set before Build, so code that runs during it already sees the new scene's name.
    activeScene_ = index;
    std::string err;
    if (!scenes_[static_cast<size_t>(index)]->Build(*this, &err)) {
        // Removes whatever the failed Build had made, leaving the world without objects.
        DestroyAllNow();
        if (error) *error = err;
        return false;
    }
    RunSystems([this](WorldSystem& s) { s.BeforeWake(*this); });
    // A copy of the roots, since Awake may add or destroy some. Roots added through CreateObject
    // activate themselves and need no Wake here.
    std::vector<Ref<GameObject>> rs(roots_.begin(), roots_.end());
    for (auto& r : rs)
        if (GameObject* o = r.Get()) Wake(o);
    // Awake and OnEnable have run by now, but Start waits for the next frame.
    OnSceneLoaded.Invoke();
    return true;
}

}  // namespace engine
