/*
 * Describes the character classes to the type registry by tying name strings to fields and
 * methods. Player is described here; customers and stockers have their own functions, called at
 * the end.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/Animator.h"

#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/Cart.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Input/JoystickController.h"

namespace farm {

void RegisterCustomerTypes();
void RegisterStockerTypes();

// One block per character class, in the order of the subsystem.
void RegisterCharactersTypes() {
    using namespace farm::_01_Scripts::Characters;

    // A registered name need not match its member: "CanDoInteractions" is bound to
    // _canDoInteractions. Renaming the member only means changing the pointer here, while changing
    // the string changes the name the registry knows.
    engine::Register<Player>("Player")
        .Field("playerMoney", &Player::playerMoney)
        .Field("myItemCarrier", &Player::myItemCarrier)
        .Field("myJoystickController", &Player::myJoystickController)
        .Field("animator", &Player::animator)
        .Field("sickleObj", &Player::sickleObj)
        .Field("CanDoInteractions", &Player::_canDoInteractions)
        .Field("myCart", &Player::myCart)
        .Field("_fieldsEntered", &Player::_fieldsEntered)
        .Method("GiveMoney", &Player::GiveMoney)
        .Method("TakeMoney", &Player::TakeMoney)
        .Method("ReorderItemsPositions", &Player::ReorderItemsPositions)
        .Method("EquipSprayer", &Player::EquipSprayer)
        .Method("ActivateSprayer", &Player::ActivateSprayer);

    RegisterCustomerTypes();
    RegisterStockerTypes();
}

}  // namespace farm
