#include "engine/nav/NavCrowd.h"

#include "engine/nav/NavMeshImpl.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// No separation: it swings passing agents metres apart and jams busy spots; avoidance alone
// lets them pass at arm's length.
constexpr unsigned char kMoveFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
// How far an agent looks for neighbours and walls, in radii: far enough to start turning
// aside a step before contact, near enough that in a dense crowd the bounded number of
// candidates the crowd gathers from its grid are the nearest agents, not a far corner's
// (at 10 radii a throng walked through itself).
constexpr float kCollisionRangeRadii = 6.0f;
constexpr float kPathOptimizationRangeRadii = 30.0f;
// Shortcutting the corridor casts a ray that far ahead every step; from nearly the same spot it
// finds what it found before, so it is cast again once the agent has come this far (metres).
constexpr float kShortcutStep = 0.25f;
// Longest corridor a crowd agent keeps (dtCrowd's own limit), plus start and end points.
constexpr int kMaxStraightPath = 258;

// Above this a crowd is not rounded up: the grid indexes its items with 16 bits.
constexpr int kMaxRoundedAgents = 8192;
// Agent slots a crowd starts with, doubling when full up to what it was made for: dtCrowd
// looks at every slot each update, and a store's few agents would otherwise pay for 256.
constexpr int kFirstCapacity = 32;
// Up to this many slots a crowd's neighbour grid has cells of the widest agent (see MakeCrowd).
constexpr int kCoarseGridAgents = 32;

int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

glm::vec3 ToVec(const float* p) { return glm::vec3(p[0], p[1], p[2]); }

bool IsPending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

std::string CheckParams(const AgentParams& p, float maxRadius) {
    if (!std::isfinite(p.speed) || !std::isfinite(p.acceleration) || !std::isfinite(p.radius) ||
        !std::isfinite(p.height)) {
        return "agent params contain a non-finite value";
    }
    if (p.radius <= 0.0f || p.radius > maxRadius) {
        return "agent radius " + std::to_string(p.radius) + " is not in (0, " + std::to_string(maxRadius) +
               "], the crowd's max agent radius";
    }
    if (p.height <= 0.0f || p.speed < 0.0f || p.acceleration < 0.0f) {
        return "agent height must be positive, speed and acceleration not negative";
    }
    return {};
}

// Our side of one crowd slot; dtCrowd indexes agents by slot.
struct AgentSlot {
    std::uint32_t generation = 0;
    bool alive = false;
    bool stopped = false;
    bool hasDestination = false;
    NavPoint destination;
    float speed = 0.0f;
    float acceleration = 0.0f;
    // Whether the crowd has looked for the agent's neighbours since it was placed: until then
    // it does not know it is alone.
    bool neighboursKnown = false;
    // Where the corridor was last shortcut from; due: on a new corridor, whatever the distance.
    glm::vec2 shortcutFrom{0.0f};
    bool shortcutDue = true;
    // Remaining distance, valid while remainingStamp equals the crowd's stamp.
    mutable std::uint64_t remainingStamp = 0;
    mutable float remaining = 0.0f;
};

}  // namespace

struct NavCrowd::Impl {
    NavMesh::Impl* mesh = nullptr;
    dtCrowd* crowd = nullptr;
    std::vector<AgentSlot> slots;
    std::string error;
    float maxAgentRadius = 0.0f;
    float gridRadius = 0.0f;
    int maxAgents = 0;    // what the crowd takes; dtCrowd may have room for more
    int capacity = 0;     // dtCrowd's slots now
    int maxCapacity = 0;  // what capacity grows to
    int count = 0;
    // Bumped whenever agents may have moved or changed target; invalidates cached distances.
    std::uint64_t stamp = 1;
    mutable std::vector<float> straightPath;

    AgentSlot* Find(AgentId id) {
        if (!crowd || id.index < 0 || id.index >= static_cast<int>(slots.size())) {
            return nullptr;
        }
        AgentSlot& slot = slots[static_cast<size_t>(id.index)];
        return slot.alive && slot.generation == id.generation ? &slot : nullptr;
    }
    const AgentSlot* Find(AgentId id) const { return const_cast<Impl*>(this)->Find(id); }

