#include "app/BotDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/nav/NavAgent.h"

#include "_01_Scripts/Deck/DeckDelivery.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"
#include "_01_Scripts/Gameplay/Trashcan.h"

namespace app::bot {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kAvoid = 30.f;           // cost of crossing a station's trigger on the way elsewhere
constexpr float kFieldCost = 1.6f;       // the player walks slower in fields
constexpr float kAreaSlack = 0.3f;       // metres round an area that count as inside it
constexpr float kLegReached = 0.4f;      // metres from a corner of the path that count as there
constexpr float kProgress = 0.1f;        // metres closer that count as progress
constexpr float kNearEnough = 1.0f;      // metres from the end where stopping short will do...
constexpr double kNearEnoughWait = 0.6;  // ...after this long without progress (game seconds)
constexpr double kStuckAfter = 1.5;      // game seconds without progress: stuck
constexpr int kReplans = 3;              // ways thought anew before the goal is given up
constexpr float kSlowDownWithin = 1.5f;  // metres from the end where the drag eases off
constexpr float kLoopInset = 1.6f, kLoopMinHalf = 0.5f, kLoopCornerReached = 0.6f;  // the cure's walk (m)
constexpr float kStepOut = 1.2f;                           // metres beyond a station's trigger to step out to
constexpr float kUnstickStep = 0.9f, kUnstickGain = 0.3f;  // metres tried, and the least worth taking

}  // namespace

// ---- the joystick's lock --------------------------------------------------------------------

bool PointerDriver::HoldFrame(const Goal& goal) {
    // Camera showcases lock the joystick: let go, and press anew afterwards.
    if (!view_.InputAllowed()) {
        if (finger_.Pressed()) finger_.Release(world_);
        if (!inputWasLocked_ && traceWalks) std::fprintf(stderr, "[bot %7.2f]   input locked\n", view_.Now());
        inputWasLocked_ = true;
        return true;
    }
    if (inputWasLocked_) {
        if (traceWalks) std::fprintf(stderr, "[bot %7.2f]   input back\n", view_.Now());
        inputWasLocked_ = false;
        // The joystick may still think we move; a tap tells it we stand.
        if (view_.JoystickSaysMoving() && !walking_) {
            finger_.Press(world_);
            tapPending_ = true;
            return true;
        }
        if (walking_) Plan(goal);
    }
    if (tapPending_) {
        tapPending_ = false;
        finger_.Release(world_);
        return true;
    }
    return false;
}

// ---- planning -------------------------------------------------------------------------------

void PointerDriver::Begin(Goal& goal) {
    StepOutFirst(goal);
    replans_ = 0;
    loopIndex_ = 0;
    if (goal.job == Job::Idle && FlatDistance(view_.PlayerPos(), goal.stand) < goal.tolerance) {
        walking_ = false;
        goal.arrivedAt = view_.Now();
    } else {
        Plan(goal);
    }
}

/// Stations serve a character once per visit: one that is already inside the station's
/// trigger walks out and back in.
void PointerDriver::StepOutFirst(Goal& goal) const {
    switch (goal.job) {
        case Job::Stock:
        case Job::PayItems:
        case Job::Deliver:
        case Job::Trash:
        case Job::Collect:
        case Job::BuyTile:
        case Job::BuyUpgrade:
        case Job::FetchSprayer:
        case Job::ReturnSprayer:
            break;
        default:
            return;
    }
    Footprint f;
    const glm::vec2 me = Flat(view_.PlayerPos());
    if (!ColliderFootprint(goal.target.Get(), f) || !f.Contains(me, 0.5f)) return;
    glm::vec2 out = me - f.centre;
    out = glm::length(out) > 0.1f ? glm::normalize(out) : glm::vec2(0, -1);
    for (float reach : {glm::length(f.half) + kStepOut, -(glm::length(f.half) + kStepOut)}) {
        const glm::vec2 p = f.centre + out * reach;
        if (grid_.Walkable({p.x, 0, p.y})) {
            goal.approach.insert(goal.approach.begin(), glm::vec3(p.x, 0, p.y));
            return;
        }
    }
}

/// Where the walk should not go unless it must (station triggers that would act on us), and
/// where it goes slower (fields).
std::vector<CostArea> PointerDriver::CostAreas(const Goal& goal) const {
    std::vector<CostArea> areas;
    const glm::vec2 g = Flat(goal.stand), s = Flat(view_.PlayerPos());
    // Where we go is never avoided, nor (so that we can step off) where we stand, except
    // the sprayer spot: stepping back into it would swap the sprayer again.
    auto add = [&](const engine::GameObject* o, float cost, bool evenFromInside = false) {
        Footprint f;
        if (!o || !o->activeInHierarchy() || !ColliderFootprint(o, f)) return;
        if (f.Contains(g, kAreaSlack) || (!evenFromInside && f.Contains(s, kAreaSlack))) return;
        areas.emplace_back(f, cost);
    };
    if (const Trashcan* can = view_.Trash()) add(can->gameObject(), kAvoid);
    if (const SprayerSpot* spot = view_.Sprayer()) add(spot->gameObject(), kAvoid, true);
    for (const GroundUnlockerItem* t : view_.ItemTiles())
        if (!t->IsUnlocked()) add(t->locked.Get(), kAvoid);
    if (const DeckDelivery* dock = view_.Dock()) add(dock->gameObject(), kAvoid);
    for (const GivingZone* b : view_.Beds())
        if (goal.job != Job::Harvest || b->GetSpawningItemType() != goal.kind) add(b->gameObject(), kAvoid);
    for (const Field* f : view_.Fields()) add(f->gameObject(), kFieldCost);
    return areas;
}

