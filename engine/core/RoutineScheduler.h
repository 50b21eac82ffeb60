// Runs the routines of all components and the delayed calls of the world.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;

/// Which clock a delayed call counts.
enum class Clock : uint8_t { Unscaled, Game };

/// Identifies a delayed call; stale handles are ignored.
struct DelayedCallHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
};

/// Keeps routines (owned by components) and delayed calls (linked to owners).
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Routines. `now`/`realNow` are the clocks at the moment of the call (seconds).
    RoutineHandle Start(Component* owner, Routine routine, double now, double realNow);
    void Stop(RoutineHandle h);
    void StopAllOf(const Component* owner);
    bool IsRunning(RoutineHandle h) const;
    /// Resumes routines waiting for a frame or whose time has come.
    void UpdateFrame(double now, double realNow);
    /// Resumes routines waiting for the physics step.
    void UpdateFixed(double now, double realNow);
    size_t RoutineCount() const { return routineCount_; }

    // Delayed calls.
    /// Calls fn after `seconds` (and every `seconds` after that when repeating), as long as
    /// the owner exists (a null owner means "no owner": always runs). Disabling the owner
    /// does not stop it.
    DelayedCallHandle Delay(double seconds, std::function<void()> fn, Object* owner, bool repeat, Clock clock,
                            double now, double realNow);
    void Cancel(DelayedCallHandle h);
    /// Cancels every delayed call linked to owner.
    void CancelAllOf(const Object* owner);
    bool IsPending(DelayedCallHandle h) const;
    void UpdateDelayed(double now, double realNow);
    size_t DelayedCount() const { return delayedCount_; }

    void Clear();

private:
    struct RoutineSlot {
        Routine::Handle handle{};
        Ref<Component> owner;
        const Component* ownerRaw = nullptr;
        double wakeAt = 0;
        RoutineWait wait = RoutineWait::None;
        uint32_t generation = 1;
        bool used = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct DelayedSlot {
        std::function<void()> fn;
        Ref<Object> owner;
        bool hasOwner = false;
        double interval = 0;
        double dueAt = 0;
        Clock clock = Clock::Unscaled;
        bool repeat = false;
        uint32_t generation = 1;
        bool used = false;
    };

    void Resume(uint32_t index, double now, double realNow);
    void Free(uint32_t index);
    void FreeDelayed(uint32_t index);

    std::vector<RoutineSlot> routines_{RoutineSlot{}};
    std::vector<uint32_t> freeRoutines_;
    // Start order, for deterministic resumption; an entry whose generation no longer
    // matches its slot belongs to a routine that has ended.
    struct Entry {
        uint32_t index;
        uint32_t generation;
    };
    std::vector<Entry> order_;
    size_t routineCount_ = 0;

    std::vector<DelayedSlot> delayed_{DelayedSlot{}};
    std::vector<uint32_t> freeDelayed_;
    std::vector<Entry> delayedOrder_;
    size_t delayedCount_ = 0;
};

}  // namespace engine
