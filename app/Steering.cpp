#include "app/Steering.h"

#include "engine/services/Input.h"

namespace app {

engine::GameObject* FindPlayer(engine::World& world) {
    engine::GameObject* found = nullptr;
    world.ForEachObject([&](engine::GameObject& o) {
        if (!found && o.activeInHierarchy() && o.CompareTag("Player")) found = &o;
    });
    return found;
}

void Steering::WalkTo(const glm::vec3& goal, double giveUpAfterSeconds) {
    goal_ = goal;
    giveUpAt_ = giveUpAfterSeconds;
    startedAt_ = -1;
    active_ = true;
    arrived_ = false;
}

void Steering::Cancel(engine::World& world) {
    if (pressed_) world.Service<engine::Input>().PointerUp();
    pressed_ = false;
    active_ = false;
}

void Steering::Tick(engine::World& world) {
    if (!active_) return;
    auto& input = world.Service<engine::Input>();
    engine::GameObject* player = FindPlayer(world);
    if (startedAt_ < 0) startedAt_ = world.time();
    if (!player || world.time() - startedAt_ > giveUpAt_) {
        Cancel(world);
        return;
    }
    const glm::vec3 p = player->transform().position();
    const glm::vec2 to(goal_.x - p.x, goal_.z - p.z);
    const float dist = glm::length(to);
    if (dist < arriveDistance) {
        Cancel(world);
        arrived_ = true;
        return;
    }
    // Screen x is world x and screen up is world z; a full drag walks at full speed, a
    // short one slows down for the last metre so the player does not overshoot.
    const glm::vec2 screen = input.ScreenSize();
    const float radius = screen.x * 0.12f;
    if (!pressed_) {
        // The joystick takes the touch point from the frame's last pointer position, so the
        // drag starts in the next frame.
        anchor_ = glm::vec2(screen.x * 0.5f, screen.y * 0.3f);
        input.PointerDown(anchor_.x, anchor_.y);
        pressed_ = true;
        return;
    }
    const float reach = glm::clamp(dist, 0.25f, 1.0f);
    const glm::vec2 drag = to / dist * radius * reach;
    input.PointerMove(anchor_.x + drag.x, anchor_.y + drag.y);
}

}  // namespace app
