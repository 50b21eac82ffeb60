#include "_01_Scripts/Input/JoystickController.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/core/World.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/services/Animator.h"
#include "engine/services/Input.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"

namespace farm::_01_Scripts::Input {

namespace {
// a / b clamped into 0–1; a zero or negative b counts as "all the way" for any positive a,
// so a missing size never turns into NaN speeds and positions.
float Fraction(float a, float b) {
    if (b > 0) return std::clamp(a / b, 0.0f, 1.0f);
    return a > 0 ? 1.0f : 0.0f;
}
}  // namespace

void JoystickController::Awake() {
    auto& log = engine::Log::Get();
    const std::string where = gameObject()->Path() + ": JoystickController ";
    if (!background) log.Warning(where + "has no background; the joystick has no radius");
    if (!joystickHandle) log.Warning(where + "has no joystickHandle");
    if (!playerTransform) log.Warning(where + "has no playerTransform; nothing moves");
    if (CanUseInput)
        world().assets().Use(CanUseInput);
    else
        log.Warning(where + "has no CanUseInput; input is always allowed");
    if (playerMovedOnce) world().assets().Use(playerMovedOnce);
    if (OnPlayerStartMoving) world().assets().Use(OnPlayerStartMoving);
    if (OnPlayerStoppedMoving) world().assets().Use(OnPlayerStoppedMoving);
}

void JoystickController::Start() {
    if (engine::UIImage* handle = joystickHandle.Get()) {
        const glm::vec3 p = handle->transform().position();
        _joystickStartPosition = {p.x, p.y};
    }
}

void JoystickController::Update() { CollectPointerEdge(); }

// A press seen before the joystick was switched off must not replay when it comes back.
void JoystickController::OnDisable() { pendingEdges_.clear(); }

// Presses and releases are per-frame; frames without a physics step would otherwise lose
// them, and a lost release leaves the player running with no finger on the screen.
void JoystickController::CollectPointerEdge() {
    const uint64_t frame = world().frameCount();
    if (frame == collectedFrame_) return;
    collectedFrame_ = frame;
    const engine::Input& input = world().Service<engine::Input>();
    if (input.PointerWentDown())
        pendingEdges_.push_back({true, input.PointerPosition()});
    else if (input.PointerWentUp())
        pendingEdges_.push_back({false, input.PointerPosition()});
}

void JoystickController::FixedUpdate() {
    CollectPointerEdge();
    if (CanUseInput && !CanUseInput->Value) {
        _isMousePressed = false;
        pendingEdges_.clear();  // presses made while input is revoked never count
        return;
    }
    // One press change per step, in the order they happened.
    if (!pendingEdges_.empty()) {
        const PointerEdge edge = pendingEdges_.front();
        pendingEdges_.pop_front();
        if (edge.down)
            Press(edge.position);
        else if (_isMousePressed)
            Release();
    }
    if (_isMousePressed) {
        const glm::vec2 pointer = world().Service<engine::Input>().PointerPosition();
        Move(pointer - (_tapPosition - _joystickStartPosition));
    }
}

void JoystickController::Press(glm::vec2 position) {
    _isMousePressed = true;
    _tapPosition = position;
    if (playerMovedOnce && !playerMovedOnce->Value) playerMovedOnce->SetMyValue(true);
}

void JoystickController::Release() {
    _isMousePressed = false;
    SetHandle(_joystickStartPosition);
    if (engine::Animator* animator = playerAnimator.Get()) {
        animator->SetFloat(Speed, 0);
        animator->SetBool(IsMoving, false);
    }
    _isPlayerMoving = false;
    if (OnPlayerStoppedMoving) OnPlayerStoppedMoving->RaiseEmpty();
}

void JoystickController::SetHandle(glm::vec2 screenPosition) {
    if (engine::UIImage* handle = joystickHandle.Get()) handle->transform().SetPosition({screenPosition, 0});
}

void JoystickController::Move(glm::vec2 p) {
    const engine::UIImage* base = background.Get();
    const float radius = base ? 0.5f * base->size.x : 0.0f;
    const float dt = world().deltaTime();

    const glm::vec2 offset = p - _joystickStartPosition;
    const float distance = glm::length(offset);
    const glm::vec2 u = distance > 0.00001f ? offset / distance : glm::vec2(0);

    SetHandle(_joystickStartPosition + u * (distance < radius ? distance : std::max(radius, 0.0f)));

    const float speed = minMovementSpeed + (maxMovementSpeed - minMovementSpeed) * Fraction(distance, radius);
    const glm::vec3 direction{u.x, 0, u.y};

    if (engine::Transform* player = playerTransform.Get()) {
        const glm::vec3 from = player->position();
        // 1% of the way to where the full speed would take it: the speeds are tuned for this.
        glm::vec3 to = from + direction * speed * dt * 0.01f;
        if (to != from) {
            auto* nav = world().FindService<engine::NavService>();
            if (nav && nav->HasMesh()) {
                const glm::vec3 onGround = nav->MoveAlongSurface(from, to);
                to = {onGround.x, from.y, onGround.z};  // the walk is planar; keep the height
            }
            player->SetPosition(to);
        }
        if (glm::length(u) > 0.1f) {
            const glm::quat target = engine::LookRotation(direction, engine::kUp);
            player->SetRotation(engine::RotateTowards(player->rotation(), target, rotationSpeed * dt));
        }
    }

    const bool moving = speed > 0.1f;
    if (engine::Animator* animator = playerAnimator.Get()) {
        animator->SetFloat(
            Speed, minAnimationSpeed + (maxAnimationSpeed - minAnimationSpeed) * Fraction(speed, maxMovementSpeed));
        animator->SetBool(IsMoving, moving);
    }
    const bool wasMoving = _isPlayerMoving;
    _isPlayerMoving = moving;
    if (!wasMoving && moving && OnPlayerStartMoving) OnPlayerStartMoving->RaiseEmpty();
}

}  // namespace farm::_01_Scripts::Input
