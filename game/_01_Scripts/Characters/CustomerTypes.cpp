// Content registration of the customers: their walking and the customer itself.
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/services/Animator.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/Vector3Value.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"

namespace farm {

// RegisterCharactersTypes calls this through its own forward declaration, and Customer names it as
// a friend. The friendship is what allows pointers to private members such as _myTask below, so a
// change to this function's name, namespace or signature has to be made in those places too.
void RegisterCustomerTypes() {
    using farm::_01_Scripts::Characters::Customer;
    using farm::_01_Scripts::Characters::CustomerWalk;

    // The radius, area, waits and speeds are declared with a lower bound of 0, and 0 itself is
    // within the range. Each bound concerns its own field alone. The references, the roaming
    // centre and the wander flag carry no range.
    engine::Register<CustomerWalk>("CustomerWalk")
        .Field("animator", &CustomerWalk::animator)
        .Field("roamingRadius", &CustomerWalk::roamingRadius, engine::FieldRange::AtLeast(0))
        .Field("roamingAreaPerWalker", &CustomerWalk::roamingAreaPerWalker, engine::FieldRange::AtLeast(0))
        .Field("roamingWorldCenter", &CustomerWalk::roamingWorldCenter)
        .Field("minWaitTimeBetweenRandomWalks", &CustomerWalk::minWaitTimeBetweenRandomWalks,
               engine::FieldRange::AtLeast(0))
        .Field("maxWaitTimeBetweenRandomWalks", &CustomerWalk::maxWaitTimeBetweenRandomWalks,
               engine::FieldRange::AtLeast(0))
        .Field("normalWalkSpeed", &CustomerWalk::normalWalkSpeed, engine::FieldRange::AtLeast(0))
        .Field("reducedWalkSpeed", &CustomerWalk::reducedWalkSpeed, engine::FieldRange::AtLeast(0))
        .Field("_navAgent", &CustomerWalk::_navAgent)
        .Field("_targetToRotateTo", &CustomerWalk::_targetToRotateTo)
        .Field("ShouldWanderAround", &CustomerWalk::_shouldWanderAround)
        .Method("GoToPos", &CustomerWalk::GoToPos)
        .Method("SetTargetToRotateTowardsEnd", &CustomerWalk::SetTargetToRotateTowardsEnd)
        .Method("GoToRandomDestination", &CustomerWalk::GoToRandomDestination)
        .Method("SetToNormalSpeed", &CustomerWalk::SetToNormalSpeed)
        .Method("SetToReducedSpeed", &CustomerWalk::SetToReducedSpeed);

    // Besides the references, the table exposes running state that the class otherwise offers only
    // through getters. A task entered here does not last: Start runs SetupTask, which overwrites
    // _myTask with its own draw and then _taskNeedAmount. The two progress flags are not reset
    // there, so a customer that begins with IsTaskCompleted true would have CheckTask return at
    // once and never be sent to a register by it.
    engine::Register<Customer>("Customer")
        .Field("taskCanvas", &Customer::taskCanvas)
        .Field("taskImage", &Customer::taskImage)
        .Field("taskAmountTxt", &Customer::taskAmountTxt)
        .Field("myItemCarrier", &Customer::myItemCarrier)
        .Field("myWalkScript", &Customer::myWalkScript)
        .Field("_myTask", &Customer::_myTask)
        .Field("_taskNeedAmount", &Customer::_taskNeedAmount)
        .Field("IsTaskCompleted", &Customer::_isTaskCompleted)
        .Field("ShouldBeDestroyed", &Customer::_shouldBeDestroyed)
        .Method("GoToDestination", &Customer::GoToDestination)
        .Method("WanderAround", &Customer::WanderAround)
        .Method("SetTargetToRotateTo", &Customer::SetTargetToRotateTo)
        .Method("ActivateTaskUi", &Customer::ActivateTaskUi)
        .Method("ExitTheStore", &Customer::ExitTheStore);
}

}  // namespace farm
