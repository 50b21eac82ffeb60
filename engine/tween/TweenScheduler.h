// The tween scheduler: timed motions of transforms and values, advanced by the frame or
// by the physics step, controlled through small handles.
//
// Tweens live in pooled storage owned by the scheduler; a Tween handle is a scheduler
// pointer plus a generational id, so a handle whose tween has ended reads as inactive and
// every call on it does nothing. Start values are read when a tween actually starts (after
// its delay), so a tween started on a property another tween is moving takes over from the
// value it finds. A tween whose target (or owner) Object has been destroyed is dropped
// silently at its next update, before it touches anything.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Math.h"
#include "engine/base/Object.h"
#include "engine/base/Random.h"
#include "engine/base/Transform.h"
#include "engine/tween/Ease.h"

namespace engine {

/// Which update advances a tween: the normal frame or the fixed physics step.
enum class TweenUpdate : uint8_t { Frame, Physics };

/// How loops repeat: from the start each time, or forth and back.
enum class LoopType : uint8_t { Restart, Yoyo };

/// How a rotation tween turns: the shortest way to the end rotation, or by interpolating the
/// Euler angles (degrees) from the current ones to the given ones, which may turn more than a
/// full circle (a yaw from 30 to 750 turns twice round).
enum class RotateMode : uint8_t { Shortest, BeyondFull360 };

/// One coordinate axis, for single-axis moves.
enum class Axis : uint8_t { X, Y, Z };

/// The curve a path tween follows through its points.
enum class PathType : uint8_t { CatmullRom, Linear };

class TweenScheduler;

/// Handle to one tween (or sequence). Cheap to copy; inert once its tween has ended.
/// Must not outlive its scheduler.
class Tween {
public:
    Tween() = default;

    /// True until the tween completes or is killed (a tween inside a sequence stays active
    /// as long as its sequence does).
    bool IsActive() const;
    /// Active, not paused (a tween in its delay counts as playing).
    bool IsPlaying() const;
    /// Length of one loop, seconds, without the delay; 0 for an ended tween.
    float Duration() const;

    // Options. Each returns the handle so they chain; on an ended tween they do nothing.
    /// Wait this many seconds before starting (and before reading the start values).
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    /// count = number of plays (1 = no repeat), -1 = forever.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetUpdate(TweenUpdate which);
    /// Called after each update that moved the tween, including the last.
    Tween& OnUpdate(std::function<void()> fn);
    /// Called once when the tween reaches its end (not when killed).
    Tween& OnComplete(std::function<void()> fn);
    /// Path tweens: turn the target toward the point `lookAhead` (fraction of the path) ahead,
    /// taking `forwardAxis` (local) as its forward direction and world up as up. 0 = no turning.
    Tween& SetLookAt(float lookAhead, const glm::vec3& forwardAxis = kForward);

    // Control. Tweens inside a sequence are driven by it: pausing, playing and completing
    // them does nothing; killing one stops just that part.
    void Pause();
    void Play();
    /// Stops at once where it is; no callbacks.
    void Kill();
    /// Jumps to the end values (of the last loop; of the current loop for endless loops)
    /// and ends. With callbacks, OnUpdate and OnComplete run (for a sequence, also those of
    /// its parts and its callbacks not reached yet).
    void Complete(bool withCallbacks = true);

    bool operator==(const Tween& o) const {
        return scheduler_ == o.scheduler_ && index_ == o.index_ && generation_ == o.generation_;
    }

protected:
    Tween(TweenScheduler* s, uint32_t index, uint32_t generation)
        : scheduler_(s), index_(index), generation_(generation) {}

    TweenScheduler* scheduler_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;

    friend class TweenScheduler;
};

/// Handle to a sequence: parts placed on one timeline, with one easing applied to the
/// sequence's own time (default Linear, so the parts keep their own easings). Parts must be
/// added before the sequence first updates; a part is a plain tween that has not started and
/// is not in another sequence (sequences do not nest).
class Sequence : public Tween {
public:
    Sequence() = default;

