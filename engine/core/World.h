// World: one running game. It owns the scene objects and data assets, keeps the clocks,
// and runs the frame, calling its systems (WorldSystem, in SystemOrder) at their stages:
//   1. BeginStep(frame); input sampled (SampleInput)
//   2. physics steps of fixedDeltaTime as the accumulated frame time allows, each:
//      BeginStep(step), FixedUpdate, routines waiting for the step, FixedStep (tweens of the
//      step, then trigger events)
//   3. PreUpdate (agents move), Update, routines waiting for a frame or a time, delayed calls,
//      AfterUpdate (frame tweens)
//   4. LateUpdate
//   5. deferred destruction; EndOfFrame (the frame's save commit); a requested scene load
//      (its BeforeWake restores the save, then builds navigation, before anything wakes)
//
// Index:
//   objects and components ... CreateObject, Instantiate, Destroy, FindObjectOfType
//   what holds what ........... HoldersStamp, HoldersChangedSince
//   clocks ................... time, unscaledTime, deltaTime, frameCount
//   systems .................. WorldSystem, SystemOrder, AddSystem, RemoveSystem
//   routines and calls ....... routines(), DelayedCall
//   scenes ................... SetScenes, LoadScene, OnSceneLoaded
//   services ................. random(), assets(), log(), services added by modules
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

/// Something that can build an object tree (a template from content, or code in tests).
class ObjectTemplate {
public:
    virtual ~ObjectTemplate() = default;
    virtual const std::string& TemplateName() const = 0;
    /// Builds the tree quietly (no hooks) under parent and returns its root, or null.
    virtual GameObject* Build(World& world, GameObject* parent) const = 0;
};

/// One scene of the build list.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual const std::string& SceneName() const = 0;
    /// Builds the scene's roots quietly; returns false (with a message) on failure.
    virtual bool Build(World& world, std::string* error) const = 0;
};

/// A service's part in the frame (see the order at the top). Every stage is empty unless
/// overridden; in each stage the world calls its systems in ascending order().
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    /// Start of a frame (physics = false) or of a physics step, before any game code of it.
    virtual void BeginStep(World&, bool /*physics*/) {}
    /// Samples this frame's pointer and keyboard.
    virtual void SampleInput(World&) {}
    /// After a physics step's FixedUpdate and routines; dt is the step.
    virtual void FixedStep(World&, float /*dt*/) {}
    /// Just before Update: things that move by themselves (agents).
    virtual void PreUpdate(World&, float /*dt*/) {}
    /// After Update, routines and delayed calls.
    virtual void AfterUpdate(World&, float /*dt*/) {}
    /// At the end of every frame, after destruction, before a requested scene load.
    virtual void EndOfFrame(World&) {}
    /// In a scene load: after the objects are built, before any of them wakes.
    virtual void BeforeWake(World&) {}
};

/// Where each system stands in every stage: lower goes first.
enum class SystemOrder : int {
    Persistence = 100,  // restores before navigation sees the scene; commits before a load
    Navigation = 200,
    Tweens = 300,  // step tweens move triggers before physics looks at them
    Input = 400,
    Physics = 500,
    Audio = 600,  // delayed sounds start after the frame's game code asked for them
};

/// Tuning of the world.
struct WorldOptions {
    double fixedDeltaTime = 0.02;  // seconds per physics step
    int maxStepsPerFrame = 8;      // physics steps one frame may run at most
    uint64_t seed = 1;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world most recently constructed of those still alive, or null (for code without
    /// a context); worlds may go in any order.
    static World* Current();

    // ---- objects -------------------------------------------------------------------
    /// A new active object under parent (null = root); it wakes at once.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    /// A new object that stays asleep (no hooks) until Wake is called on its root.
    GameObject* CreateObjectQuiet(std::string name, GameObject* parent = nullptr);
    /// Ends the quiet build of root's tree and wakes what is active.
    void Wake(GameObject* root);
    /// Builds a template at a world position and rotation under parent and wakes it.
    GameObject* Instantiate(const ObjectTemplate& t, const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent = nullptr);
    GameObject* Instantiate(const ObjectTemplate& t, GameObject* parent = nullptr);
    /// Deactivates at once; removed with its children at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    /// Root objects in order.
    const std::vector<GameObject*>& roots() const { return roots_; }
    /// Calls fn for every object in hierarchy order (pre-order over the roots).
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;
    /// First component of type T in hierarchy order (active objects unless includeInactive).
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots_)
            if (!r->IsDestroying())
                if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// The object at a path from the scene root ("Store/Shelves/Tomato"), or null.
    GameObject* FindByPath(const std::string& path) const;
    size_t ObjectCount() const { return objects_.size(); }

