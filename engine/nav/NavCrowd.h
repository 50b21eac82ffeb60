// A crowd of agents walking on a navigation mesh, steering around obstacles and each other.
#pragma once

#include "engine/nav/NavMesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Names one agent of a crowd. Ids of removed agents stay dead even when their slot is reused.
struct AgentId {
    std::int32_t index = -1;
    std::uint32_t generation = 0;

    // Whether this id was ever issued; whether it is still alive is NavCrowd::Contains.
    bool IsValid() const { return index >= 0; }
    friend bool operator==(AgentId, AgentId) = default;
};

// How one agent moves (metres, seconds).
struct AgentParams {
    float speed = 3.5f;         // m/s
    float acceleration = 8.0f;  // m/s²
    float radius = 0.4f;        // m; at most the crowd's maxAgentRadius
    float height = 2.0f;        // m
};

// Agents on one NavMesh. Calls with a stale or invalid id do nothing and read as zero/false.
class NavCrowd {
public:
    // The mesh must be built and must outlive the crowd; it cannot be rebuilt meanwhile.
    NavCrowd(NavMesh& mesh, int maxAgents, float maxAgentRadius);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // False when the crowd could not be set up; Error() says why.
    bool IsValid() const;
    const std::string& Error() const;

    // Adds an agent at the mesh point nearest to position (within kPlacementSearchDistance).
    // Returns an invalid id, with the reason in *error, when the params are bad, no mesh is
    // near, or the crowd is full.
    AgentId AddAgent(glm::vec3 position, const AgentParams& params, std::string* error = nullptr);
    void RemoveAgent(AgentId id);
    bool Contains(AgentId id) const;
    int AgentCount() const;

    // Sends the agent to the mesh point nearest to destination (within
    // kDestinationSearchDistance), replacing any earlier destination. False, keeping the old
    // one, when no mesh is near. Does not change the stopped flag.
    bool SetDestination(AgentId id, glm::vec3 destination);
    // The current destination on the mesh, or the position when there is none.
    glm::vec3 Destination(AgentId id) const;
    bool HasDestination(AgentId id) const;

    // A stopped agent halts where it stands at once; clearing the flag resumes its walk.
    void SetStopped(AgentId id, bool stopped);
    bool IsStopped(AgentId id) const;

    // True from SetDestination until the path to it is computed (possibly in the next Update).
    bool PathPending(AgentId id) const;
    // Distance along the whole current path to the destination (metres); 0 without one.
    // While the path is pending, the straight-line distance.
    float RemainingDistance(AgentId id) const;

    glm::vec3 Position(AgentId id) const;
    glm::vec3 Velocity(AgentId id) const;  // m/s
    // Moves the agent to the mesh point nearest to position without walking; it keeps its
    // destination and re-plans from there. False when no mesh is near.
    bool Warp(AgentId id, glm::vec3 position);

    void SetSpeed(AgentId id, float metresPerSecond);
    float Speed(AgentId id) const;
    void SetAcceleration(AgentId id, float metresPerSecondSquared);
    float Acceleration(AgentId id) const;
    // False when radius is not positive or exceeds the crowd's maxAgentRadius.
    bool SetRadius(AgentId id, float radius);
    float Radius(AgentId id) const;

    // Advances every agent by dt seconds.
    void Update(float dt);

    static constexpr float kPlacementSearchDistance = 2.0f;
    static constexpr float kDestinationSearchDistance = 10.0f;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