    /// Adds t after everything so far.
    Sequence& Append(Tween t);
    /// Adds t at the start time of the part added last (Append, Join or Insert).
    Sequence& Join(Tween t);
    /// Adds t at `seconds` from the sequence's start.
    Sequence& Insert(float seconds, Tween t);
    /// Lengthens the sequence by `seconds` of nothing.
    Sequence& AppendInterval(float seconds);
    /// Calls fn when the sequence reaches its current end.
    Sequence& AppendCallback(std::function<void()> fn);
    /// Calls fn when the sequence reaches `seconds`.
    Sequence& InsertCallback(float seconds, std::function<void()> fn);

    // The options of Tween, returning the sequence so building can go on.
    Sequence& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& SetEase(Ease ease) {
        Tween::SetEase(ease);
        return *this;
    }
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart) {
        Tween::SetLoops(count, type);
        return *this;
    }
    Sequence& SetUpdate(TweenUpdate which) {
        Tween::SetUpdate(which);
        return *this;
    }
    Sequence& OnUpdate(std::function<void()> fn) {
        Tween::OnUpdate(std::move(fn));
        return *this;
    }
    Sequence& OnComplete(std::function<void()> fn) {
        Tween::OnComplete(std::move(fn));
        return *this;
    }

private:
    Sequence(TweenScheduler* s, uint32_t index, uint32_t generation) : Tween(s, index, generation) {}
    friend class TweenScheduler;
};

/// Owns and advances all tweens of a world. Main thread only.
class TweenScheduler {
public:
    /// Shakes draw from `random` (the game's seeded generator) so runs repeat exactly; with
    /// none, the scheduler uses its own generator seeded with 1.
    explicit TweenScheduler(Random* random = nullptr);
    ~TweenScheduler();
    TweenScheduler(const TweenScheduler&) = delete;
    TweenScheduler& operator=(const TweenScheduler&) = delete;

    void SetRandom(Random* random);

    /// Advances every playing tween of that kind by dt seconds, in the order they were
    /// created. Tweens created during this call first move at the next one. Callbacks may
    /// create, kill and complete tweens. Not re-entrant: a call from inside a tween callback
    /// is refused with a warning.
    void Update(float dt, TweenUpdate which);
    /// Marks the start of a frame (Frame) or of a physics step (Physics). A tween created
    /// after the mark and before that kind's Update was created at this frame's time, so
    /// that Update leaves it where it starts: it first moves at the next frame or step and
    /// reaches its end exactly `duration` after it was made. Without marks (a scheduler used
    /// on its own) every tween moves at the first Update after it was made.
    void BeginStep(TweenUpdate which) { ++epoch_[static_cast<int>(which)]; }

    // Transform tweens; the target is the transform. Positions in metres, angles in degrees.
    Tween Move(Transform& t, const glm::vec3& end, float duration);
    Tween LocalMove(Transform& t, const glm::vec3& end, float duration);
    /// Moves one world axis only; the other two are left to whatever else moves them.
    Tween MoveAxis(Transform& t, Axis axis, float end, float duration);
    Tween LocalMoveAxis(Transform& t, Axis axis, float end, float duration);
    Tween MoveY(Transform& t, float end, float duration) { return MoveAxis(t, Axis::Y, end, duration); }
    Tween LocalMoveX(Transform& t, float end, float duration) { return LocalMoveAxis(t, Axis::X, end, duration); }
    /// World rotation to Euler angles (degrees).
    Tween Rotate(Transform& t, const glm::vec3& endDegrees, float duration, RotateMode mode = RotateMode::Shortest);
    Tween Rotate(Transform& t, const glm::quat& end, float duration);
    Tween LocalRotate(Transform& t, const glm::vec3& endDegrees, float duration,
                      RotateMode mode = RotateMode::Shortest);
    Tween LocalRotate(Transform& t, const glm::quat& end, float duration);
    Tween Scale(Transform& t, const glm::vec3& end, float duration);
    /// World position to `end` with `jumps` arcs of height `power` (metres) on y; the
    /// horizontal motion, the arcs and the change of base height all follow the easing.
    Tween Jump(Transform& t, const glm::vec3& end, float power, int jumps, float duration);
    /// World position from where the target is at the start through `points`, at constant
    /// speed along the curve. `resolution` = samples per segment for measuring its length.
    Tween Path(Transform& t, std::span<const glm::vec3> points, float duration, PathType type = PathType::CatmullRom,
               int resolution = 10);
    /// Shakes the local rotation around where it starts and comes back to it: `vibrato`
    /// oscillations in all, each up to `strengthDegrees` per axis, each new direction turned
    /// by up to `randomness` degrees (0..180) from the opposite of the last; with fadeOut the
    /// swings shrink toward the end.
    Tween ShakeRotation(Transform& t, float duration, const glm::vec3& strengthDegrees, int vibrato = 10,
                        float randomness = 90.0f, bool fadeOut = true);