    // A dtCrowd of n slots set up as every crowd of ours is; null when it cannot be.
    dtCrowd* MakeCrowd(int n) const {
        dtCrowd* c = dtAllocCrowd();
        // A crowd of a few agents looks its neighbours up in a few coarse cells: it cannot hold
        // more agents than a neighbour query gathers (32), so who is found is the same, for
        // a third of the cells each query reads.
        const float cellRadius = n <= kCoarseGridAgents ? maxAgentRadius : gridRadius;
        if (!c || !c->init(n, cellRadius, mesh->mesh)) {
            dtFreeCrowd(c);
            return nullptr;
        }
        c->getEditableFilter(0)->setIncludeFlags(kNavPolyWalkable);
        // The low-cost sampling still avoids well and costs about two thirds of the default.
        dtObstacleAvoidanceParams avoidance = *c->getObstacleAvoidanceParams(0);
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 1;
        c->setObstacleAvoidanceParams(0, &avoidance);
        return c;
    }

    // Moves every agent of a full crowd into one with twice the slots, each in the slot it had
    // (ids stay good), where it stood, moving as it moved, its destination asked for again.
    bool Grow() {
        const int n = std::min(capacity * 2, maxCapacity);
        dtCrowd* bigger = n > capacity ? MakeCrowd(n) : nullptr;
        if (!bigger) return false;
        // Only a full crowd grows, so every slot holds an agent; dtCrowd fills the first free
        // slot, so adding them in slot order puts each where it was.
        for (int i = 0; i < capacity; ++i) {
            const dtCrowdAgent* old = crowd->getAgent(i);
            const int index = old->active ? bigger->addAgent(old->npos, &old->params) : -1;
            if (index != i) {
                dtFreeCrowd(bigger);
                return false;
            }
            dtCrowdAgent* ag = bigger->getEditableAgent(index);
            dtVcopy(ag->vel, old->vel);
            dtVcopy(ag->dvel, old->dvel);
            dtVcopy(ag->nvel, old->nvel);
            ag->desiredSpeed = old->desiredSpeed;
            // Slots stay put, so the neighbours (which the next step's flags go by) still hold.
            std::copy(old->neis, old->neis + old->nneis, ag->neis);
            ag->nneis = old->nneis;
            const AgentSlot& slot = slots[static_cast<size_t>(i)];
            if (slot.hasDestination) {
                const glm::vec3 d = slot.destination.position;
                const float dest[3] = {d.x, d.y, d.z};
                bigger->requestMoveTarget(i, slot.destination.ref, dest);
            }
            slots[static_cast<size_t>(i)].shortcutDue = true;
        }
        dtFreeCrowd(crowd);
        crowd = bigger;
        capacity = n;
        slots.resize(static_cast<size_t>(n));
        stamp++;
        return true;
    }

    dtCrowdAgent* Agent(AgentId id) { return crowd->getEditableAgent(id.index); }
    const dtCrowdAgent* Agent(AgentId id) const { return crowd->getAgent(id.index); }

    void ApplyParams(AgentId id, const AgentSlot& slot) {
        dtCrowdAgentParams p = Agent(id)->params;
        p.maxSpeed = slot.stopped ? 0.0f : slot.speed;
        p.maxAcceleration = slot.acceleration;  // its flags are set before each step (PlanStep)
        crowd->updateAgentParameters(id.index, &p);
    }

    // Which of the crowd's per-agent work this step needs.
    void PlanStep(int index, AgentSlot& slot) {
        dtCrowdAgent* ag = crowd->getEditableAgent(index);
        unsigned char flags = kMoveFlags;
        // Avoidance steers round neighbours; with nobody within reach at the last step there is
        // no one to steer round (the corridor keeps it off the walls), so it is skipped. A
        // stopped agent needs none of its own; others still steer round it.
        if (slot.stopped || (slot.neighboursKnown && ag->nneis == 0)) flags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
        slot.neighboursKnown = true;  // the step finds them
        const glm::vec2 at(ag->npos[0], ag->npos[2]);
        const glm::vec2 moved = at - slot.shortcutFrom;
        if (slot.shortcutDue || glm::dot(moved, moved) >= kShortcutStep * kShortcutStep) {
            slot.shortcutDue = false;
            slot.shortcutFrom = at;
        } else {
            flags &= ~DT_CROWD_OPTIMIZE_VIS;
        }
        ag->params.updateFlags = flags;
    }

