// Steering: walks the player somewhere through the pointer alone, as a person would with
// the floating joystick: press, drag toward the goal, let go on arrival. Scripts' walkTo
// uses it; the bot, which walks planned paths, shares its JoystickFinger.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/World.h"

namespace app {

/// The player is the object tagged "Player".
engine::GameObject* FindPlayer(engine::World& world);

/// A finger on the floating joystick: it presses at an anchor point on the screen, drags
/// from there and lets go.
class JoystickFinger {
public:
    /// anchorShare: where it presses, as shares of the screen's width and height.
    explicit JoystickFinger(glm::vec2 anchorShare) : anchorShare_(anchorShare) {}
    bool Pressed() const { return pressed_; }
    void Press(engine::World& world);
    void Release(engine::World& world);
    /// Drags `offset` pixels away from the anchor. Unpressed, it only presses: the joystick
    /// takes the touch point from the frame's last pointer position, so the drag starts in
    /// the next frame.
    void Drag(engine::World& world, glm::vec2 offset);

private:
    glm::vec2 anchorShare_;
    glm::vec2 anchor_{0};
    bool pressed_ = false;
};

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
    JoystickFinger finger_{{0.5f, 0.3f}};
    glm::vec3 goal_{0};
    double giveUpAt_ = 0;
    double startedAt_ = -1;
    bool active_ = false, arrived_ = false;
};

}  // namespace app
