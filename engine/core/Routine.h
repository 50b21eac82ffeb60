// Timed routines: C++20 coroutines that a component starts and the frame resumes.
//
//   Routine Blink() {
//       for (;;) { co_await WaitSeconds{0.5f}; Toggle(); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. It can wait one frame, game-time seconds
// or the next physics step. It stops when stopped by handle or when its component's
// object is deactivated or destroyed; the coroutine frame is freed then.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

/// What a suspended routine waits for.
enum class RoutineWait : uint8_t { None, Frame, Seconds, RealSeconds, FixedStep };

/// Resume at the next frame, after Update.
struct WaitFrame {};
/// Resume once this many seconds of game time have passed.
struct WaitSeconds {
    float seconds;
};
/// Resume once this many seconds of unscaled time have passed.
struct WaitSecondsRealtime {
    float seconds;
};
/// Resume at the next physics step.
struct WaitFixedStep {};

/// The return type of a routine coroutine. Move-only; owns the frame until started.
class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double waitSeconds = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        auto await_transform(WaitFrame) { return Awaiter{this, RoutineWait::Frame, 0}; }
        auto await_transform(WaitSeconds w) { return Awaiter{this, RoutineWait::Seconds, w.seconds}; }
        auto await_transform(WaitSecondsRealtime w) { return Awaiter{this, RoutineWait::RealSeconds, w.seconds}; }
        auto await_transform(WaitFixedStep) { return Awaiter{this, RoutineWait::FixedStep, 0}; }
    };

    struct Awaiter {
        promise_type* promise;
        RoutineWait wait;
        double seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) noexcept {
            promise->wait = wait;
            promise->waitSeconds = seconds;
        }
        void await_resume() const noexcept {}
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Hands the frame over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_{};
};

/// Identifies a started routine; stale handles are ignored.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
