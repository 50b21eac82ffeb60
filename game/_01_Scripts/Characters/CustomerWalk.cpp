/*
 * Walks a character over the navigation mesh and reacts once when it gets there. GoToPos and
 * GoToRandomDestination start the agent and Update watches it; the agent's stopped flag is what
 * separates walking from having arrived. An arrival can start a turning routine and, while
 * wandering is on, a timed pause that leads back to GoToRandomDestination, so roaming keeps itself
 * going.
 */
#include "_01_Scripts/Characters/CustomerWalk.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/core/World.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/services/Animator.h"

#include "_01_Scripts/GameDataSystemScripts/Vector3Value.h"

namespace farm::_01_Scripts::Characters {

void CustomerWalk::Awake() {
    _navAgent = GetComponent<engine::NavMeshAgent>();
    if (!_navAgent)
        engine::Log::Get().Warning(gameObject()->Path() + ": CustomerWalk has no NavMeshAgent; it cannot walk");
    if (roamingWorldCenter) world().assets().Use(roamingWorldCenter);
}

void CustomerWalk::SetMoving(bool moving) {
    if (engine::Animator* a = animator.Get()) a->SetBool(IsMoving, moving);
}

void CustomerWalk::Update() {
    engine::NavMeshAgent* agent = _navAgent.Get();
    // Off the mesh the stopped flag cannot stick, so every frame would look like an arrival.
    if (!agent || !agent->isOnNavMesh()) return;
    // The negated less-than keeps a NaN distance from counting as an arrival. The stopped test
    // makes an arrival fire once: the agent is stopped just below, and later frames return here
    // until a new walk starts it.
    if (agent->pathPending() || !(agent->remainingDistance() < kArrivalDistance) || agent->isStopped()) return;

    agent->SetIsStopped(true);
    SetMoving(false);
    if (_targetToRotateTo) RotateTowardsTargetAtEnd();
    if (_shouldWanderAround) ScheduleNextRandomWalk();
}

// Sorting the limits lets them be set in either order: 5 and 2 still draw from 2 to 5. Turning
// wandering off during the pause ends the chain, because GoToRandomDestination then returns
// without scheduling again.
void CustomerWalk::ScheduleNextRandomWalk() {
    const float lo = std::min(minWaitTimeBetweenRandomWalks, maxWaitTimeBetweenRandomWalks);
    const float hi = std::max(minWaitTimeBetweenRandomWalks, maxWaitTimeBetweenRandomWalks);
    const float pause = world().random().Range(lo, hi);
    world().DelayedCall(
        pause, [this] { GoToRandomDestination(); }, this);
}

void CustomerWalk::GoToPos(glm::vec3 pos) {
    engine::NavMeshAgent* agent = _navAgent.Get();
    if (!agent) return;
    agent->SetDestination(pos);
    agent->SetIsStopped(false);
    SetMoving(true);
}

void CustomerWalk::SetTargetToRotateTowardsEnd(engine::Transform* target) { _targetToRotateTo = target; }

void CustomerWalk::GoToRandomDestination() {
    if (!_shouldWanderAround) return;
    engine::NavMeshAgent* agent = _navAgent.Get();
    if (!agent) return;
    const glm::vec3 centre = roamingWorldCenter ? roamingWorldCenter->Value : glm::vec3(0);
    const float radius = RoamingRadiusNow();
    const glm::vec3 drawn = world().random().InsideUnitSphere() * radius + centre;
    glm::vec3 hit;
    if (!world().Service<engine::NavService>().SamplePosition(drawn, radius, &hit)) {
        // Nothing walkable near this draw: stay put and try another point after a pause.
        ScheduleNextRandomWalk();
        return;
    }
    agent->SetDestination(hit);
    agent->SetIsStopped(false);
    SetMoving(true);
}

float CustomerWalk::RoamingRadiusNow() const {
    if (!(roamingAreaPerWalker > 0)) return roamingRadius;
    const engine::NavService* nav = world().FindService<engine::NavService>();
    const int walkers = nav ? nav->AgentCount() : 0;
    // The area of a circle solved for its radius. With 12 square metres per walker and
    // roamingRadius 10, 50 agents need sqrt(50 * 12 / pi), about 13.8, and the circle widens; 20
    // agents need about 8.7, so the 10 stands.
    return std::max(roamingRadius, std::sqrt(static_cast<float>(walkers) * roamingAreaPerWalker / glm::pi<float>()));
}

void CustomerWalk::SetToNormalSpeed() {
    if (engine::NavMeshAgent* agent = _navAgent.Get()) agent->SetSpeed(normalWalkSpeed);
}

void CustomerWalk::SetToReducedSpeed() {
    if (engine::NavMeshAgent* agent = _navAgent.Get()) agent->SetSpeed(reducedWalkSpeed);
}

void CustomerWalk::RotateTowardsTargetAtEnd() { StartRoutine(RotateTowardsTarget(_targetToRotateTo.Get())); }

engine::Routine CustomerWalk::RotateTowardsTarget(engine::Transform* target) {
    if (!target) co_return;
    // World forward seen from the target's axes; fixed now, even if the target moves later.
    const glm::quat want = engine::LookRotation(glm::inverse(target->rotation()) * engine::kForward, engine::kUp);
    for (;;) {
        engine::Transform& self = transform();
        const glm::quat now = self.rotation();
        const float dot = glm::dot(now, want);
        if (dot > 0.999999f) {
            _targetToRotateTo = nullptr;
            co_return;
        }
        const float absDot = std::abs(dot);
        if (absDot > 0.999999f) {
            // A dot near -1 is the same orientation with the quaternion's sign flipped. Writing
            // want fixes the sign, so the next frame's dot is close to 1 and the routine ends.
            self.SetRotation(want);
        } else {
            const engine::NavMeshAgent* agent = _navAgent.Get();
            const float step = world().deltaTime() * (agent ? agent->angularSpeed : 0.0f);
            const float angle = glm::degrees(2.0f * std::acos(std::min(absDot, 1.0f)));
            // At 120 degrees per second and a 0.02 s frame, step is 2.4; with 48 degrees left the
            // slerp covers 0.05 of the way. The cap at 1 prevents overshoot, and angle cannot be
            // zero because absDot is at most 0.999999 here.
            self.SetRotation(glm::slerp(now, want, std::min(1.0f, step / angle)));
        }
        co_await engine::WaitFrame{};
    }
}

}  // namespace farm::_01_Scripts::Characters
