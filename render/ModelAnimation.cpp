/*
 * Turns animator parameters and a measured ground speed into a weighted list of clips for one
 * skinned character. ReadCharacterInputs takes the frame's readings, and StepCharacter compares
 * its running counts with those kept in CharacterAnimation, so that state must persist between
 * frames and belong to one character. Each step picks target weights, eases the stored weights
 * toward them, advances the clip times and lists the slots that still carry weight.
 */
#include "render/ModelAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Animator.h"

namespace render {

CharacterInputs ReadCharacterInputs(const engine::Animator& a, float groundSpeed) {
    CharacterInputs in;
    in.moving = a.GetBool("IsMoving");
    in.groundSpeed = std::isfinite(groundSpeed) ? std::max(groundSpeed, 0.0f) : 0.0f;
    in.cutting = a.HasParameter("ShouldCut") && (a.GetBool("ShouldCut") || a.GetTrigger("ShouldCut"));
    in.cutTriggers = a.TriggerCount("Cut");
    in.plays = a.PlayCount();
    in.playedCut = a.CurrentState().find("Cut") != std::string::npos;
    in.pushing = a.GetBool("UseWheelbarrow");
    in.carrying = a.GetBool("IsCarrying");
    return in;
}

// Walk is filled before CarryWalk and Push, which fall back to its resolved value: with only an
// idle clip, every slot ends on idle.
std::array<int, kClipSlots> ResolveClips(const ModelData& m) {
    std::array<int, kClipSlots> c{};
    const int idle = m.ClipIndex("Idle");
    const int walk = m.ClipIndex("Walk");
    auto orElse = [](int a, int b) { return a >= 0 ? a : b; };
    c[size_t(ClipSlot::Idle)] = idle;
    c[size_t(ClipSlot::Walk)] = orElse(walk, idle);
    c[size_t(ClipSlot::CarryIdle)] = orElse(m.ClipIndex("CarryIdle"), idle);
    c[size_t(ClipSlot::CarryWalk)] = orElse(m.ClipIndex("CarryWalk"), c[size_t(ClipSlot::Walk)]);
    c[size_t(ClipSlot::Cut)] = orElse(m.ClipIndex("Cut"), idle);
    c[size_t(ClipSlot::Push)] = orElse(m.ClipIndex("Push"), c[size_t(ClipSlot::Walk)]);
    c[size_t(ClipSlot::Work)] = orElse(m.ClipIndex("Work"), idle);
    return c;
}

void StepCharacter(const ModelData& model, CharacterAnimation& s, const CharacterInputs& in, float dt, float phase,
                   std::vector<ClipSample>& out) {
    out.clear();
    const std::array<int, kClipSlots> clips = ResolveClips(model);
    // A non-finite step counts as 0, and a long stall advances at most 0.1 s.
    dt = std::clamp(std::isfinite(dt) ? dt : 0.0f, 0.0f, 0.1f);
    auto duration = [&](ClipSlot slot) {
        const int c = clips[size_t(slot)];
        return c < 0 ? 0.0f : model.clips[size_t(c)].duration;
    };

    // A new trigger or a played cut state starts one swing.
    const bool newSwing = s.started && (in.cutTriggers > s.seenCutTriggers || (in.plays > s.seenPlays && in.playedCut));
    if (newSwing) {
        s.swingLeft = std::max(duration(ClipSlot::Cut), 0.3f);
        s.time[size_t(ClipSlot::Cut)] = 0;
    }
    s.seenCutTriggers = in.cutTriggers;
    s.seenPlays = in.plays;
    // Read before the countdown, so the step that uses up the swing still shows it.
    const bool swinging = s.swingLeft > 0;
    s.swingLeft = std::max(s.swingLeft - dt, 0.0f);

    std::array<float, kClipSlots> target{};
    // Asks the model itself, because the Cut slot may hold the idle fallback.
    const bool cutting = (in.cutting || swinging) && model.ClipIndex("Cut") >= 0;
    if (in.pushing) {
        target[size_t(ClipSlot::Push)] = 1;
    } else if (in.moving) {
        target[size_t(in.carrying ? ClipSlot::CarryWalk : ClipSlot::Walk)] = cutting ? 0.4f : 1.0f;
        if (cutting) target[size_t(ClipSlot::Cut)] = 0.6f;
    } else if (cutting) {
        target[size_t(ClipSlot::Cut)] = 1;
    } else if (in.carrying) {
        target[size_t(ClipSlot::CarryIdle)] = 1;
    } else {
        target[size_t(model.ClipIndex("Work") >= 0 ? ClipSlot::Work : ClipSlot::Idle)] = 1;
    }

    // Rates: walk-like clips follow the ground speed over the clip's own; the rest play at 1.
    auto strideRate = [&](float clipSpeed) {
        // Written as a negation so NaN also gives rate 1. Ground speed 3 over clip speed 1.5 gives
        // rate 2.
        if (!(clipSpeed > 0)) return 1.0f;
        return std::clamp(in.groundSpeed / clipSpeed, 0.0f, 3.0f);
    };
    std::array<float, kClipSlots> rate;
    rate.fill(1.0f);
    rate[size_t(ClipSlot::Walk)] = strideRate(model.walkSpeed);
    rate[size_t(ClipSlot::Push)] = strideRate(model.walkSpeed);
    rate[size_t(ClipSlot::CarryWalk)] = strideRate(model.carryWalkSpeed > 0 ? model.carryWalkSpeed : model.walkSpeed);

    // Exponential easing covers the same ground however time is split into steps: 0.1 s closes
    // about 63% of the gap. The first step snaps straight to the target.
    const float k = s.started ? 1 - std::exp(-10.0f * dt) : 1.0f;
    for (size_t i = 0; i < kClipSlots; ++i) {
        const float d = duration(static_cast<ClipSlot>(i));
        if (!s.started) s.time[i] = phase * d;
        s.weight[i] += (target[i] - s.weight[i]) * k;
        // Easing never quite reaches zero, so a tiny leftover is dropped to take the clip off the
        // list.
        if (s.weight[i] < 1e-3f && target[i] == 0) s.weight[i] = 0;
        // A missing or zero-length clip would make fmod divide by zero.
        if (d > 0) {
            s.time[i] += dt * rate[i];
            // One-shot swings hold their last key; loops wrap.
            const bool once = i == size_t(ClipSlot::Cut) && !in.cutting;
            s.time[i] = once ? std::min(s.time[i], d) : std::fmod(s.time[i], d);
        }
        if (s.weight[i] > 0 && clips[i] >= 0) out.push_back({clips[i], s.time[i], s.weight[i]});
    }
    s.started = true;
}

}  // namespace render