    float PathLength(const dtCrowdAgent& ag) const {
        const dtPathCorridor& corridor = ag.corridor;
        const glm::vec3 start = ToVec(ag.npos);
        // The crowd's look-ahead corners already hold the whole path when they reach its end.
        if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
            float total = 0.0f;
            glm::vec3 prev = start;
            for (int i = 0; i < ag.ncorners; ++i) {
                const glm::vec3 corner = ToVec(&ag.cornerVerts[i * 3]);
                total += glm::distance(prev, corner);
                prev = corner;
            }
            return total;
        }
        const glm::vec3 target = ToVec(corridor.getTarget());
        if (corridor.getPathCount() == 0) {
            return glm::distance(start, target);
        }
        int n = 0;
        mesh->query->findStraightPath(ag.npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(),
                                      straightPath.data(), nullptr, nullptr, &n, kMaxStraightPath);
        if (n == 0) {
            return glm::distance(start, target);
        }
        float total = 0.0f;
        for (int i = 1; i < n; ++i) {
            total += glm::distance(ToVec(&straightPath[static_cast<size_t>(i - 1) * 3]),
                                   ToVec(&straightPath[static_cast<size_t>(i) * 3]));
        }
        // A truncated path still ends at the target.
        return total + glm::distance(ToVec(&straightPath[static_cast<size_t>(n - 1) * 3]), target);
    }
};

NavCrowd::NavCrowd(NavMesh& mesh, int maxAgents, float maxAgentRadius) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.mesh = mesh.impl_.get();
    m.maxAgentRadius = maxAgentRadius;
    if (!mesh.IsBuilt()) {
        m.error = "navigation mesh is not built";
        return;
    }
    if (maxAgents <= 0 || !(maxAgentRadius > 0.0f) || !std::isfinite(maxAgentRadius)) {
        m.error = "crowd needs a positive agent count and max agent radius";
        return;
    }
    // dtCrowd sizes its neighbour grid by the radius it is given (cells of three radii): the
    // agent the mesh was made for, so a crowd of such agents is hashed finely even when a
    // few may be wider (their boxes just span more cells).
    const float meshRadius = m.mesh->settings.agentRadius;
    m.gridRadius = meshRadius > 0.0f ? std::min(maxAgentRadius, meshRadius) : maxAgentRadius;
    // Its neighbour grid has four buckets per agent and picks one by masking a hash, so a
    // capacity that is no power of two leaves most buckets unused and long chains to walk
    // (564 agents: a crowd of 500 cost twice as much as in a crowd made for 1024).
    m.maxCapacity = maxAgents <= kMaxRoundedAgents ? NextPowerOfTwo(maxAgents) : maxAgents;
    m.capacity = std::min(m.maxCapacity, kFirstCapacity);
    m.maxAgents = maxAgents;
    m.crowd = m.MakeCrowd(m.capacity);
    if (!m.crowd) {
        m.error = "could not set up the crowd (out of memory?)";
        return;
    }
    m.slots.resize(static_cast<size_t>(m.capacity));
    m.straightPath.resize(kMaxStraightPath * 3);
    m.mesh->crowdsAttached++;
}

NavCrowd::~NavCrowd() {
    if (impl_->crowd) {
        dtFreeCrowd(impl_->crowd);
        impl_->mesh->crowdsAttached--;
    }
}

bool NavCrowd::IsValid() const { return impl_->crowd != nullptr; }

const std::string& NavCrowd::Error() const { return impl_->error; }

