/*
 * Starts, resumes and ends coroutines and runs timed callbacks, both held in slot arrays that
 * reuse freed places. A handle is a slot index plus a generation, and freeing a slot changes its
 * generation, so old handles and old order entries stop matching. Start runs a routine to its
 * first wait; after that UpdateFrame or UpdateFixed resumes it while walking the order list, and
 * UpdateDelayed does the same for callbacks. The caller passes both clocks in, so nothing here
 * reads the time itself. Slot 0 is not handed out, because index 0 means no handle.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace engine {

// Clocks are compared with a little slack so that 0.1 s after 0.2 s is due at 0.3 s
// even when the sums round differently.
static constexpr double kSlack = 1e-7;

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].used && routines_[i].handle) routines_[i].handle.destroy();
    // One blank slot stays in place so that the next index handed out is 1.
    routines_.assign(1, RoutineSlot{});
    freeRoutines_.clear();
    order_.clear();
    routineCount_ = 0;
    delayed_.assign(1, DelayedSlot{});
    freeDelayed_.clear();
    delayedOrder_.clear();
    delayedCount_ = 0;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, double now, double realNow) {
    if (!routine) return {};
    uint32_t index;
    if (!freeRoutines_.empty()) {
        index = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        index = static_cast<uint32_t>(routines_.size());
        routines_.push_back(RoutineSlot{});
    }
    RoutineSlot& s = routines_[index];
    s.handle = routine.Release();
    s.owner = owner;
    s.ownerRaw = owner;
    s.used = true;
    s.stopRequested = false;
    s.wait = RoutineWait::None;
    // Queued before the first run, so routines started from inside this one come after it in the
    // resume order.
    order_.push_back({index, s.generation});
    ++routineCount_;
    // Copied before Resume: a routine that ends in its first run has its slot freed and the
    // generation bumped, and the caller must then get a handle that is already stale, not one that
    // fits the slot's next user.
    const RoutineHandle h{index, s.generation};
    Resume(index, now, realNow);  // runs to its first wait
    return h;
}

void RoutineScheduler::Resume(uint32_t index, double now, double realNow) {
    RoutineSlot* s = &routines_[index];
    s->running = true;
    s->handle.resume();
    s = &routines_[index];  // the routine may have started others and moved the vector
    s->running = false;
    // A stop asked for while the body ran takes effect here, now that the coroutine is suspended
    // and may be destroyed.
    if (s->stopRequested || s->handle.done()) {
        Free(index);
        return;
    }
    auto& p = s->handle.promise();
    // The co_await left its wait in the promise. Seconds count from the clocks given to this call,
    // so a 0.5 s wait begun at 2.0 wakes at 2.5.
    s->wait = p.wait;
    if (p.wait == RoutineWait::Seconds)
        s->wakeAt = now + p.waitSeconds;
    else if (p.wait == RoutineWait::RealSeconds)
        s->wakeAt = realNow + p.waitSeconds;
}

void RoutineScheduler::Free(uint32_t index) {
    RoutineSlot& s = routines_[index];
    if (!s.used) return;
    // Destroying a coroutine that is not suspended is undefined behaviour, so a routine that stops
    // itself is only flagged here and Resume frees it afterwards.
    if (s.running) {
        s.stopRequested = true;
        return;
    }  // freed when it suspends
    if (s.handle) s.handle.destroy();
    s.handle = {};
    s.owner = nullptr;
    s.ownerRaw = nullptr;
    s.used = false;
    // Zero is skipped on wrap-around because a default handle carries generation 0.
    if (++s.generation == 0) s.generation = 1;
    freeRoutines_.push_back(index);
    --routineCount_;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (h.index == 0 || h.index >= routines_.size()) return;
    RoutineSlot& s = routines_[h.index];
    if (!s.used || s.generation != h.generation) return;
    Free(h.index);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].used && routines_[i].ownerRaw == owner) Free(i);
}

// Turns false as soon as a stop is requested, even while the routine's body is still executing.
bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    if (h.index == 0 || h.index >= routines_.size()) return false;
    const RoutineSlot& s = routines_[h.index];
    return s.used && s.generation == h.generation && !s.stopRequested;
}

void RoutineScheduler::UpdateFrame(double now, double realNow) {
    // Only routines that existed before this pass; ones started now wait for the next.
    const size_t n = order_.size();
    for (size_t k = 0; k < n; ++k) {
        const Entry e = order_[k];
        RoutineSlot& s = routines_[e.index];
        if (!s.used || s.generation != e.generation || s.stopRequested) continue;
        if (!s.owner) {
            Free(e.index);
            continue;
        }
        bool due = false;
        switch (s.wait) {
            case RoutineWait::Frame:
            case RoutineWait::None:
                due = true;
                break;
            case RoutineWait::Seconds:
                due = now + kSlack >= s.wakeAt;
                break;
            case RoutineWait::RealSeconds:
                due = realNow + kSlack >= s.wakeAt;
                break;
            case RoutineWait::FixedStep:
                break;
        }
        if (due) Resume(e.index, now, realNow);
    }
    // Ended entries go only after the walk, since erasing them earlier would shift the indexes it
    // uses. UpdateFixed leaves its ended entries for this step too.
    std::erase_if(order_, [this](const Entry& e) {
        return !routines_[e.index].used || routines_[e.index].generation != e.generation;
    });
}

void RoutineScheduler::UpdateFixed(double now, double realNow) {
    const size_t n = order_.size();
    for (size_t k = 0; k < n; ++k) {
        const Entry e = order_[k];
        RoutineSlot& s = routines_[e.index];
        if (!s.used || s.generation != e.generation || s.stopRequested || s.wait != RoutineWait::FixedStep) continue;
        if (!s.owner) {
            Free(e.index);
            continue;
        }
        Resume(e.index, now, realNow);
    }
}

DelayedCallHandle RoutineScheduler::Delay(double seconds, std::function<void()> fn, Object* owner, bool repeat,
                                          Clock clock, double now, double realNow) {
    uint32_t index;
    if (!freeDelayed_.empty()) {
        index = freeDelayed_.back();
        freeDelayed_.pop_back();
    } else {
        index = static_cast<uint32_t>(delayed_.size());
        delayed_.push_back(DelayedSlot{});
    }
    DelayedSlot& s = delayed_[index];
    s.fn = std::move(fn);
    s.owner = owner;
    // Kept apart from the reference, so a call whose owner has died can be told from one that had
    // no owner.
    s.hasOwner = owner != nullptr;
    // A negative delay counts as zero and comes due at the next UpdateDelayed pass.
    s.interval = std::max(0.0, seconds);
    s.clock = clock;
    s.dueAt = (clock == Clock::Game ? now : realNow) + s.interval;
    s.repeat = repeat;
    s.used = true;
    delayedOrder_.push_back({index, s.generation});
    ++delayedCount_;
    return {index, s.generation};
}

void RoutineScheduler::FreeDelayed(uint32_t index) {
    DelayedSlot& s = delayed_[index];
    if (!s.used) return;
    s.used = false;
    s.fn = nullptr;
    s.owner = nullptr;
    if (++s.generation == 0) s.generation = 1;
    freeDelayed_.push_back(index);
    --delayedCount_;
}

void RoutineScheduler::Cancel(DelayedCallHandle h) {
    if (h.index == 0 || h.index >= delayed_.size()) return;
    if (delayed_[h.index].used && delayed_[h.index].generation == h.generation) FreeDelayed(h.index);
}

// The hasOwner test keeps a null argument from matching the calls that were made without an owner.
void RoutineScheduler::CancelAllOf(const Object* owner) {
    for (uint32_t i = 1; i < delayed_.size(); ++i)
        if (delayed_[i].used && delayed_[i].hasOwner && delayed_[i].owner.Get() == owner) FreeDelayed(i);
}

bool RoutineScheduler::IsPending(DelayedCallHandle h) const {
    return h.index != 0 && h.index < delayed_.size() && delayed_[h.index].used &&
           delayed_[h.index].generation == h.generation;
}

void RoutineScheduler::UpdateDelayed(double now, double realNow) {
    const size_t n = delayedOrder_.size();
    for (size_t k = 0; k < n; ++k) {
        const Entry e = delayedOrder_[k];
        DelayedSlot& s = delayed_[e.index];
        if (!s.used || s.generation != e.generation) continue;
        if (s.hasOwner && !s.owner) {
            FreeDelayed(e.index);
            continue;
        }
        const double t = s.clock == Clock::Game ? now : realNow;
        if (t + kSlack < s.dueAt) continue;
        if (s.repeat) {
            // Stepped from the old due time, not from now, so lateness does not add up: a 1 s call
            // run at 1.2 is next due at 2.0. One pass runs a call once at most, so a long frame is
            // caught up over later passes. This comes before the call because the slot reference
            // may dangle after it.
            s.dueAt += s.interval > 0 ? s.interval : 1e-9;
            // Moved out for the call, which may cancel itself or add calls (moving the
            // vector), and back if it is still the same call: a copy could allocate.
            auto fn = std::move(s.fn);
            fn();
            DelayedSlot& after = delayed_[e.index];
            if (after.used && after.generation == e.generation) after.fn = std::move(fn);
        } else {
            auto fn = std::move(s.fn);
            // Freed before the call, so inside it the handle is no longer pending and its slot can
            // already serve a new Delay.
            FreeDelayed(e.index);
            fn();
        }
    }
    std::erase_if(delayedOrder_, [this](const Entry& e) {
        return !delayed_[e.index].used || delayed_[e.index].generation != e.generation;
    });
}

}  // namespace engine