    // Value tweens through a getter and a setter. The owner (may be null) is their target:
    // once it is destroyed the tween stops without calling the setter again.
    Tween Float(Object* owner, std::function<float()> get, std::function<void(float)> set, float end, float duration);
    /// Interpolates as a real number and hands the setter the nearest integer.
    Tween Int(Object* owner, std::function<int()> get, std::function<void(int)> set, int end, float duration);
    Tween Color(Object* owner, std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
                const glm::vec4& end, float duration);

    /// An empty sequence. Its target is `target`, or else the target of its first part
    /// that has one.
    Sequence CreateSequence(Object* target = nullptr);

    /// Kills (or, with complete, completes with callbacks) every tween whose target is
    /// `target`. Tweens inside sequences belong to their sequence and are not counted.
    /// Returns how many it ended.
    int KillAll(const Object& target, bool complete = false);
    /// Completes every tween whose target is `target`. Returns how many.
    int CompleteAll(const Object& target, bool withCallbacks = true);
    /// Kills every tween (scene unload). No callbacks.
    void KillAll();
    /// True when some active tween has `target` as its target.
    bool IsTweening(const Object& target) const;
    /// Active tweens, parts of sequences included.
    size_t ActiveCount() const { return alive_; }

private:
    enum class Kind : uint8_t {
        Position,
        PositionAxis,
        Rotation,
        RotationEuler,
        Scale,
        Jump,
        Path,
        Shake,
        Float,
        Int,
        Color,
        Sequence
    };
    enum class State : uint8_t { Free, Alive, Dead };

    // Hot per-tween state, walked every update. What a plain tween reads each update comes
    // first, so it sits in the first two cache lines.
    struct Slot {
        uint32_t generation = 1;
        State state = State::Free;
        Kind kind = Kind::Position;
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        TweenUpdate update = TweenUpdate::Frame;
        Axis axis = Axis::X;
        bool local = false;
        bool playing = true;
        bool started = false;
        bool hasTarget = false;
        bool hasOnUpdate = false;
        bool listed[2] = {false, false};
        int32_t loops = 1;  // -1 = forever
        float delay = 0;
        float duration = 0;
        double elapsed = 0;      // seconds since the tween began, delay included
        double invDuration = 0;  // 1 / duration, or 0
        ObjectId targetId{};
        Object* target = nullptr;
        glm::vec4 from{0}, to{0};  // vectors, colours, floats (x), Euler angles
        glm::quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
        int32_t parent = -1;        // owning sequence, or -1
        int32_t count = 0;          // jumps, vibrato, or path resolution
        uint32_t born[2] = {0, 0};  // the marks current when it was made
        float power = 0;            // jump height; path look-ahead; shake randomness
        PathType pathType = PathType::CatmullRom;
        bool fadeOut = false;
        bool seqDone = false;           // part of a sequence: OnComplete already run this loop
        float seqLast = -1;             // part of a sequence: local time last applied
        float seqPos = 0;               // sequence: its eased time last applied
        float lastInsert = 0;           // sequence: start of the part added last
        int64_t seqLoop = 0;            // sequence: loop being played
        glm::vec3 extra{0};             // shake strength; path forward axis
        glm::quat axisFix{1, 0, 0, 0};  // path: turns the chosen forward axis onto +z
    };
    // One part of a sequence, in start-time order.
    struct SeqItem {
        float start = 0;
        int32_t slot = -1;      // part, or -1 for a callback
        int32_t callback = -1;  // index into Cold::callbacks
        bool fired = false;
    };
    // Per-tween state the update reaches only when the kind needs it.
    struct Cold {
        std::function<void()> onUpdate, onComplete;
        std::function<float()> getF;
        std::function<void(float)> setF;
        std::function<int()> getI;
        std::function<void(int)> setI;
        std::function<glm::vec4()> getC;
        std::function<void(const glm::vec4&)> setC;
        std::vector<glm::vec3> points;   // path: start, then the given points
        std::vector<float> lengths;      // path: arc length at each sample
        std::vector<glm::vec3> offsets;  // shake: Euler offsets at each turn
        std::vector<SeqItem> items;
        std::vector<std::function<void()>> callbacks;
    };
    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    // Fixed blocks so slots never move while callbacks create tweens.
    struct Chunk {
        Slot hot[kChunkSize];
        Cold cold[kChunkSize];
    };

