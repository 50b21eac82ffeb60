// Navigation in the world: the walkable mesh built at scene load from content-marked
// ground and obstacles, agents that walk on it, and the queries characters need.
#pragma once

#include <memory>

#include "engine/core/World.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

namespace engine {

/// Marks a box (the object's transform, `size` before scale) whose top is walkable ground.
class NavSurface final : public Component {
public:
    glm::vec3 size{1};
    glm::vec3 center{0};
};

/// Marks a static box (the object's transform, `size` before scale) agents walk around.
class NavObstacle final : public Component {
public:
    glm::vec3 size{1};
    glm::vec3 center{0};
};

/// A character that walks on the mesh (wraps one crowd agent). The agent drives the
/// object's position and turns it toward its motion at angularSpeed.
class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;           // m/s
    float angularSpeed = 120.0f;  // degrees per second
    float acceleration = 8.0f;    // m/s²
    float radius = 0.4f;          // m
    float height = 2.0f;          // m

    /// Walks to the mesh point nearest to destination (replacing any earlier one).
    bool SetDestination(const glm::vec3& destination);
    glm::vec3 destination() const;
    bool isStopped() const;
    /// Stopping halts the agent where it stands; clearing resumes its walk.
    void SetIsStopped(bool stopped);
    bool pathPending() const;
    /// Distance along the current path (metres); 0 when it never had a destination.
    float remainingDistance() const;
    glm::vec3 velocity() const;
    void SetSpeed(float metresPerSecond);
    /// Puts the agent at the mesh point nearest to position without walking.
    bool Warp(const glm::vec3& position);
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavService;
    AgentId id_{};
    glm::vec3 written_{0};  // position the crowd last put the transform at
    bool hasWritten_ = false;
};

/// The world's navigation: world.Service<NavService>().
class NavService final : public WorldSystem {
public:
    explicit NavService(World& world);
    ~NavService() override;

    /// Builds the mesh from the scene's NavSurface and NavObstacle objects (at scene load).
    /// Returns "" or what went wrong.
    std::string Rebuild();
    bool HasMesh() const { return mesh_ && mesh_->IsBuilt(); }
    /// Nearest point of the mesh within maxDistance of point.
    bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3* hit) const;
    /// Moves a point along the walkable surface from `from` toward `to` (walls stop it).
    glm::vec3 MoveAlongSurface(const glm::vec3& from, const glm::vec3& to) const;
    NavCrowd* crowd() { return crowd_.get(); }
    /// Agents walking on the mesh now.
    int AgentCount() const { return crowd_ ? crowd_->AgentCount() : 0; }

    void BeforeWake(World& world) override;
    void PreUpdate(World&, float dt) override { Tick(dt); }
    NavBuildSettings settings;
    int maxAgents = 256;
    /// Up to this many agents the crowd steps every frame. A larger crowd (more than a store
    /// holds) steps every second frame, past three times as many every third, its agents
    /// carried on by their velocity in between, so its cost grows about as its size.
    int fullRateAgents = 64;
    /// Frames between crowd steps for this many agents.
    int FramesPerStep(int agents) const;

private:
    friend class NavMeshAgent;
    void Tick(float dt);
    void Add(NavMeshAgent* a);
    void Remove(NavMeshAgent* a);

    World& world_;
    std::unique_ptr<NavCrowd> crowd_;
    std::unique_ptr<NavMesh> mesh_;
    std::vector<NavMeshAgent*> agents_;
    float unsteppedDt_ = 0;  // frame time the crowd has not stepped yet
    int framesUnstepped_ = 0;
};

/// Registers the navigation types for content (idempotent).
void RegisterNavTypes();

}  // namespace engine