AgentId NavCrowd::AddAgent(glm::vec3 position, const AgentParams& params, std::string* error) {
    Impl& m = *impl_;
    auto fail = [error](std::string msg) {
        if (error) {
            *error = std::move(msg);
        }
        return AgentId{};
    };
    if (!m.crowd) {
        return fail("crowd is not set up: " + m.error);
    }
    if (std::string err = CheckParams(params, m.maxAgentRadius); !err.empty()) {
        return fail(err);
    }
    NavPoint start;
    if (!m.mesh->Nearest(position, kPlacementSearchDistance, &start)) {
        return fail("no walkable surface within " + std::to_string(kPlacementSearchDistance) + " m of the agent");
    }
    dtCrowdAgentParams p{};
    p.radius = params.radius;
    p.height = params.height;
    p.maxAcceleration = params.acceleration;
    p.maxSpeed = params.speed;
    p.collisionQueryRange = params.radius * kCollisionRangeRadii;
    p.pathOptimizationRange = params.radius * kPathOptimizationRangeRadii;
    p.updateFlags = kMoveFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    const float pos[3] = {start.position.x, start.position.y, start.position.z};
    if (m.count >= m.capacity && m.count < m.maxAgents && !m.Grow()) {
        return fail("could not make room in the crowd (out of memory?)");
    }
    const int index = m.count < m.maxAgents ? m.crowd->addAgent(pos, &p) : -1;
    if (index < 0) {
        return fail("crowd is full");
    }
    AgentSlot& slot = m.slots[static_cast<size_t>(index)];
    slot.alive = true;
    slot.stopped = false;
    slot.hasDestination = false;
    slot.destination = {};
    slot.speed = params.speed;
    slot.acceleration = params.acceleration;
    slot.shortcutDue = true;
    slot.neighboursKnown = false;
    m.count++;
    m.stamp++;
    return AgentId{index, slot.generation};
}

void NavCrowd::RemoveAgent(AgentId id) {
    Impl& m = *impl_;
    AgentSlot* slot = m.Find(id);
    if (!slot) {
        return;
    }
    m.crowd->removeAgent(id.index);
    slot->alive = false;
    slot->generation++;
    m.count--;
    m.stamp++;
}

bool NavCrowd::Contains(AgentId id) const { return impl_->Find(id) != nullptr; }

int NavCrowd::AgentCount() const { return impl_->count; }

bool NavCrowd::SetDestination(AgentId id, glm::vec3 destination) {
    Impl& m = *impl_;
    AgentSlot* slot = m.Find(id);
    NavPoint target;
    if (!slot || !m.mesh->Nearest(destination, kDestinationSearchDistance, &target)) {
        return false;
    }
    const float pos[3] = {target.position.x, target.position.y, target.position.z};
    if (!m.crowd->requestMoveTarget(id.index, target.ref, pos)) {
        return false;
    }
    slot->hasDestination = true;
    slot->destination = target;
    slot->shortcutDue = true;
    m.stamp++;
    return true;
}

glm::vec3 NavCrowd::Destination(AgentId id) const {
    const AgentSlot* slot = impl_->Find(id);
    if (!slot) {
        return glm::vec3(0.0f);
    }
    return slot->hasDestination ? slot->destination.position : Position(id);
}

bool NavCrowd::HasDestination(AgentId id) const {
    const AgentSlot* slot = impl_->Find(id);
    return slot && slot->hasDestination;
}

void NavCrowd::SetStopped(AgentId id, bool stopped) {
    Impl& m = *impl_;
    AgentSlot* slot = m.Find(id);
    if (!slot || slot->stopped == stopped) {
        return;
    }
    slot->stopped = stopped;
    m.ApplyParams(id, *slot);
    if (stopped) {
        dtCrowdAgent* ag = m.Agent(id);
        dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
        dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
        dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
        ag->desiredSpeed = 0.0f;
    }
}

bool NavCrowd::IsStopped(AgentId id) const {
    const AgentSlot* slot = impl_->Find(id);
    return slot && slot->stopped;
}

bool NavCrowd::PathPending(AgentId id) const {
    const AgentSlot* slot = impl_->Find(id);
    return slot && slot->hasDestination && IsPending(impl_->Agent(id)->targetState);
}

float NavCrowd::RemainingDistance(AgentId id) const {
    const Impl& m = *impl_;
    const AgentSlot* slot = m.Find(id);
    if (!slot || !slot->hasDestination) {
        return 0.0f;
    }
    const dtCrowdAgent& ag = *m.Agent(id);
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) {
        return glm::distance(ToVec(ag.npos), slot->destination.position);
    }
    if (slot->remainingStamp != m.stamp) {
        slot->remaining = m.PathLength(ag);
        slot->remainingStamp = m.stamp;
    }
    return slot->remaining;
}