    // ---- what holds what --------------------------------------------------------------
    // A reader that keeps what a walk over the objects found by type (GetComponent) asks
    // these before walking again. A change is a component added or destroyed, its object
    // destroyed, or its object's tree moved to another parent; (de)activation is none.
    /// The stamp of the latest change.
    uint64_t HoldersStamp() const { return holderSeq_; }
    /// Whether a component of one of the types (classes or interfaces) changed after
    /// `stamp`. Never false when one did; true at times when only a class not yet looked up
    /// as any of them did.
    template <class... T>
    bool HoldersChangedSince(uint64_t stamp) const {
        return HoldersChangedSince(stamp, {detail::LookupIndex<T>()...});
    }

    // ---- clocks (seconds) -----------------------------------------------------------
    /// Game time at the start of this frame (the step's time inside a physics step).
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double unscaledTime() const { return inFixedStep_ ? fixedTime_ : unscaledTime_; }
    /// Length of this frame (of the step inside a physics step).
    float deltaTime() const { return static_cast<float>(inFixedStep_ ? options_.fixedDeltaTime : deltaTime_); }
    float fixedDeltaTime() const { return static_cast<float>(options_.fixedDeltaTime); }
    /// The run's seed (presentation may hash it; the game's random stream is random()).
    uint64_t seed() const { return options_.seed; }
    double fixedTime() const { return fixedTime_; }
    uint64_t frameCount() const { return frameCount_; }
    uint64_t fixedStepCount() const { return fixedStepCount_; }
    bool inFixedStep() const { return inFixedStep_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // ---- the frame ------------------------------------------------------------------
    /// Runs one frame of dt seconds.
    void Frame(double dt);
    /// Runs whole headless frames of 1/60 s until `seconds` have passed.
    void Advance(double seconds);
    static constexpr double kHeadlessFrame = 1.0 / 60.0;

    // ---- systems --------------------------------------------------------------------
    /// Adds a system at its place (after those of the same order); a system added during a
    /// stage takes part from the next stage on. The caller keeps it alive until removed.
    void AddSystem(WorldSystem* system, SystemOrder order);
    void RemoveSystem(WorldSystem* system);

    // ---- routines and delayed calls -------------------------------------------------
    RoutineScheduler& routines() { return routines_; }
    /// Calls fn after seconds (repeating every seconds if asked) while owner exists.
    DelayedCallHandle DelayedCall(double seconds, std::function<void()> fn, Object* owner, bool repeat = false,
                                  Clock clock = Clock::Unscaled);

    // ---- scenes ---------------------------------------------------------------------
    void SetScenes(std::vector<std::unique_ptr<SceneSource>> scenes);
    size_t sceneCount() const { return scenes_.size(); }
    int activeSceneIndex() const { return activeScene_; }
    const std::string& activeSceneName() const;
    /// Requests a load at the end of this frame. An index or name that does not exist is
    /// a warning and changes nothing; returns whether the request was taken.
    bool LoadScene(int index);
    bool LoadScene(const std::string& name);
    /// Loads at once (start-up, tests). Returns false with a message on failure.
    bool LoadSceneNow(int index, std::string* error = nullptr);
    /// Raised after every scene load, once its objects are awake, before their Start.
    Event<> OnSceneLoaded;

    // ---- services -------------------------------------------------------------------
    Random& random() { return random_; }
    AssetStore& assets() { return assets_; }
    const AssetStore& assets() const { return assets_; }
    /// This world's warnings and errors (Log::Get() while it is the current one).
    Log& log() { return log_; }
    const Log& log() const { return log_; }

    /// A service of type T owned by the world (created on first use).
    template <class T>
    T& Service() {
        if (T* t = FindService<T>()) return *t;
        auto holder = std::make_unique<Holder<T>>(*this);
        holder->slot = ServiceIndex<T>();
        T& value = holder->value;
        services_.push_back(std::move(holder));
        if (serviceSlots_.size() <= services_.back()->slot) serviceSlots_.resize(services_.back()->slot + 1);
        serviceSlots_[services_.back()->slot] = &value;
        return value;
    }
    template <class T>
    T* FindService() {
        const size_t i = ServiceIndex<T>();
        return i < serviceSlots_.size() ? static_cast<T*>(serviceSlots_[i]) : nullptr;
    }
    template <class T>
    const T* FindService() const {
        const size_t i = ServiceIndex<T>();
        return i < serviceSlots_.size() ? static_cast<const T*>(serviceSlots_[i]) : nullptr;
    }

    /// Destroys every object now (end of run, scene unload).
    void DestroyAllNow();
    /// Destroys one tree now (a template built only to be checked, a failed build).
    void DestroyNowQuiet(GameObject* root) {
        if (root) DestroyNow(root);
    }

private:
    friend class GameObject;
    friend class Component;

    struct HolderBase {
        virtual ~HolderBase() = default;
        size_t slot = 0;  // in serviceSlots_
    };
    // Each service type gets a small index; a world finds its service of a type there.
    static size_t NewServiceIndex();
    template <class T>
    static size_t ServiceIndex() {
        static const size_t index = NewServiceIndex();
        return index;
    }
    template <class T>
    struct Holder final : HolderBase {
        explicit Holder(World& w) : value(w) {}
        T value;
    };

    void Register(GameObject* o, GameObject* parent);
    bool HoldersChangedSince(uint64_t stamp, std::initializer_list<size_t> lookups) const;
    void NoteHolder(Component* c);
    void NoteHoldersIn(GameObject* root);
    void RefreshSubtree(GameObject* o);
    void WakeComponents(GameObject* o);
    void SleepComponents(GameObject* o);
    void GoLive(Component* c);
    void GoDead(Component* c);
    void AddToUpdate(Component* c);
    void RemoveFromUpdate(Component* c);
    void CompactUpdate();
    void RunUpdateHook(int list, void (Component::*hook)());
    void RunPendingStarts();
    void FixedStep();
    void RunDestroyQueue();
    void DestroyNow(GameObject* o);
    void RemoveRoot(GameObject* o);
    void DoLoadScene(int index);
    template <class Fn>
    void RunSystems(Fn fn);

    struct SystemSlot {
        WorldSystem* system;
        int order;
    };

    WorldOptions options_;
    Log log_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    // Components that override Update, FixedUpdate, LateUpdate, each in the order they came
    // to life; a component leaving leaves a hole until the list is next compacted.
    struct HookList {
        std::vector<Component*> items;
        size_t holes = 0;
    };
    HookList hooks_[3];
    int iterating_ = 0;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    uint64_t holderSeq_ = 0;
    struct HolderClass {
        const detail::ClassData* data = nullptr;
        uint64_t changedAt = 0;
    };
    std::vector<HolderClass> holderClasses_;  // by class id

    double time_ = 0, unscaledTime_ = 0, deltaTime_ = 0, fixedTime_ = 0, accumulator_ = 0;
    double runStart_ = 0, runDt_ = -1;
    uint64_t runFrames_ = 0;
    uint64_t frameCount_ = 0, fixedStepCount_ = 0;
    bool inFixedStep_ = false;
    int targetFrameRate_ = 60;

    RoutineScheduler routines_;
    Random random_;
    AssetStore assets_;
    std::vector<std::unique_ptr<HolderBase>> services_;  // in order of creation
    std::vector<void*> serviceSlots_;                    // by ServiceIndex: the T, or null

    std::vector<std::unique_ptr<SceneSource>> scenes_;
    std::vector<SystemSlot> systems_;
    std::vector<SystemSlot> addedMeanwhile_;  // added during a stage
    int runningSystems_ = 0;
    int activeScene_ = -1;
    int requestedScene_ = -1;
};

}  // namespace engine
