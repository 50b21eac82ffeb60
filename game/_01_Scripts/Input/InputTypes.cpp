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

    engine::Register<JoystickController>("JoystickController")
        .Field("background", &JoystickController::background)
        .Field("joystickHandle", &JoystickController::joystickHandle)
        .Field("playerTransform", &JoystickController::playerTransform)
        .Field("CanUseInput", &JoystickController::CanUseInput)
        .Field("playerMovedOnce", &JoystickController::playerMovedOnce)
        .Field("minMovementSpeed", &JoystickController::minMovementSpeed)
        .Field("maxMovementSpeed", &JoystickController::maxMovementSpeed)
        .Field("rotationSpeed", &JoystickController::rotationSpeed)
        .Field("minAnimationSpeed", &JoystickController::minAnimationSpeed)
        .Field("maxAnimationSpeed", &JoystickController::maxAnimationSpeed)
        .Field("_joystickStartPosition", &JoystickController::_joystickStartPosition)
        .Field("_isMousePressed", &JoystickController::_isMousePressed)
        .Field("_tapPosition", &JoystickController::_tapPosition)
        .Field("playerAnimator", &JoystickController::playerAnimator)
        .Field("OnPlayerStartMoving", &JoystickController::OnPlayerStartMoving)
        .Field("OnPlayerStoppedMoving", &JoystickController::OnPlayerStoppedMoving)
        .Field("IsPlayerMoving", &JoystickController::_isPlayerMoving);
}

}  // namespace farm