glm::vec3 NavCrowd::Position(AgentId id) const {
    return impl_->Find(id) ? ToVec(impl_->Agent(id)->npos) : glm::vec3(0.0f);
}

glm::vec3 NavCrowd::Velocity(AgentId id) const {
    return impl_->Find(id) ? ToVec(impl_->Agent(id)->vel) : glm::vec3(0.0f);
}

bool NavCrowd::Warp(AgentId id, glm::vec3 position) {
    Impl& m = *impl_;
    AgentSlot* slot = m.Find(id);
    NavPoint at;
    if (!slot || !m.mesh->Nearest(position, kPlacementSearchDistance, &at)) {
        return false;
    }
    // dtCrowd has no teleport; reset the agent the way addAgent sets one up.
    dtCrowdAgent* ag = m.Agent(id);
    const float pos[3] = {at.position.x, at.position.y, at.position.z};
    ag->corridor.reset(at.ref, pos);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0.0f;
    ag->targetReplanTime = 0.0f;
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->desiredSpeed = 0.0f;
    dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
    dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
    dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
    dtVset(ag->disp, 0.0f, 0.0f, 0.0f);
    dtVcopy(ag->npos, pos);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    if (slot->hasDestination) {
        const glm::vec3 d = slot->destination.position;
        const float dest[3] = {d.x, d.y, d.z};
        m.crowd->requestMoveTarget(id.index, slot->destination.ref, dest);
    }
    slot->shortcutDue = true;
    slot->neighboursKnown = false;  // the reset above forgot them
    m.stamp++;
    return true;
}

void NavCrowd::SetSpeed(AgentId id, float metresPerSecond) {
    AgentSlot* slot = impl_->Find(id);
    if (!slot || !std::isfinite(metresPerSecond)) {
        return;
    }
    const float speed = std::max(0.0f, metresPerSecond);
    if (speed == slot->speed) return;  // set every frame by the world; the crowd's copy is current
    slot->speed = speed;
    impl_->ApplyParams(id, *slot);
}

float NavCrowd::Speed(AgentId id) const {
    const AgentSlot* slot = impl_->Find(id);
    return slot ? slot->speed : 0.0f;
}

void NavCrowd::SetAcceleration(AgentId id, float metresPerSecondSquared) {
    AgentSlot* slot = impl_->Find(id);
    if (!slot || !std::isfinite(metresPerSecondSquared)) {
        return;
    }
    slot->acceleration = std::max(0.0f, metresPerSecondSquared);
    impl_->ApplyParams(id, *slot);
}

float NavCrowd::Acceleration(AgentId id) const {
    const AgentSlot* slot = impl_->Find(id);
    return slot ? slot->acceleration : 0.0f;
}

bool NavCrowd::SetRadius(AgentId id, float radius) {
    Impl& m = *impl_;
    if (!m.Find(id) || !(radius > 0.0f) || radius > m.maxAgentRadius) {
        return false;
    }
    dtCrowdAgentParams p = m.Agent(id)->params;
    p.radius = radius;
    p.collisionQueryRange = radius * kCollisionRangeRadii;
    p.pathOptimizationRange = radius * kPathOptimizationRangeRadii;
    m.crowd->updateAgentParameters(id.index, &p);
    return true;
}

float NavCrowd::Radius(AgentId id) const { return impl_->Find(id) ? impl_->Agent(id)->params.radius : 0.0f; }

void NavCrowd::Update(float dt) {
    Impl& m = *impl_;
    if (!m.crowd || !(dt > 0.0f) || !std::isfinite(dt)) {
        return;
    }
    for (int i = 0; i < m.capacity; ++i) {
        AgentSlot& slot = m.slots[static_cast<size_t>(i)];
        if (slot.alive) m.PlanStep(i, slot);
    }
    m.crowd->update(dt, nullptr);
    m.stamp++;
}

}  // namespace engine
