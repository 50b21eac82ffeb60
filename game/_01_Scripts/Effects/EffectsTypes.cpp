/*
 * Describes the effect components to the engine's type registry, tying each one's text name and
 * field names to its members. The easing name table is filled first, then the components are
 * registered one after another. Configuration and some runtime state are both listed, and lower
 * bounds of zero are attached to chosen fields such as durations and speeds.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/Camera.h"
#include "engine/services/MeshRenderer.h"

#include "_01_Scripts/Effects/CartMovement.h"
#include "_01_Scripts/Effects/FaceCamera.h"
#include "_01_Scripts/Effects/ObjectFollower.h"
#include "_01_Scripts/Effects/ObjectMover.h"
#include "_01_Scripts/Effects/ObjectScaler.h"
#include "_01_Scripts/Effects/ObjectWobble.h"
#include "_01_Scripts/Effects/ScaleEvent.h"
#include "_01_Scripts/Effects/ScaleUpDown.h"
#include "_01_Scripts/Effects/WobbleEffect.h"

namespace farm {

void RegisterEffectsTypes() {
    // Easings are written by name in content ("OutCubic").
    auto& eases = engine::EnumNames<engine::Ease>::Table();
    // The table is shared through a reference, so it is filled only while empty; a second call
    // adds no duplicate names.
    if (eases.empty())
        for (int i = 0; i < engine::kEaseCount; ++i) {
            // The cast relies on the easing values running without gaps from 0 to kEaseCount - 1.
            const auto e = static_cast<engine::Ease>(i);
            eases.emplace_back(engine::EaseName(e), e);
        }

    // minRotationAngle carries no lower bound, so the tilt range may reach below zero, while
    // maxRotationAngle may not. The last five fields are working state: Start overwrites both
    // angles and rotationSpeed, and lastPlayerPosition too when a player is set.
    engine::Register<CartMovement>("CartMovement")
        .Field("playerTransform", &CartMovement::playerTransform)
        .Field("offset", &CartMovement::offset)
        .Field("positionLerpSpeed", &CartMovement::positionLerpSpeed, engine::FieldRange::AtLeast(0))
        .Field("rotationLerpSpeed", &CartMovement::rotationLerpSpeed, engine::FieldRange::AtLeast(0))
        .Field("childTransform", &CartMovement::childTransform)
        .Field("leftWheel", &CartMovement::leftWheel)
        .Field("rightWheel", &CartMovement::rightWheel)
        .Field("minRotationAngle", &CartMovement::minRotationAngle)
        .Field("maxRotationAngle", &CartMovement::maxRotationAngle, engine::FieldRange::AtLeast(0))
        .Field("minRotationSpeed", &CartMovement::minRotationSpeed, engine::FieldRange::AtLeast(0))
        .Field("maxRotationSpeed", &CartMovement::maxRotationSpeed, engine::FieldRange::AtLeast(0))
        .Field("wheelRotationSpeed", &CartMovement::wheelRotationSpeed, engine::FieldRange::AtLeast(0))
        .Field("leftWheelRotationAxis", &CartMovement::leftWheelRotationAxis)
        .Field("rightWheelRotationAxis", &CartMovement::rightWheelRotationAxis)
        .Field("lastPlayerPosition", &CartMovement::lastPlayerPosition)
        .Field("isPlayerMoving", &CartMovement::isPlayerMoving)
        .Field("currentRotationAngle", &CartMovement::currentRotationAngle)
        .Field("targetRotationAngle", &CartMovement::targetRotationAngle)
        .Field("rotationSpeed", &CartMovement::rotationSpeed, engine::FieldRange::AtLeast(0));

    // Start replaces mainCamera with the world's main camera whatever was stored here. The cached
    // values used to skip repeated turns are left unregistered.
    engine::Register<FaceCamera>("FaceCamera").Field("mainCamera", &FaceCamera::mainCamera);

    // A speed of 0 is allowed and freezes that part of the motion, since the blend factor becomes
    // 0.
    engine::Register<ObjectFollower>("ObjectFollower")
        .Field("targetTransform", &ObjectFollower::targetTransform)
        .Field("positionLerpSpeed", &ObjectFollower::positionLerpSpeed, engine::FieldRange::AtLeast(0))
        .Field("rotationLerpSpeed", &ObjectFollower::rotationLerpSpeed, engine::FieldRange::AtLeast(0));

    using _01_Scripts::Effects::ObjectMover;
    // _currentIndex and _startPositions are private, so this function must stay a friend of
    // ObjectMover. Awake appends to objectsToMove without clearing it, so entries already there
    // come before the group's children, whereas _startPositions is rebuilt in Start. yOffset has
    // no bound: a negative one makes pieces rise into place.
    engine::Register<ObjectMover>("ObjectMover")
        .Field("parentObject", &ObjectMover::parentObject)
        .Field("finalObject", &ObjectMover::finalObject)
        .Field("moveDuration", &ObjectMover::moveDuration, engine::FieldRange::AtLeast(0))
        .Field("delayBetweenObjects", &ObjectMover::delayBetweenObjects, engine::FieldRange::AtLeast(0))
        .Field("easeType", &ObjectMover::easeType)
        .Field("yOffset", &ObjectMover::yOffset)
        .Field("delayBeforeFinalObject", &ObjectMover::delayBeforeFinalObject, engine::FieldRange::AtLeast(0))
        .Field("_currentIndex", &ObjectMover::_currentIndex)
        .Field("objectsToMove", &ObjectMover::objectsToMove)
        .Field("_startPositions", &ObjectMover::_startPositions);

    // startRot is overwritten in Start with the object's rotation at that moment. The private step
    // counter is not registered, as each round resets it.
    engine::Register<ObjectWobble>("ObjectWobble")
        .Field("duration", &ObjectWobble::duration, engine::FieldRange::AtLeast(0))
        .Field("strength", &ObjectWobble::strength)
        .Field("frequency", &ObjectWobble::frequency)
        .Field("startRot", &ObjectWobble::startRot);

    // originalScale is taken from the marker in Start, and originalColor from its renderer when
    // there is one, so stored values for them do not last in that case. Both durations may be 0,
    // which is also their default.
    engine::Register<ScaleEvent>("ScaleEvent")
        .Field("originalScale", &ScaleEvent::originalScale)
        .Field("material", &ScaleEvent::material)
        .Field("originalColor", &ScaleEvent::originalColor)
        .Field("newScale", &ScaleEvent::newScale)
        .Field("duration", &ScaleEvent::duration, engine::FieldRange::AtLeast(0))
        .Field("groundPointer", &ScaleEvent::groundPointer)
        .Field("fromColor", &ScaleEvent::fromColor)
        .Field("toColor", &ScaleEvent::toColor)
        .Field("colorTransitionDuration", &ScaleEvent::colorTransitionDuration, engine::FieldRange::AtLeast(0))
        .Field("scaleEaseType", &ScaleEvent::scaleEaseType)
        .Field("colorEaseType", &ScaleEvent::colorEaseType);

    // Only the duration is bounded; strength may take either sign.
    engine::Register<WobbleEffect>("WobbleEffect")
        .Field("duration", &WobbleEffect::duration, engine::FieldRange::AtLeast(0))
        .Field("strength", &WobbleEffect::strength);

    using _01_Scripts::Effects::ObjectScaler;
    // latency is unbounded because it is added to scaleDuration: 1 with -0.25 starts the next
    // object after 0.75 seconds, before the previous one has finished. _currentIndex is private
    // and reachable here through the friend declaration; it decides which object is scaled first.
    engine::Register<ObjectScaler>("ObjectScaler")
        .Field("objectsToScale", &ObjectScaler::objectsToScale)
        .Field("scaleDuration", &ObjectScaler::scaleDuration, engine::FieldRange::AtLeast(0))
        .Field("latency", &ObjectScaler::latency)
        .Field("easeType", &ObjectScaler::easeType)
        .Field("_currentIndex", &ObjectScaler::_currentIndex);

    // scaleAmount has no bound, so a value below 1 makes a unit-sized object shrink and return
    // instead of grow.
    engine::Register<ScaleUpDown>("ScaleUpDown")
        .Field("scaleAmount", &ScaleUpDown::scaleAmount)
        .Field("duration", &ScaleUpDown::duration, engine::FieldRange::AtLeast(0))
        .Field("easeType", &ScaleUpDown::easeType);
}

}  // namespace farm
