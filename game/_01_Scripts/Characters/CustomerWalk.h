// CustomerWalk: how every non-player character walks. Owners hand it a destination (and
// optionally something to face on arrival); it notices the arrival, stops the agent, drives
// the walk animation, turns in place, and roams around a shared centre when allowed.
#pragma once

#include <string>

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "GameTypes.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine
namespace farm::_01_Scripts::GameDataSystemScripts {
class Vector3Value;
}

namespace farm {
void RegisterCustomerTypes();
}

namespace farm::_01_Scripts::Characters {

/// The walking of a customer, cashier or stocker over the navigation mesh.
class CustomerWalk : public engine::Component {
public:
    /// Animation parameter true while walking.
    static inline const std::string IsMoving{"IsMoving"};
    /// Closer than this (metres, along the path) counts as arrived.
    static constexpr float kArrivalDistance = 0.5f;

    engine::Ref<engine::Animator> animator;
    /// Radius (metres) around the centre that roaming points are drawn from; also how far
    /// the nearest walkable point is searched.
    float roamingRadius = 10;
    /// Floor area (square metres) each walker in the store gets while roaming: a store
    /// holding more walkers than the roaming circle seats widens the circle to give it, so
    /// a crowd spreads out instead of piling up on one spot. 0: the circle never widens.
    float roamingAreaPerWalker = 0;
    /// Shared centre of roaming, read each time a point is drawn.
    GameDataSystemScripts::Vector3Value* roamingWorldCenter = nullptr;
    /// Pause after a roaming walk (seconds, real time).
    float minWaitTimeBetweenRandomWalks = 0;
    float maxWaitTimeBetweenRandomWalks = 0;
    /// Agent speeds (metres per second).
    float normalWalkSpeed = 0;
    float reducedWalkSpeed = 0;

    /// Walks to a world position.
    void GoToPos(glm::vec3 pos);
    /// Faced once, after the next arrival; null clears it.
    void SetTargetToRotateTowardsEnd(engine::Transform* target);
    /// One roaming walk; does nothing while roaming is off.
    void GoToRandomDestination();
    void SetToNormalSpeed();
    void SetToReducedSpeed();
    /// The radius roaming points are drawn within now (roamingRadius, widened in a crowd).
    float RoamingRadiusNow() const;

    bool ShouldWanderAround() const { return _shouldWanderAround; }
    void SetShouldWanderAround(bool value) { _shouldWanderAround = value; }

    engine::NavMeshAgent* navAgent() const { return _navAgent.Get(); }
    engine::Transform* targetToRotateTo() const { return _targetToRotateTo.Get(); }

    void Awake() override;
    void Update() override;

private:
    friend void farm::RegisterCustomerTypes();

    void SetMoving(bool moving);
    void ScheduleNextRandomWalk();
    void RotateTowardsTargetAtEnd();
    engine::Routine RotateTowardsTarget(engine::Transform* target);

    engine::Ref<engine::NavMeshAgent> _navAgent;
    engine::Ref<engine::Transform> _targetToRotateTo;
    bool _shouldWanderAround = false;
};

}  // namespace farm::_01_Scripts::Characters