    Slot& S(uint32_t i) { return chunks_[i >> kChunkBits]->hot[i & (kChunkSize - 1)]; }
    const Slot& S(uint32_t i) const { return chunks_[i >> kChunkBits]->hot[i & (kChunkSize - 1)]; }
    Cold& C(uint32_t i) { return chunks_[i >> kChunkBits]->cold[i & (kChunkSize - 1)]; }

    // Handle plumbing.
    Slot* Live(uint32_t index, uint32_t generation);
    const Slot* Live(uint32_t index, uint32_t generation) const;
    Tween MakeHandle(uint32_t index) { return Tween(this, index, S(index).generation); }
    bool IsAlive(uint32_t index, uint32_t generation) const;
    void SetDelay(uint32_t index, uint32_t generation, float seconds);
    void SetEase(uint32_t index, uint32_t generation, Ease ease);
    void SetLoops(uint32_t index, uint32_t generation, int count, LoopType type);
    void SetUpdate(uint32_t index, uint32_t generation, TweenUpdate which);
    void SetOnUpdate(uint32_t index, uint32_t generation, std::function<void()> fn);
    void SetOnComplete(uint32_t index, uint32_t generation, std::function<void()> fn);
    void SetLookAt(uint32_t index, uint32_t generation, float lookAhead, const glm::vec3& forwardAxis);
    void Pause(uint32_t index, uint32_t generation, bool playing);
    void Kill(uint32_t index, uint32_t generation);
    void Complete(uint32_t index, uint32_t generation, bool withCallbacks);
    void AddPart(uint32_t seq, uint32_t generation, const Tween& part, float start, bool join, bool append);
    void AddCallback(uint32_t seq, uint32_t generation, float start, bool append, std::function<void()> fn);
    // The sequence if parts may still be added to it; warns `whenPlaying` once it has begun.
    Slot* OpenSequence(uint32_t seq, uint32_t generation, const char* whenPlaying);
    // A top-level tween of target that belongs in list l.
    static bool TopLevelOf(const Slot& s, int l, ObjectId target);
    int EndAllOf(const Object& target, bool complete, bool withCallbacks);
    friend class Tween;
    friend class Sequence;

    // Life of a tween.
    uint32_t Allocate(Kind kind, Object* target);
    uint32_t NewTransformTween(Kind kind, Transform& t, float duration, bool local);
    void MarkDead(uint32_t index);
    void Release(uint32_t index);
    void Compact();
    bool TargetAlive(const Slot& s) const;
    static Transform* TransformOf(const Slot& s);

    // Evaluation.
    void Start(uint32_t index);
    void Step(uint32_t index, float dt);
    void ApplyAt(uint32_t index, double localTime);
    void ApplyProgress(uint32_t index, float eased);
    void SeqAdvance(uint32_t index, double elapsed, bool fire);
    void SeqMoveTo(uint32_t index, float t, bool fire);
    void SeqRewind(uint32_t index);
    void CompleteNow(uint32_t index, bool withCallbacks);
    void Invoke(std::function<void()>& fn);
    static double Span(const Slot& s);
    glm::vec3 PathPoint(uint32_t index, float fraction);
    glm::vec3 CurvePoint(const Slot& s, const Cold& c, int segment, float u) const;

    std::vector<std::unique_ptr<Chunk>> chunks_;
    uint32_t capacity_ = 0;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> lists_[2];
    uint32_t epoch_[2] = {0, 0};  // marks so far, per kind of update
    size_t alive_ = 0;
    size_t stale_ = 0;  // list entries that compaction will drop
    int callbackDepth_ = 0;
    bool updating_ = false;
    Random own_{1};
    Random* random_ = &own_;
    ObjectTable* objects_ = &ObjectTable::Get();
};

}  // namespace engine
