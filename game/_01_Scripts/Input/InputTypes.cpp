/*
 * Binds the joystick's members to string names in the engine's type registry. Object references
 * and tuning values are registered together with running state such as the press flag and the tap
 * position. The function has to stay in namespace farm with this signature, because
 * JoystickController names exactly it as a friend and some of the bound members are private.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/Animator.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Input/JoystickController.h"

namespace farm {

void RegisterInputTypes() {
    using farm::_01_Scripts::Input::JoystickController;

    // The string and the member can differ: "IsPlayerMoving" binds the private _isPlayerMoving,
    // since the class uses the plain name for its getter. AtLeast(0) bounds one value by itself
    // and doesn't order a minimum against its maximum.
    engine::Register<JoystickController>("JoystickController")
        .Field("background", &JoystickController::background)
        .Field("joystickHandle", &JoystickController::joystickHandle)
        .Field("playerTransform", &JoystickController::playerTransform)
        .Field("CanUseInput", &JoystickController::CanUseInput)
        .Field("playerMovedOnce", &JoystickController::playerMovedOnce)
        .Field("minMovementSpeed", &JoystickController::minMovementSpeed, engine::FieldRange::AtLeast(0))
        .Field("maxMovementSpeed", &JoystickController::maxMovementSpeed, engine::FieldRange::AtLeast(0))
        .Field("rotationSpeed", &JoystickController::rotationSpeed, engine::FieldRange::AtLeast(0))
        .Field("minAnimationSpeed", &JoystickController::minAnimationSpeed, engine::FieldRange::AtLeast(0))
        .Field("maxAnimationSpeed", &JoystickController::maxAnimationSpeed, engine::FieldRange::AtLeast(0))
        .Field("_joystickStartPosition", &JoystickController::_joystickStartPosition)
        .Field("_isMousePressed", &JoystickController::_isMousePressed)
        .Field("_tapPosition", &JoystickController::_tapPosition)
        .Field("playerAnimator", &JoystickController::playerAnimator)
        .Field("OnPlayerStartMoving", &JoystickController::OnPlayerStartMoving)
        .Field("OnPlayerStoppedMoving", &JoystickController::OnPlayerStoppedMoving)
        .Field("IsPlayerMoving", &JoystickController::_isPlayerMoving);
}

}  // namespace farm
