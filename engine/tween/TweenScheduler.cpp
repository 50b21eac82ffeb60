/*
 * Runs timed animations of transforms, values and sequences out of a pool of reusable slots.
 * Creating a tween takes a slot and returns a handle of index and generation; Update then ages the
 * listed tweens through Step, which calls Start once the delay is over, ApplyAt to turn time into
 * eased progress, and ApplyProgress to write the value. A sequence's parts leave that path and are
 * driven by its playhead in SeqMoveTo. Game callbacks may end tweens midway, so code that
 * continues after one compares generations. Ended slots stay in place until Compact runs after the
 * update loop.
 */
#include "engine/tween/TweenScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"

namespace engine {

namespace {

// NaN, infinite and negative lengths become 0, so durations and delays can be added and compared
// without further checks.
float SaneSeconds(float s) { return std::isfinite(s) && s > 0.0f ? s : 0.0f; }

// Frame steps such as 1/60 do not add up exactly; a tween this close to its end has ended.
constexpr double kEndSlack = 1e-6;

void Warn(const char* what) { Log::Get().Warning(std::string("Tween: ") + what); }

// Angles a hair under 360 are float noise around 0; taken literally they would make a
// beyond-360 rotation spin a whole turn the wrong way.
glm::vec3 SnapNear360(glm::vec3 e) {
    // Only angles above 359.999 change: 359.9995 becomes about -0.0005, while 359 stays as it is.
    for (int i = 0; i < 3; ++i)
        if (e[i] > 360.0f - 1e-3f) e[i] -= 360.0f;
    return e;
}

// Sequence parts stay in start order; one added at the same start as others goes after them.
template <class Item>
void InsertByStart(std::vector<Item>& items, const Item& item) {
    // upper_bound finds the first item that starts strictly later. Adding a start of 1 to items at
    // 0, 1, 1 and 2 puts it just before the 2.
    auto pos =
        std::upper_bound(items.begin(), items.end(), item.start, [](float t, const Item& it) { return t < it.start; });
    items.insert(pos, item);
}

}  // namespace

// ---------------------------------------------------------------- handles

bool Tween::IsActive() const { return scheduler_ && scheduler_->IsAlive(index_, generation_); }

bool Tween::IsPlaying() const {
    if (!scheduler_) return false;
    const TweenScheduler::Slot* s = scheduler_->Live(index_, generation_);
    if (!s) return false;
    // A part cannot be paused by itself, so it reports the playing flag of its sequence.
    if (s->parent >= 0) return scheduler_->S(static_cast<uint32_t>(s->parent)).playing;
    return s->playing;
}

float Tween::Duration() const {
    if (!scheduler_) return 0.0f;
    const TweenScheduler::Slot* s = scheduler_->Live(index_, generation_);
    // The length of one loop, without delay or repeats. For a sequence it grows as parts are
    // added. An ended tween gives 0.
    return s ? s->duration : 0.0f;
}

// The option setters pass on the handle's index and generation; the scheduler ignores a pair that
// is no longer live. An empty or outdated handle can therefore be chained without effect.
Tween& Tween::SetDelay(float seconds) {
    if (scheduler_) scheduler_->SetDelay(index_, generation_, seconds);
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    if (scheduler_) scheduler_->SetEase(index_, generation_, ease);
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (scheduler_) scheduler_->SetLoops(index_, generation_, count, type);
    return *this;
}
Tween& Tween::SetUpdate(TweenUpdate which) {
    if (scheduler_) scheduler_->SetUpdate(index_, generation_, which);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (scheduler_) scheduler_->SetOnUpdate(index_, generation_, std::move(fn));
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (scheduler_) scheduler_->SetOnComplete(index_, generation_, std::move(fn));
    return *this;
}
Tween& Tween::SetLookAt(float lookAhead, const glm::vec3& forwardAxis) {
    if (scheduler_) scheduler_->SetLookAt(index_, generation_, lookAhead, forwardAxis);
    return *this;
}
void Tween::Pause() {
    // The last argument is the new playing state, so false pauses and true resumes.
    if (scheduler_) scheduler_->Pause(index_, generation_, false);
}
void Tween::Play() {
    if (scheduler_) scheduler_->Pause(index_, generation_, true);
}
void Tween::Kill() {
    if (scheduler_) scheduler_->Kill(index_, generation_);
}
void Tween::Complete(bool withCallbacks) {
    if (scheduler_) scheduler_->Complete(index_, generation_, withCallbacks);
}

Sequence& Sequence::Append(Tween t) {
    if (scheduler_) scheduler_->AddPart(index_, generation_, t, 0.0f, false, true);
    return *this;
}
Sequence& Sequence::Join(Tween t) {
    if (scheduler_) scheduler_->AddPart(index_, generation_, t, 0.0f, true, false);
    return *this;
}
Sequence& Sequence::Insert(float seconds, Tween t) {
    if (scheduler_) scheduler_->AddPart(index_, generation_, t, seconds, false, false);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (!scheduler_) return *this;
    if (TweenScheduler::Slot* s =
            scheduler_->OpenSequence(index_, generation_, "cannot lengthen a sequence that is already playing"))
        s->duration += SaneSeconds(seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (scheduler_) scheduler_->AddCallback(index_, generation_, 0.0f, true, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn) {
    if (scheduler_) scheduler_->AddCallback(index_, generation_, seconds, false, std::move(fn));
    return *this;
}

// ---------------------------------------------------------------- scheduler: setup

TweenScheduler::TweenScheduler(Random* random) { SetRandom(random); }

TweenScheduler::~TweenScheduler() = default;

// random_ is never left null, since a null argument selects the scheduler's own generator; Start
// relies on this when it builds a shake.
void TweenScheduler::SetRandom(Random* random) { random_ = random ? random : &own_; }

// The gate that handle calls pass through. The generation must match as well as the index, because
// a slot is reused: a handle to its former tween would otherwise control the new one.
TweenScheduler::Slot* TweenScheduler::Live(uint32_t index, uint32_t generation) {
    if (index >= capacity_) return nullptr;
    Slot& s = S(index);
    return s.state == State::Alive && s.generation == generation ? &s : nullptr;
}

const TweenScheduler::Slot* TweenScheduler::Live(uint32_t index, uint32_t generation) const {
    if (index >= capacity_) return nullptr;
    const Slot& s = S(index);
    return s.state == State::Alive && s.generation == generation ? &s : nullptr;
}

bool TweenScheduler::IsAlive(uint32_t index, uint32_t generation) const { return Live(index, generation) != nullptr; }

uint32_t TweenScheduler::Allocate(Kind kind, Object* target) {
    if (free_.empty()) {
        // Grow by a whole block; everything sized to the pool is reserved now so that the
        // update never has to allocate.
        chunks_.push_back(std::make_unique<Chunk>());
        // Blocks are held by pointer, so adding one leaves existing blocks where they are.
        const uint32_t first = capacity_;
        capacity_ += kChunkSize;
        free_.reserve(capacity_);
        lists_[0].reserve(capacity_);
        lists_[1].reserve(capacity_);
        // Pushed from high to low because slots are taken from the back: the lowest new index is
        // handed out first.
        for (uint32_t i = capacity_; i > first; --i) free_.push_back(i - 1);
    }
    const uint32_t index = free_.back();
    free_.pop_back();
    Slot& s = S(index);
    // The generation has to survive the reset. If it went back to its initial value, old handles
    // to this slot could match again.
    const uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.state = State::Alive;
    s.kind = kind;
    // Both clocks are stamped because SetUpdate may still move the tween to the other one. Update
    // skips a tween whose stamp equals the current epoch; an epoch of 0 turns that test off.
    s.born[0] = epoch_[0];
    s.born[1] = epoch_[1];
    // Without a target the tween is not tied to an object's life: TargetAlive accepts it, and the
    // calls that search by target do not find it.
    if (target) {
        s.hasTarget = true;
        s.targetId = target->Id();
        s.target = target;
    }
    // A new tween starts out in list 0; SetUpdate adds it to the other list when asked.
    lists_[0].push_back(index);
    s.listed[0] = true;
    ++alive_;
    return index;
}

uint32_t TweenScheduler::NewTransformTween(Kind kind, Transform& t, float duration, bool local) {
    const uint32_t i = Allocate(kind, &t);
    Slot& s = S(i);
    s.duration = SaneSeconds(duration);
    s.local = local;
    return i;
}

void TweenScheduler::MarkDead(uint32_t index) {
    Slot& s = S(index);
    // Slots that are free or already dead are left alone, so ending a tween twice counts once and
    // KillAll can run over the whole pool.
    if (s.state != State::Alive) return;
    s.state = State::Dead;
    ++s.generation;  // every handle to it goes inert now
    --alive_;
    // Nonzero stale_ makes the next Update compact the lists, which is where the slot gets freed.
    ++stale_;
    // Parts end with their sequence. The recursion is one level deep, as AddPart refuses nested
    // sequences.
    if (s.kind == Kind::Sequence) {
        for (const SeqItem& it : C(index).items)
            if (it.slot >= 0) MarkDead(static_cast<uint32_t>(it.slot));
    }
}

void TweenScheduler::Release(uint32_t index) {
    Slot& s = S(index);
    // A slot still named in a list must not be freed: if it were reused, the old entry and the new
    // one would both step the new tween.
    if (s.state != State::Dead || s.listed[0] || s.listed[1]) return;
    Cold& c = C(index);
    if (s.kind == Kind::Sequence) {
        for (const SeqItem& it : c.items) {
            if (it.slot < 0) continue;
            Slot& part = S(static_cast<uint32_t>(it.slot));
            if (part.parent != static_cast<int32_t>(index)) continue;
            // A part still in a list is released when that list is compacted.
            part.parent = -1;
            Release(static_cast<uint32_t>(it.slot));
        }
    }
    // Allocate resets only the Slot, so this data has to be emptied here or it would turn up in
    // the next tween. It also destroys whatever the functions captured. The vectors keep their
    // capacity for reuse.
    c.onUpdate = nullptr;
    c.onComplete = nullptr;
    c.getF = nullptr;
    c.setF = nullptr;
    c.getI = nullptr;
    c.setI = nullptr;
    c.getC = nullptr;
    c.setC = nullptr;
    c.points.clear();
    c.lengths.clear();
    c.offsets.clear();
    c.items.clear();
    c.callbacks.clear();
    s.state = State::Free;
    s.target = nullptr;
    free_.push_back(index);
}

// Filters both lists in place, keeping their order; w never passes r. Removing entries shifts the
// rest, so this must not run while a loop is walking a list, and Update calls it only after its
// loop.
void TweenScheduler::Compact() {
    for (int l = 0; l < 2; ++l) {
        std::vector<uint32_t>& list = lists_[l];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            const uint32_t i = list[r];
            Slot& s = S(i);
            if (s.state == State::Alive && s.parent < 0 && static_cast<int>(s.update) == l) {
                list[w++] = i;
                continue;
            }
            // Cleared before Release, which refuses a listed slot. A dead tween named in both
            // lists is thus freed in the second pass.
            s.listed[l] = false;
            // A dead part keeps its slot while its sequence lives, because the sequence still
            // refers to it by index; the sequence's own Release frees it.
            if (s.state == State::Dead && s.parent < 0) Release(i);
        }
        list.resize(w);
    }
    stale_ = 0;
}

Transform* TweenScheduler::TransformOf(const Slot& s) {
    // Value tweens keep their owner as target, which need not be a transform.
    const bool onTransform =
        s.kind != Kind::Float && s.kind != Kind::Int && s.kind != Kind::Color && s.kind != Kind::Sequence;
    return onTransform ? static_cast<Transform*>(s.target) : nullptr;
}

bool TweenScheduler::TargetAlive(const Slot& s) const {
    // The id is looked up and the result compared with the stored pointer. The stored pointer
    // itself is not followed, as it may belong to an object that is gone.
    return !s.hasTarget || objects_->Resolve(s.targetId) == s.target;
}

void TweenScheduler::Invoke(std::function<void()>& fn) {
    if (!fn) return;
    // While the depth is above 0, Update refuses to run. No slot is freed or reused during a
    // callback, so the references its callers hold stay valid and a generation check afterwards is
    // enough.
    ++callbackDepth_;
    fn();
    --callbackDepth_;
}

double TweenScheduler::Span(const Slot& s) {
    // Delay plus every loop: a delay of 0.5, a duration of 2 and 3 loops give 6.5. Endless loops
    // count as one, so callers must test for them separately.
    return static_cast<double>(s.delay) + static_cast<double>(s.duration) * (s.loops > 0 ? s.loops : 1);
}

// ---------------------------------------------------------------- creation

Tween TweenScheduler::Move(Transform& t, const glm::vec3& end, float duration) {
    const uint32_t i = NewTransformTween(Kind::Position, t, duration, false);
    // Only the end is stored. Start reads the beginning when the delay is over, so a delayed move
    // sets out from wherever the object is by then.
    S(i).to = glm::vec4(end, 0);
    return MakeHandle(i);
}

Tween TweenScheduler::LocalMove(Transform& t, const glm::vec3& end, float duration) {
    const uint32_t i = NewTransformTween(Kind::Position, t, duration, true);
    S(i).to = glm::vec4(end, 0);
    return MakeHandle(i);
}

Tween TweenScheduler::MoveAxis(Transform& t, Axis axis, float end, float duration) {
    const uint32_t i = NewTransformTween(Kind::PositionAxis, t, duration, false);
    S(i).axis = axis;
    S(i).to.x = end;
    return MakeHandle(i);
}

Tween TweenScheduler::LocalMoveAxis(Transform& t, Axis axis, float end, float duration) {
    const uint32_t i = NewTransformTween(Kind::PositionAxis, t, duration, true);
    S(i).axis = axis;
    S(i).to.x = end;
    return MakeHandle(i);
}

Tween TweenScheduler::Rotate(Transform& t, const glm::vec3& endDegrees, float duration, RotateMode mode) {
    // The shortest way goes through quaternions, where slerp takes the smaller arc. The other mode
    // blends the angles themselves, so turning from 0 to 720 degrees makes two full turns.
    if (mode == RotateMode::Shortest) return Rotate(t, EulerToQuat(endDegrees), duration);
    const uint32_t i = NewTransformTween(Kind::RotationEuler, t, duration, false);
    S(i).to = glm::vec4(endDegrees, 0);
    return MakeHandle(i);
}

Tween TweenScheduler::Rotate(Transform& t, const glm::quat& end, float duration) {
    const uint32_t i = NewTransformTween(Kind::Rotation, t, duration, false);
    S(i).toQ = glm::normalize(end);
    return MakeHandle(i);
}

Tween TweenScheduler::LocalRotate(Transform& t, const glm::vec3& endDegrees, float duration, RotateMode mode) {
    if (mode == RotateMode::Shortest) return LocalRotate(t, EulerToQuat(endDegrees), duration);
    const uint32_t i = NewTransformTween(Kind::RotationEuler, t, duration, true);
    S(i).to = glm::vec4(endDegrees, 0);
    return MakeHandle(i);
}

Tween TweenScheduler::LocalRotate(Transform& t, const glm::quat& end, float duration) {
    const uint32_t i = NewTransformTween(Kind::Rotation, t, duration, true);
    S(i).toQ = glm::normalize(end);
    return MakeHandle(i);
}

Tween TweenScheduler::Scale(Transform& t, const glm::vec3& end, float duration) {
    const uint32_t i = NewTransformTween(Kind::Scale, t, duration, true);
    S(i).to = glm::vec4(end, 0);
    return MakeHandle(i);
}

Tween TweenScheduler::Jump(Transform& t, const glm::vec3& end, float power, int jumps, float duration) {
    const uint32_t i = NewTransformTween(Kind::Jump, t, duration, false);
    Slot& s = S(i);
    s.to = glm::vec4(end, 0);
    // For a jump, power is the height of a hop and count the number of hops, at least one.
    s.power = std::isfinite(power) ? power : 0.0f;
    s.count = std::max(1, jumps);
    return MakeHandle(i);
}

Tween TweenScheduler::Path(Transform& t, std::span<const glm::vec3> points, float duration, PathType type,
                           int resolution) {
    const uint32_t i = NewTransformTween(Kind::Path, t, duration, false);
    Slot& s = S(i);
    s.pathType = type;
    // Here count is the number of length samples per segment; at least 1, since PathPoint divides
    // by it.
    s.count = std::max(1, resolution);
    Cold& c = C(i);
    c.points.reserve(points.size() + 1);
    c.points.push_back(glm::vec3(0));  // the start, read when the tween starts
    c.points.insert(c.points.end(), points.begin(), points.end());
    // The start point adds one segment, so there are as many segments as given points. Three
    // points at resolution 10 need 31 entries; reserving them now spares Start an allocation
    // during the update.
    c.lengths.reserve(points.size() * static_cast<size_t>(s.count) + 1);
    return MakeHandle(i);
}

Tween TweenScheduler::ShakeRotation(Transform& t, float duration, const glm::vec3& strengthDegrees, int vibrato,
                                    float randomness, bool fadeOut) {
    const uint32_t i = NewTransformTween(Kind::Shake, t, duration, true);
    Slot& s = S(i);
    s.extra = strengthDegrees;
    s.count = std::max(1, vibrato);
    // In a shake, power is the largest random turn, in degrees, away from a straight reversal
    // between swings.
    s.power = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 0.0f;
    s.fadeOut = fadeOut;
    // One entry per swing, plus a zero at each end.
    C(i).offsets.reserve(static_cast<size_t>(s.count) + 2);
    return MakeHandle(i);
}

Tween TweenScheduler::Float(Object* owner, std::function<float()> get, std::function<void(float)> set, float end,
                            float duration) {
    const uint32_t i = Allocate(Kind::Float, owner);
    S(i).duration = SaneSeconds(duration);
    // Single values travel in the x component of from and to. The getter is not called here but in
    // Start.
    S(i).to.x = end;
    C(i).getF = std::move(get);
    C(i).setF = std::move(set);
    return MakeHandle(i);
}

Tween TweenScheduler::Int(Object* owner, std::function<int()> get, std::function<void(int)> set, int end,
                          float duration) {
    const uint32_t i = Allocate(Kind::Int, owner);
    S(i).duration = SaneSeconds(duration);
    S(i).to.x = static_cast<float>(end);
    C(i).getI = std::move(get);
    C(i).setI = std::move(set);
    return MakeHandle(i);
}

Tween TweenScheduler::Color(Object* owner, std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
                            const glm::vec4& end, float duration) {
    const uint32_t i = Allocate(Kind::Color, owner);
    S(i).duration = SaneSeconds(duration);
    S(i).to = end;
    C(i).getC = std::move(get);
    C(i).setC = std::move(set);
    return MakeHandle(i);
}

Sequence TweenScheduler::CreateSequence(Object* target) {
    const uint32_t i = Allocate(Kind::Sequence, target);
    // Linear keeps the parts at their own pace. Another ease set on the sequence bends the
    // playhead's time, and with it the timing of its parts.
    S(i).ease = Ease::Linear;
    return Sequence(this, i, S(i).generation);
}

// ---------------------------------------------------------------- options and control

void TweenScheduler::SetDelay(uint32_t index, uint32_t generation, float seconds) {
    Slot* s = Live(index, generation);
    if (!s || s->started) return;
    // AddPart has already counted this tween's delay in the sequence's duration, so a later change
    // would put the two out of step. The same holds for loops.
    if (s->parent >= 0) {
        Warn("set the delay before adding the tween to a sequence");
        return;
    }
    s->delay = SaneSeconds(seconds);
}

void TweenScheduler::SetEase(uint32_t index, uint32_t generation, Ease ease) {
    if (Slot* s = Live(index, generation)) s->ease = ease;
}

void TweenScheduler::SetLoops(uint32_t index, uint32_t generation, int count, LoopType type) {
    Slot* s = Live(index, generation);
    if (!s) return;
    if (s->parent >= 0) {
        Warn("set the loops before adding the tween to a sequence");
        return;
    }
    // A negative count means endless and is stored as -1; 0 is taken as 1.
    s->loops = count < 0 ? -1 : std::max(1, count);
    s->loopType = type;
}

void TweenScheduler::SetUpdate(uint32_t index, uint32_t generation, TweenUpdate which) {
    Slot* s = Live(index, generation);
    // A part runs on its sequence's clock, so it has no choice of its own.
    if (!s || s->parent >= 0 || s->update == which) return;
    // The entry in the old list goes stale and is dropped at the next compaction.
    s->update = which;
    ++stale_;
    const int l = static_cast<int>(which);
    // Switching there and back before a compaction finds the old entry still in place. A second
    // entry would age the tween twice per update.
    if (!s->listed[l]) {
        lists_[l].push_back(index);
        s->listed[l] = true;
    }
}

void TweenScheduler::SetOnUpdate(uint32_t index, uint32_t generation, std::function<void()> fn) {
    Slot* s = Live(index, generation);
    if (!s) return;
    // The flag sits in the slot so that Step can pass over tweens without a callback without
    // touching their cold data.
    s->hasOnUpdate = static_cast<bool>(fn);
    C(index).onUpdate = std::move(fn);
}

void TweenScheduler::SetOnComplete(uint32_t index, uint32_t generation, std::function<void()> fn) {
    if (Live(index, generation)) C(index).onComplete = std::move(fn);
}

void TweenScheduler::SetLookAt(uint32_t index, uint32_t generation, float lookAhead, const glm::vec3& forwardAxis) {
    Slot* s = Live(index, generation);
    if (!s || s->kind != Kind::Path) return;
    // On a path, power is how far ahead to look, as a fraction of the whole length. With 0,
    // ApplyProgress leaves the rotation alone.
    s->power = std::isfinite(lookAhead) ? std::clamp(lookAhead, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 f = glm::length(forwardAxis) > 1e-6f ? forwardAxis : kForward;
    s->extra = f;
    // Takes out the rotation that LookRotation gives for the chosen axis, so that in ApplyProgress
    // this axis, rather than the default forward, is turned along the path. An axis of almost no
    // length was replaced by kForward just above, as it has no direction.
    s->axisFix = glm::inverse(LookRotation(f, kUp));
}

void TweenScheduler::Pause(uint32_t index, uint32_t generation, bool playing) {
    Slot* s = Live(index, generation);
    // Parts are skipped: their time comes from the sequence's playhead, not from a clock that
    // could be stopped.
    if (s && s->parent < 0) s->playing = playing;
}

void TweenScheduler::Kill(uint32_t index, uint32_t generation) {
    // Leaves the animated value where it is and runs no callbacks. A part may be killed alone; its
    // sequence then passes over it and plays on.
    if (Live(index, generation)) MarkDead(index);
}

void TweenScheduler::Complete(uint32_t index, uint32_t generation, bool withCallbacks) {
    Slot* s = Live(index, generation);
    if (s && s->parent < 0) CompleteNow(index, withCallbacks);
}

TweenScheduler::Slot* TweenScheduler::OpenSequence(uint32_t seq, uint32_t generation, const char* whenPlaying) {
    Slot* q = Live(seq, generation);
    if (!q || q->kind != Kind::Sequence) return nullptr;
    // A sequence can be built until Start has run for it. Afterwards the item list stays fixed,
    // which SeqMoveTo needs because it holds references into it.
    if (q->started) {
        Warn(whenPlaying);
        return nullptr;
    }
    return q;
}

void TweenScheduler::AddPart(uint32_t seq, uint32_t generation, const Tween& part, float start, bool join,
                             bool append) {
    Slot* q = OpenSequence(seq, generation, "cannot add to a sequence that is already playing");
    if (!q) return;
    // An index means something only within its own pool, so a tween of another scheduler counts as
    // not found.
    Slot* p = part.scheduler_ == this ? Live(part.index_, part.generation_) : nullptr;
    if (!p) {
        Warn("cannot add an ended tween, or one of another scheduler, to a sequence");
        return;
    }
    if (p->kind == Kind::Sequence) {
        Warn("sequences do not nest");
        return;
    }
    // The elapsed test also catches a tween that has begun to wait out its delay but has not
    // started.
    if (p->parent >= 0 || p->started || p->elapsed > 0.0) {
        Warn("a tween in a sequence must be fresh and in no other sequence");
        return;
    }
    if (p->loops < 0) {
        Warn("endless loops inside a sequence play once");
        p->loops = 1;
    }
    const float at = append ? q->duration : join ? q->lastInsert : SaneSeconds(start);
    q->lastInsert = at;
    // From here on Update passes over the tween, and its list entry is stale until the next
    // compaction.
    p->parent = static_cast<int32_t>(seq);
    ++stale_;
    // The sequence grows only if the part ends later: a 1 s part inserted at 0.5 leaves a 3 s
    // sequence at 3 s.
    q->duration = std::max(q->duration, static_cast<float>(at + Span(*p)));
    // Without a target of its own, the sequence takes that of the first part that has one. Ending
    // tweens by that target then finds the sequence, and the sequence ends if the target is
    // destroyed.
    if (!q->hasTarget && p->hasTarget) {
        q->hasTarget = true;
        q->targetId = p->targetId;
        q->target = p->target;
    }
    SeqItem item;
    item.start = at;
    item.slot = static_cast<int32_t>(part.index_);
    InsertByStart(C(seq).items, item);
}

void TweenScheduler::AddCallback(uint32_t seq, uint32_t generation, float start, bool append,
                                 std::function<void()> fn) {
    Slot* q = OpenSequence(seq, generation, "cannot add to a sequence that is already playing");
    if (!q) return;
    Cold& c = C(seq);
    // lastInsert is left alone, so a Join after a callback still lines up with the last part, not
    // with the callback.
    const float at = append ? q->duration : SaneSeconds(start);
    q->duration = std::max(q->duration, at);
    c.callbacks.push_back(std::move(fn));
    SeqItem item;
    item.start = at;
    // Callbacks are stored in the order they were added and found by index, so sorting the items
    // by start does not disturb them.
    item.callback = static_cast<int32_t>(c.callbacks.size() - 1);
    InsertByStart(c.items, item);
}

// Parts do not match on their own, even if their target does; they are reached through their
// sequence.
bool TweenScheduler::TopLevelOf(const Slot& s, int l, ObjectId target) {
    // A list also holds stale entries: tweens moved to the other list, or into a sequence.
    return s.state == State::Alive && s.parent < 0 && static_cast<int>(s.update) == l && s.hasTarget &&
           s.targetId == target;
}

int TweenScheduler::EndAllOf(const Object& target, bool complete, bool withCallbacks) {
    const ObjectId id = target.Id();
    int n = 0;
    for (int l = 0; l < 2; ++l) {
        // Tweens that callbacks create meanwhile are left alone.
        const size_t count = lists_[l].size();
        // Goes by index up to the count taken beforehand, as a callback may append to this list.
        // Each slot is checked again when its turn comes, so one that an earlier callback has
        // ended is neither ended nor counted twice.
        for (size_t r = 0; r < count; ++r) {
            const uint32_t i = lists_[l][r];
            if (!TopLevelOf(S(i), l, id)) continue;
            ++n;
            if (complete)
                CompleteNow(i, withCallbacks);
            else
                MarkDead(i);
        }
    }
    return n;
}

// Ending with complete set is the same as CompleteAll with callbacks; otherwise the values stay
// where they are.
int TweenScheduler::KillAll(const Object& target, bool complete) { return EndAllOf(target, complete, true); }

int TweenScheduler::CompleteAll(const Object& target, bool withCallbacks) {
    return EndAllOf(target, true, withCallbacks);
}

void TweenScheduler::KillAll() {
    // No callbacks run, and the slots become free again only when the next Update compacts.
    for (uint32_t i = 0; i < capacity_; ++i) MarkDead(i);
}

bool TweenScheduler::IsTweening(const Object& target) const {
    const ObjectId id = target.Id();
    for (int l = 0; l < 2; ++l) {
        for (uint32_t i : lists_[l])
            if (TopLevelOf(S(i), l, id)) return true;
    }
    return false;
}

// ---------------------------------------------------------------- update

void TweenScheduler::Update(float dt, TweenUpdate which) {
    // A nested run would compact the lists while the outer call is still using their entries and
    // slots.
    if (updating_ || callbackDepth_ > 0) {
        Warn("Update called from inside a tween callback; ignored");
        return;
    }
    // A bad step counts as no time at all; adding NaN to elapsed would spoil the tween's clock for
    // good.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    updating_ = true;
    const int l = static_cast<int>(which);
    // The count is taken once, so a tween that a callback appends during this loop waits for the
    // next call.
    const size_t count = lists_[l].size();
    for (size_t r = 0; r < count; ++r) {
        const uint32_t i = lists_[l][r];
        const Slot& s = S(i);
        // Besides ended and paused tweens this filters stale entries: parts of sequences, and
        // tweens that have moved to the other clock.
        if (s.state != State::Alive || s.parent >= 0 || s.update != which || !s.playing) continue;
        // Made earlier in this same frame (or step): it has not aged yet.
        if (epoch_[l] != 0 && s.born[l] == epoch_[l]) {
            continue;
        }
        Step(i, dt);
    }
    updating_ = false;
    if (stale_ > 0) Compact();
}

void TweenScheduler::Step(uint32_t index, float dt) {
    Slot& s = S(index);
    // Checked before anything is applied, because Start and ApplyProgress follow the target
    // pointer. When the target is gone, the tween ends without callbacks.
    if (!TargetAlive(s)) {
        MarkDead(index);
        return;
    }
    // elapsed includes the delay, and so do the times handed to ApplyAt and SeqAdvance, which
    // subtract it again.
    s.elapsed += dt;
    if (s.elapsed < s.delay - kEndSlack) return;
    // Remembered because each later call into game code may end this tween; MarkDead raises the
    // generation, so a difference means stop.
    const uint32_t generation = s.generation;
    if (!s.started) {
        Start(index);
        // A getter is game code; it may have ended the tween or destroyed its owner.
        if (s.generation != generation) return;
        if (!TargetAlive(s)) {
            MarkDead(index);
            return;
        }
    }
    const bool finite = s.loops > 0;
    const double total = Span(s);
    const bool finished = finite && s.elapsed >= total - kEndSlack;
    // The last step is cut back to the exact total. With a total of 0.5 and a clock at 0.53, the
    // tween is applied at 0.5 and lands on its end.
    const double at = finished ? total : s.elapsed;
    if (s.kind == Kind::Sequence)
        SeqAdvance(index, at, true);
    else
        ApplyAt(index, at);
    if (s.generation != generation) return;
    if (!finite && s.duration > 0.0f) {
        // Endless: keep the clock within two loops so float time never loses precision.
        const double cycle = 2.0 * s.duration;
        const double t = s.elapsed - s.delay;
        if (t >= cycle) {
            // Whole pairs of loops are removed, so odd loops stay odd and a yoyo keeps its
            // direction. With a duration of 1 and t = 5.3, k is 2 and t becomes 1.3: loop 5 turns
            // into loop 1, both running backward.
            const double k = std::floor(t / cycle);
            s.elapsed = s.delay + (t - k * cycle);
            // The loop counter moves back by the same number of loops, or SeqAdvance would find
            // itself ahead of the clock and miss the coming loop changes.
            if (s.kind == Kind::Sequence) s.seqLoop -= 2 * static_cast<int64_t>(k);
        }
    }
    if (s.hasOnUpdate) {
        Invoke(C(index).onUpdate);
        if (s.generation != generation) return;
    }
    if (finished) {
        // Dead before the callback, so the handle already reads as ended there. The function can
        // still be called, as the slot is not emptied before the next compaction.
        MarkDead(index);
        Invoke(C(index).onComplete);
    }
}

void TweenScheduler::CompleteNow(uint32_t index, bool withCallbacks) {
    Slot& s = S(index);
    if (!TargetAlive(s)) {
        MarkDead(index);
        return;
    }
    const uint32_t generation = s.generation;
    if (!s.started) {
        // Skips what is left of the delay, so the start values are read now and the end is applied
        // in the same call.
        s.elapsed = std::max(s.elapsed, static_cast<double>(s.delay));
        Start(index);
        if (s.generation != generation) return;
        if (!TargetAlive(s)) {
            MarkDead(index);
            return;
        }
    }
    if (s.loops > 0) {
        const double total = Span(s);
        s.elapsed = total;
        if (s.kind == Kind::Sequence)
            SeqAdvance(index, total, withCallbacks);
        else
            ApplyAt(index, total);
    } else if (s.kind == Kind::Sequence) {
        // An endless sequence has no final end, so it goes to the end of the loop now playing. For
        // an odd yoyo loop that is position 0.
        const bool back = s.loopType == LoopType::Yoyo && (s.seqLoop & 1) != 0;
        SeqMoveTo(index, back ? 0.0f : s.duration, withCallbacks);
    } else {
        // Endless: the end of the loop now playing.
        const double t = std::max(0.0, s.elapsed - s.delay);
        // With a duration of 2 and t = 3, k is 1; a yoyo is then on its way back, so it finishes
        // at progress 0, its start value.
        const double k = s.duration > 0.0f ? std::floor(t / s.duration) : 0.0;
        const bool back = s.loopType == LoopType::Yoyo && (static_cast<int64_t>(k) & 1) != 0;
        ApplyProgress(index, back ? 0.0f : 1.0f);
    }
    if (s.generation != generation) return;
    // Ended before its callbacks run, so a callback completing it again does nothing.
    MarkDead(index);
    if (withCallbacks) {
        Invoke(C(index).onUpdate);
        Invoke(C(index).onComplete);
    }
}

// ---------------------------------------------------------------- evaluation

void TweenScheduler::Start(uint32_t index) {
    // Runs once per tween, when its delay is over, to capture the values it moves away from.
    // Callers check the target first, as t is followed below without a test. The getters are game
    // code, so callers must check the generation and the target again afterwards.
    Slot& s = S(index);
    Cold& c = C(index);
    s.started = true;
    if (s.duration <= 0.0f && s.loops < 0) s.loops = 1;  // an endless zero-length loop would never end
    s.invDuration = s.duration > 0.0f ? 1.0 / s.duration : 0.0;
    Transform* t = TransformOf(s);
    switch (s.kind) {
        case Kind::Position:
            s.from = glm::vec4(s.local ? t->localPosition() : t->position(), 0);
            break;
        case Kind::PositionAxis:
            s.from.x = (s.local ? t->localPosition() : t->position())[static_cast<int>(s.axis)];
            break;
        case Kind::Rotation:
            s.fromQ = s.local ? t->localRotation() : t->rotation();
            break;
        case Kind::RotationEuler:
            s.from = glm::vec4(SnapNear360(QuatToEuler(s.local ? t->localRotation() : t->rotation())), 0);
            break;
        case Kind::Scale:
            s.from = glm::vec4(t->localScale(), 0);
            break;
        case Kind::Jump:
            s.from = glm::vec4(t->position(), 0);
            break;
        case Kind::Path: {
            // Replaces the placeholder that Path stored with the object's actual position.
            c.points[0] = t->position();
            const size_t segments = c.points.size() - 1;
            const int res = s.count;
            // A running total of the distance along the curve, one entry per sample. With a
            // resolution of 10, entry 13 is the distance at sample 3 of segment 1. PathPoint
            // searches this table to move at an even speed.
            c.lengths.assign(1, 0.0f);
            glm::vec3 prev = c.points[0];
            for (size_t seg = 0; seg < segments; ++seg) {
                for (int j = 1; j <= res; ++j) {
                    const glm::vec3 p =
                        CurvePoint(s, c, static_cast<int>(seg), static_cast<float>(j) / static_cast<float>(res));
                    c.lengths.push_back(c.lengths.back() + glm::length(p - prev));
                    prev = p;
                }
            }
            break;
        }
        case Kind::Shake: {
            s.fromQ = t->localRotation();
            const glm::vec3 strength = s.extra;
            // Each axis gets 1 if it has any strength and 0 if not. Multiplying by it removes
            // directions in which nothing would move.
            const glm::vec3 mask(strength.x != 0.0f ? 1.0f : 0.0f, strength.y != 0.0f ? 1.0f : 0.0f,
                                 strength.z != 0.0f ? 1.0f : 0.0f);
            // Directions stay within the axes that shake at all, so none of a swing is lost.
            auto within = [&mask](glm::vec3 v) {
                v *= mask;
                const float len = glm::length(v);
                return len > 1e-4f ? v / len : glm::vec3(0);
            };
            glm::vec3 dir = within(random_->InsideUnitSphere());
            // The random direction can vanish once masked; the first axis that shakes takes its
            // place. With no strength on any axis the result stays zero, and so do all offsets.
            if (dir == glm::vec3(0)) dir = within(mask.x > 0 ? kRight : mask.y > 0 ? kUp : kForward);
            const int n = s.count;
            c.offsets.assign(1, glm::vec3(0));
            for (int i = 1; i <= n; ++i) {
                // Fades in equal steps: 4 swings have strengths of 1, 0.75, 0.5 and 0.25.
                const float amp = s.fadeOut ? static_cast<float>(n - i + 1) / static_cast<float>(n) : 1.0f;
                c.offsets.push_back(strength * dir * amp);
                const float angle = random_->Range(-s.power, s.power);
                // The next swing is the reverse of this one, turned by the random angle about an
                // axis at right angles to it. If the random vector is nearly parallel to dir the
                // cross product is too short to normalize, so up and then right are tried.
                glm::vec3 axis = glm::cross(dir, random_->InsideUnitSphere());
                if (glm::length(axis) < 1e-4f) axis = glm::cross(dir, kUp);
                if (glm::length(axis) < 1e-4f) axis = glm::cross(dir, kRight);
                glm::vec3 next = -dir;
                if (glm::length(axis) >= 1e-4f) next = glm::angleAxis(glm::radians(angle), glm::normalize(axis)) * next;
                next = within(next);
                // A swing that the mask has wiped out becomes a plain reversal, so the shake does
                // not stop partway.
                dir = next == glm::vec3(0) ? -dir : next;
            }
            // The closing zero leads back to rest. The list now holds n + 2 entries, which means n
            // + 1 equal spans of time.
            c.offsets.push_back(glm::vec3(0));
            break;
        }
        case Kind::Float:
            if (c.getF) {
                // Counted like a callback, so that a getter calling Update is refused.
                ++callbackDepth_;
                s.from.x = c.getF();
                --callbackDepth_;
            } else {
                // Without a getter the start equals the end, so the setter receives the end value
                // throughout.
                s.from.x = s.to.x;
            }
            break;
        case Kind::Int:
            if (c.getI) {
                ++callbackDepth_;
                s.from.x = static_cast<float>(c.getI());
                --callbackDepth_;
            } else {
                s.from.x = s.to.x;
            }
            break;
        case Kind::Color:
            if (c.getC) {
                ++callbackDepth_;
                s.from = c.getC();
                --callbackDepth_;
            } else {
                s.from = s.to;
            }
            break;
        case Kind::Sequence:
            s.seqPos = 0.0f;
            s.seqLoop = 0;
            break;
    }
}

// Turns local time, delay included, into progress within the current loop, then eases it. With a
// duration of 2, yoyo and t = 3.5, x is 1.75: loop 1 at 0.75, running backward, so progress is
// 0.25. A zero duration keeps p at 1 and goes straight to the end.
void TweenScheduler::ApplyAt(uint32_t index, double localTime) {
    const Slot& s = S(index);
    const double t = std::max(0.0, localTime - s.delay);
    float p = 1.0f;
    if (s.duration > 0.0f) {
        // Multiplies by the stored reciprocal: two divisions per update were most of its cost.
        const double x = t * s.invDuration;  // loops played so far
        if (x < 1.0 || s.loops == 1) {
            p = x < 1.0 ? static_cast<float>(x) : 1.0f;
        } else {
            double k = std::floor(x);
            double frac = x - k;
            // At the exact end of 3 loops x is 3, which by itself would mean the beginning of a
            // fourth loop. It is taken as the end of the last one instead.
            if (s.loops > 0 && k >= s.loops) {
                k = s.loops - 1;
                frac = 1.0;
            }
            const bool back = s.loopType == LoopType::Yoyo && (static_cast<int64_t>(k) & 1) != 0;
            p = static_cast<float>(back ? 1.0 - frac : frac);
        }
    }
    ApplyProgress(index, EaseValue(s.ease, p));
}

void TweenScheduler::ApplyProgress(uint32_t index, float e) {
    // e may lie outside 0 to 1 on back and elastic curves. glm::mix then overshoots, which is
    // wanted for plain moves; kinds that look things up along a curve or table clamp it first.
    Slot& s = S(index);
    Cold& c = C(index);
    Transform* t = TransformOf(s);
    switch (s.kind) {
        case Kind::Position: {
            const glm::vec3 v = glm::mix(glm::vec3(s.from), glm::vec3(s.to), e);
            if (s.local)
                t->SetLocalPosition(v);
            else
                t->SetPosition(v);
            break;
        }
        case Kind::PositionAxis: {
            // The other two axes are read afresh each time, so separate tweens can move different
            // axes of one object together.
            glm::vec3 v = s.local ? t->localPosition() : t->position();
            v[static_cast<int>(s.axis)] = glm::mix(s.from.x, s.to.x, e);
            if (s.local)
                t->SetLocalPosition(v);
            else
                t->SetPosition(v);
            break;
        }
        case Kind::Rotation: {
            // Returns the stored ends exactly and does not overshoot, unlike the Euler kind below,
            // whose angles are blended without a limit.
            const glm::quat q = e >= 1.0f ? s.toQ : e <= 0.0f ? s.fromQ : glm::slerp(s.fromQ, s.toQ, e);
            if (s.local)
                t->SetLocalRotation(q);
            else
                t->SetRotation(q);
            break;
        }
        case Kind::RotationEuler: {
            const glm::quat q = EulerToQuat(glm::mix(glm::vec3(s.from), glm::vec3(s.to), e));
            if (s.local)
                t->SetLocalRotation(q);
            else
                t->SetRotation(q);
            break;
        }
        case Kind::Scale:
            t->SetLocalScale(glm::mix(glm::vec3(s.from), glm::vec3(s.to), e));
            break;
        case Kind::Jump: {
            glm::vec3 v = glm::mix(glm::vec3(s.from), glm::vec3(s.to), e);
            const float pc = std::clamp(e, 0.0f, 1.0f);
            if (pc < 1.0f) {
                // Progress is spread over the hops: with 2 jumps and e = 0.25, x and u are both
                // 0.5, the top of the first hop, and y gains the full power.
                const float x = pc * static_cast<float>(s.count);
                const float u = x - std::floor(x);
                v.y += s.power * 4.0f * u * (1.0f - u);  // a parabola of height `power` per jump
            }
            t->SetPosition(v);
            break;
        }
        case Kind::Path: {
            const float pc = std::clamp(e, 0.0f, 1.0f);
            const glm::vec3 v = PathPoint(index, pc);
            t->SetPosition(v);
            if (s.power > 0.0f) {
                // The heading is the direction from here to a point a little further along, cut
                // off at the path's end.
                const glm::vec3 d = PathPoint(index, std::min(pc + s.power, 1.0f)) - v;
                // At the very end there is nothing ahead: keep the last heading.
                if (glm::length(d) > 1e-5f) t->SetRotation(LookRotation(d, kUp) * s.axisFix);
            }
            break;
        }
        case Kind::Shake: {
            const float pc = std::clamp(e, 0.0f, 1.0f);
            // Ends exactly on the rotation read at the start. The size test also protects the
            // subtraction of 2 below, which would wrap on a shorter list.
            if (pc >= 1.0f || c.offsets.size() < 2) {
                t->SetLocalRotation(s.fromQ);
                break;
            }
            const float x = pc * static_cast<float>(c.offsets.size() - 1);
            // Four swings make 6 offsets, so pc = 0.5 gives x = 2.5: halfway between offsets 2 and
            // 3. The limit keeps k + 1 inside the list should x round up to the last index.
            const size_t k = std::min(static_cast<size_t>(x), c.offsets.size() - 2);
            const glm::vec3 off = glm::mix(c.offsets[k], c.offsets[k + 1], x - static_cast<float>(k));
            // Applied to the stored start rotation, not the current one, so offsets do not pile up
            // from update to update.
            t->SetLocalRotation(s.fromQ * EulerToQuat(off));
            break;
        }
        case Kind::Float:
            if (c.setF) {
                ++callbackDepth_;
                c.setF(glm::mix(s.from.x, s.to.x, e));
                --callbackDepth_;
            }
            break;
        case Kind::Int:
            if (c.setI) {
                // Blended in double and rounded to the nearest whole number, so going from 2 to 3
                // switches at the halfway point rather than at the very end.
                const double v = std::round(
                    glm::mix(static_cast<double>(s.from.x), static_cast<double>(s.to.x), static_cast<double>(e)));
                const double lim = static_cast<double>(std::numeric_limits<int>::max());
                ++callbackDepth_;
                // An overshooting curve can leave the range of int, and converting such a double
                // would be undefined.
                c.setI(static_cast<int>(std::clamp(v, -lim, lim)));
                --callbackDepth_;
            }
            break;
        case Kind::Color:
            if (c.setC) {
                ++callbackDepth_;
                c.setC(glm::mix(s.from, s.to, e));
                --callbackDepth_;
            }
            break;
        case Kind::Sequence:
            break;
    }
}

// Gives p1 at u = 0 and p2 at u = 1 for both path types, so neighbouring segments meet. Here u is
// the curve's own parameter, not distance; PathPoint does the conversion.
glm::vec3 TweenScheduler::CurvePoint(const Slot& s, const Cold& c, int segment, float u) const {
    const std::vector<glm::vec3>& pts = c.points;
    const int n = static_cast<int>(pts.size());
    const glm::vec3& p1 = pts[static_cast<size_t>(segment)];
    const glm::vec3& p2 = pts[static_cast<size_t>(segment + 1)];
    if (s.pathType == PathType::Linear) return glm::mix(p1, p2, u);
    // Uniform Catmull-Rom; the ends are extended by mirroring so the curve starts and ends
    // heading along its first and last segments.
    const glm::vec3 p0 = segment > 0 ? pts[static_cast<size_t>(segment - 1)] : 2.0f * p1 - p2;
    const glm::vec3 p3 = segment + 2 < n ? pts[static_cast<size_t>(segment + 2)] : 2.0f * p2 - p1;
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

// Takes f as a share of the travelled distance. The ends return the stored points themselves, so
// the path stops exactly on its last point.
glm::vec3 TweenScheduler::PathPoint(uint32_t index, float f) {
    const Slot& s = S(index);
    const Cold& c = C(index);
    const std::vector<glm::vec3>& pts = c.points;
    if (f >= 1.0f) return pts.back();
    if (f <= 0.0f || c.lengths.size() < 2) return f <= 0.0f ? pts.front() : pts.back();
    const float total = c.lengths.back();
    // The points all but coincide, so there is no distance to search along.
    if (total <= 1e-6f) return pts.back();
    // Constant speed: find the sample span that holds this distance along the curve.
    const float target = f * total;
    // The first entry beyond the target closes the wanted span, so k is one less. With lengths 0,
    // 1, 3 and f = 0.5, the target is 1.5, k is 1 and frac is 0.25; at resolution 2 that is
    // segment 0 with u = 0.625.
    size_t k = static_cast<size_t>(std::upper_bound(c.lengths.begin(), c.lengths.end(), target) - c.lengths.begin());
    k = std::clamp<size_t>(k, 1, c.lengths.size() - 1) - 1;
    const float span = c.lengths[k + 1] - c.lengths[k];
    const float frac = span > 0.0f ? (target - c.lengths[k]) / span : 0.0f;
    const size_t res = static_cast<size_t>(s.count);
    const size_t segment = k / res;
    const float u = (static_cast<float>(k % res) + frac) / static_cast<float>(res);
    return CurvePoint(s, c, static_cast<int>(segment), u);
}

// ---------------------------------------------------------------- sequences

void TweenScheduler::SeqAdvance(uint32_t index, double elapsed, bool fire) {
    // Works out which loop the time falls in and how far into it, plays out the loops finished
    // since the last call, then moves the playhead within the current one. After each move the
    // generation is checked, since a callback may have ended the sequence.
    Slot& s = S(index);
    const uint32_t generation = s.generation;
    const double t = std::max(0.0, elapsed - s.delay);
    const double d = s.duration;
    const int64_t lastLoop = s.loops > 0 ? s.loops - 1 : std::numeric_limits<int64_t>::max();
    int64_t k;
    double frac;
    // A sequence of no length goes straight to the end of its last loop; dividing by d is not
    // possible.
    if (d <= 0.0) {
        k = s.loops > 0 ? lastLoop : 0;
        frac = 1.0;
    } else {
        const double kf = std::floor(t / d);
        // With 3 loops of 1 s at t = 3, kf is 3, one past the last loop, so the position is the
        // end of loop 2 instead of the beginning of a loop that does not exist.
        if (kf >= static_cast<double>(lastLoop) + 1.0) {
            k = lastLoop;
            frac = 1.0;
        } else {
            k = static_cast<int64_t>(kf);
            frac = std::clamp((t - kf * d) / d, 0.0, 1.0);
        }
    }
    // A huge step skips whole loops (and their callbacks) instead of replaying each one.
    if (k - s.seqLoop > 2) {
        // Coming from loop 0 with k = 7, the counter jumps to 6, and the loop below then has just
        // one loop to finish.
        s.seqLoop = k - 1;
        if (s.loopType == LoopType::Restart) SeqRewind(index);
        if (s.generation != generation) return;
    }
    while (s.seqLoop < k) {
        // An odd yoyo loop runs backward and so finishes at 0.
        const bool back = s.loopType == LoopType::Yoyo && (s.seqLoop & 1) != 0;
        SeqMoveTo(index, back ? 0.0f : s.duration, fire);
        if (s.generation != generation) return;
        ++s.seqLoop;
        // A new loop: its callbacks and its parts' completions may run again.
        for (SeqItem& it : C(index).items) {
            it.fired = false;
            if (it.slot >= 0) S(static_cast<uint32_t>(it.slot)).seqDone = false;
        }
        // A restarting loop puts its parts back first. A yoyo needs no rewind, as its next loop
        // sets out from where this one stopped.
        if (s.loopType == LoopType::Restart) {
            SeqRewind(index);
            if (s.generation != generation) return;
        }
    }
    const bool back = s.loopType == LoopType::Yoyo && (k & 1) != 0;
    const float p = static_cast<float>(back ? 1.0 - frac : frac);
    // An ease set on the sequence may overshoot; the playhead is held between 0 and the duration.
    const float pos = std::clamp(s.duration * EaseValue(s.ease, p), 0.0f, s.duration);
    SeqMoveTo(index, p >= 1.0f ? s.duration : pos, fire);
}

// Moves the playhead to t and brings the parts in line with it. Callbacks and completions run only
// when moving forward, so the backward half of a yoyo does not trigger them. With fire off, parts
// still move and items are still marked as done, but the sequence's and the parts' callbacks are
// not called.
void TweenScheduler::SeqMoveTo(uint32_t index, float t, bool fire) {
    Slot& s = S(index);
    const uint32_t generation = s.generation;
    // Standing still counts as forward, so an item at time 0 is reached by a first move to 0.
    const bool forward = t >= s.seqPos;
    s.seqPos = t;
    // Parts are visited in time order going forward and in reverse going back, so where
    // several parts move one property the latest one in time has the last word.
    std::vector<SeqItem>& items = C(index).items;
    const size_t n = items.size();
    for (size_t j = 0; j < n; ++j) {
        SeqItem& it = items[forward ? j : n - 1 - j];
        if (it.slot < 0) {
            if (forward && !it.fired && t >= it.start) {
                it.fired = true;
                if (fire) {
                    Invoke(C(index).callbacks[static_cast<size_t>(it.callback)]);
                    if (s.generation != generation) return;
                }
            }
            continue;
        }
        const uint32_t pi = static_cast<uint32_t>(it.slot);
        Slot& part = S(pi);
        // A part that has been ended drops out alone; the remaining items play on.
        if (part.state != State::Alive) continue;
        if (!TargetAlive(part)) {
            MarkDead(pi);
            continue;
        }
        const uint32_t partGen = part.generation;
        const double span = Span(part);
        // The part's own time, delay included, held at its end. A part that starts at 2 with a
        // delay of 0.5 and a duration of 1 has a span of 1.5, so at t = 4 it gets 1.5 rather than
        // 2.
        const double local = std::min(static_cast<double>(t) - it.start, span);
        if (local < part.delay) {
            // Gone back before this part began: show its start again.
            if (part.started && part.seqLast > part.delay) {
                part.seqLast = part.delay;
                ApplyAt(pi, part.delay);
                if (s.generation != generation) return;
            }
            continue;
        }
        if (!part.started) {
            // Started only when the playhead gets here, and after the earlier parts were applied.
            // Of two moves in a row on one object, the second thus sets out from where the first
            // ended.
            Start(pi);
            // The sequence is checked before the part: if the sequence has ended the whole walk
            // stops, while an ended part is merely skipped.
            if (s.generation != generation) return;
            if (part.generation != partGen) continue;
            if (!TargetAlive(part)) {
                MarkDead(pi);
                continue;
            }
        }
        // A part resting at its end is not written again, so it does not overwrite what a later
        // part does to the same property.
        if (static_cast<float>(local) != part.seqLast) {
            part.seqLast = static_cast<float>(local);
            ApplyAt(pi, local);
            if (s.generation != generation) return;
            if (fire && part.generation == partGen) {
                Invoke(C(pi).onUpdate);
                if (s.generation != generation) return;
            }
        }
        // Runs a part's completion once per loop; SeqAdvance clears seqDone when the next loop
        // begins.
        if (forward && local >= span && !part.seqDone && part.generation == partGen) {
            part.seqDone = true;
            if (fire) {
                Invoke(C(pi).onComplete);
                if (s.generation != generation) return;
            }
        }
    }
}

// Puts the parts back to their beginning for the next Restart loop. They stay started and keep the
// start values read the first time, so each loop repeats the same motion instead of going on from
// where the last one ended.
void TweenScheduler::SeqRewind(uint32_t index) {
    Slot& s = S(index);
    const uint32_t generation = s.generation;
    std::vector<SeqItem>& items = C(index).items;
    // Latest first, so the earliest part's start values are the ones left showing.
    for (size_t j = items.size(); j-- > 0;) {
        if (items[j].slot < 0) continue;
        const uint32_t pi = static_cast<uint32_t>(items[j].slot);
        Slot& part = S(pi);
        // A part that has not started has no start value to show yet.
        if (part.state != State::Alive || !part.started) continue;
        if (!TargetAlive(part)) {
            MarkDead(pi);
            continue;
        }
        part.seqLast = part.delay;
        ApplyAt(pi, part.delay);
        if (s.generation != generation) return;
    }
    // With the playhead at 0, the next SeqMoveTo counts as forward and triggers items from the
    // beginning.
    s.seqPos = 0.0f;
}

}  // namespace engine
