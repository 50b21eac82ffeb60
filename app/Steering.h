// Steering: walks the player somewhere through the pointer alone, as a person would with
// the floating joystick: press, drag toward the goal, let go on arrival. Scripts' walkTo
// and the bot share it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/World.h"

namespace app {

/// The player is the object tagged "Player".
engine::GameObject* FindPlayer(engine::World& world);

class Steering {
public:
    /// Starts walking toward a world point (x and z count). Replaces any walk in progress.
    void WalkTo(const glm::vec3& goal, double giveUpAfterSeconds = 60.0);
    void Cancel(engine::World& world);
    bool Active() const { return active_; }
    /// True once the last walk ended at its goal (false if it gave up or was cancelled).
    bool Arrived() const { return arrived_; }
    /// Moves the pointer for the coming frame.
    void Tick(engine::World& world);
    /// How close counts as there (metres, on the ground plane).
    float arriveDistance = 0.35f;

private:
    glm::vec3 goal_{0};
    glm::vec2 anchor_{0};
    double giveUpAt_ = 0;
    double startedAt_ = -1;
    bool active_ = false, pressed_ = false, arrived_ = false;
};

}  // namespace app