void PointerDriver::Plan(const Goal& goal) {
    std::vector<glm::vec3> points = goal.approach;
    points.push_back(goal.stand);
    grid_.SetCosts(CostAreas(goal));
    path_.clear();
    glm::vec3 from = view_.PlayerPos();
    for (const glm::vec3& p : points) {
        std::vector<glm::vec3> part;
        if (!grid_.FindPath(from, p, part)) part = {p};  // no way known: try straight, the ground will slide us along
        path_.insert(path_.end(), part.begin(), part.end());
        from = p;
    }
    if (traceWalks) {
        const glm::vec3 me = view_.PlayerPos();
        std::fprintf(stderr, "[bot %7.2f]   path from (%.1f, %.1f):", view_.Now(), me.x, me.z);
        for (const glm::vec3& p : path_) std::fprintf(stderr, " (%.1f, %.1f)", p.x, p.z);
        std::fprintf(stderr, "\n");
    }
    leg_ = 0;
    walking_ = true;
    progressAt_ = view_.Now();
    bestDistance_ = kInf;
}

// ---- walking --------------------------------------------------------------------------------

void PointerDriver::Stop() {
    finger_.Release(world_);
    walking_ = false;
}

PointerDriver::Step PointerDriver::Walk(const Goal& goal) {
    if (!walking_) return Step::Arrived;
    const glm::vec3 me = view_.PlayerPos();
    const double now = view_.Now();
    while (leg_ + 1 < path_.size() && FlatDistance(me, path_[leg_]) < kLegReached) {
        ++leg_;
        bestDistance_ = kInf;
    }
    const bool last = leg_ + 1 >= path_.size();
    const glm::vec3 target = path_.empty() ? goal.stand : path_[leg_];
    const float d = FlatDistance(me, target);
    if (last && d < goal.tolerance) {
        Stop();
        return Step::Arrived;
    }
    if (d < bestDistance_ - kProgress) {
        bestDistance_ = d;
        progressAt_ = now;
    } else if (last && d < kNearEnough && now - progressAt_ > kNearEnoughWait) {
        Stop();  // as close as the ground lets us come: stand here
        return Step::Arrived;
    } else if (now - progressAt_ > kStuckAfter) {
        // Stuck against something: think the way again, then give the goal up.
        if (++replans_ > kReplans) {
            Stop();
            return Step::GaveUp;
        }
        Plan(goal);
        Unstick();
        return Step::Walking;
    }
    Drag(target, last ? d / kSlowDownWithin : 1.0f);
    return Step::Walking;
}

/// Caught on a corner of the ground: step first where the ground lets us go farthest.
void PointerDriver::Unstick() {
    const engine::NavService* nav = view_.Nav();
    if (!nav || !nav->HasMesh()) return;
    const glm::vec3 me = view_.PlayerPos();
    glm::vec3 best = me;
    float bestGain = kUnstickGain;
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 0.785398f;
        const glm::vec3 to = me + glm::vec3(std::sin(a), 0, std::cos(a)) * kUnstickStep;
        const glm::vec3 reached = nav->MoveAlongSurface(me, to);
        const float gain = FlatDistance(reached, me);
        if (gain > bestGain && grid_.Walkable(reached)) {
            bestGain = gain;
            best = reached;
        }
    }
    if (best != me) path_.insert(path_.begin() + static_cast<std::ptrdiff_t>(leg_), best);
}

void PointerDriver::Drag(const glm::vec3& to, float reach) {
    const glm::vec2 d = Flat(to) - Flat(view_.PlayerPos());
    const float len = glm::length(d);
    if (len < 1e-4f) return;
    finger_.Drag(world_, d / len * view_.JoystickRadius() * std::clamp(reach, 0.2f, 1.0f));
}

void PointerDriver::Loop(const Field* field) {
    Footprint box;
    if (!ColliderFootprint(field->gameObject(), box)) return;
    const glm::vec2 h = glm::max(box.half - glm::vec2(kLoopInset), glm::vec2(kLoopMinHalf));
    const glm::vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    const glm::vec2 c = box.centre + corners[loopIndex_ % 4].x * box.axisX + corners[loopIndex_ % 4].y * box.axisZ;
    const glm::vec3 target(c.x, 0, c.y);
    if (FlatDistance(view_.PlayerPos(), target) < kLoopCornerReached) ++loopIndex_;
    Drag(target, 1.0f);
}

}  // namespace app::bot
