/*
 * Walks the player by sending pointer events to the input service. Each tick measures the way left
 * on the ground and drags the finger toward the goal; arrival, a timeout or a lost player all end
 * the walk through Cancel, which lifts the finger.
 */
#include "app/Steering.h"

#include "engine/services/Input.h"

namespace app {

engine::GameObject* FindPlayer(engine::World& world) {
    engine::GameObject* found = nullptr;
    world.ForEachObject([&](engine::GameObject& o) {
        // The visit runs on after a match, so the test on found keeps the first one.
        if (!found && o.activeInHierarchy() && o.CompareTag("Player")) found = &o;
    });
    return found;
}

void JoystickFinger::Press(engine::World& world) {
    auto& input = world.Service<engine::Input>();
    anchor_ = input.ScreenSize() * anchorShare_;
    input.PointerDown(anchor_.x, anchor_.y);
    pressed_ = true;
}

void JoystickFinger::Release(engine::World& world) {
    if (pressed_) world.Service<engine::Input>().PointerUp();
    pressed_ = false;
}

void JoystickFinger::Drag(engine::World& world, glm::vec2 offset) {
    if (!pressed_) {
        Press(world);
        return;
    }
    world.Service<engine::Input>().PointerMove(anchor_.x + offset.x, anchor_.y + offset.y);
}

void Steering::WalkTo(const glm::vec3& goal, double giveUpAfterSeconds) {
    goal_ = goal;
    giveUpAt_ = giveUpAfterSeconds;
    // Negative means not started: the first Tick sets the clock, so the time limit counts from
    // there.
    startedAt_ = -1;
    active_ = true;
    arrived_ = false;
}

void Steering::Cancel(engine::World& world) {
    finger_.Release(world);
    active_ = false;
}

void Steering::Tick(engine::World& world) {
    if (!active_) return;
    engine::GameObject* player = FindPlayer(world);
    if (startedAt_ < 0) startedAt_ = world.time();
    if (!player || world.time() - startedAt_ > giveUpAt_) {
        Cancel(world);
        return;
    }
    const glm::vec3 p = player->transform().position();
    const glm::vec2 to(goal_.x - p.x, goal_.z - p.z);
    const float dist = glm::length(to);
    // Returning here also keeps a zero distance out of the division below.
    if (dist < arriveDistance) {
        Cancel(world);
        // Cancel leaves this flag alone, so only a real arrival sets it.
        arrived_ = true;
        return;
    }
    // Screen x is world x and screen up is world z; a full drag walks at full speed, a
    // short one slows down for the last metre so the player does not overshoot.
    const float radius = world.Service<engine::Input>().ScreenSize().x * 0.12f;
    // On a screen 1080 pixels wide the full drag is 129.6 pixels, and 0.5 m from the goal it is
    // 64.8.
    const float reach = glm::clamp(dist, 0.25f, 1.0f);
    finger_.Drag(world, to / dist * radius * reach);
}

}  // namespace app
