// JoystickController: the floating on-screen joystick. Touch anywhere and drag: the player
// walks and turns in the drag direction, faster the farther the finger is from where it
// touched, up to half the joystick's width.
#pragma once

#include <deque>
#include <string>

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/base/Transform.h"
#include "engine/core/Component.h"

#include "GameTypes.h"

namespace engine {
class Animator;
class UIImage;
}  // namespace engine
namespace farm::_01_Scripts::GameDataSystemScripts {
class BoolValue;
}
namespace farm::DataSystem {
class GameEvent;
}

namespace farm::_01_Scripts::Input {

/// Reads the pointer, draws the knob, moves, turns and animates the player.
class JoystickController : public engine::Component {
public:
    /// The joystick's base on a screen canvas; half its width (pixels) is the radius.
    engine::Ref<engine::UIImage> background;
    /// The knob that follows the finger.
    engine::Ref<engine::UIImage> joystickHandle;
    /// Moved and turned by the drag.
    engine::Ref<engine::Transform> playerTransform;
    /// Shared input permission; false freezes the joystick (camera showcases, tutorial).
    GameDataSystemScripts::BoolValue* CanUseInput = nullptr;
    /// Set true at the first touch of the game.
    GameDataSystemScripts::BoolValue* playerMovedOnce = nullptr;
    /// Speed at zero drag and at full drag (the advance per step is 1% of speed × step).
    float minMovementSpeed = 0;
    float maxMovementSpeed = 0;
    /// Turning rate, degrees per second.
    float rotationSpeed = 0;
    /// Walk animation rate at zero speed and at maxMovementSpeed.
    float minAnimationSpeed = 0;
    float maxAnimationSpeed = 0;
    engine::Ref<engine::Animator> playerAnimator;
    DataSystem::GameEvent* OnPlayerStartMoving = nullptr;
    DataSystem::GameEvent* OnPlayerStoppedMoving = nullptr;

    /// Animation parameters: "Speed" (float) and "IsMoving" (bool).
    static inline const std::string Speed{"Speed"};
    static inline const std::string IsMoving{"IsMoving"};

    /// The player is moving (a drag is held with a speed above 0.1).
    bool IsPlayerMoving() const { return _isPlayerMoving; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    friend void farm::RegisterInputTypes();

    struct PointerEdge {
        bool down;
        glm::vec2 position;
    };

    /// Takes this frame's press or release once, whether or not the frame has a physics step.
    void CollectPointerEdge();
    void Press(glm::vec2 position);
    void Release();
    /// One step of movement toward screen point p (pixels).
    void Move(glm::vec2 p);
    void SetHandle(glm::vec2 screenPosition);

    glm::vec2 _joystickStartPosition{0};
    bool _isMousePressed = false;
    glm::vec2 _tapPosition{0};
    bool _isPlayerMoving = false;

    std::deque<PointerEdge> pendingEdges_;
    uint64_t collectedFrame_ = 0;
};

}  // namespace farm::_01_Scripts::Input
