// ObjectMover: assembles a group piece by piece (each drops into its place in turn), then
// swaps the whole group for the finished object.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/base/Transform.h"
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

#include "GameTypes.h"

namespace engine {
class GameObject;
}

namespace farm::_01_Scripts::Effects {

/// Drops the children of parentObject into place one after another, then shows finalObject.
class ObjectMover : public engine::Component {
public:
    /// The group whose direct children are the pieces.
    engine::Ref<engine::Transform> parentObject;
    /// Shown at the end instead of the group; may be unset.
    engine::Ref<engine::GameObject> finalObject;
    float moveDuration = 1;            // seconds, one piece's drop
    float delayBetweenObjects = 0.5f;  // seconds between piece starts
    engine::Ease easeType = engine::Ease::OutCubic;
    float yOffset = 1;                 // metres above its place a piece drops from
    float delayBeforeFinalObject = 1;  // seconds after the last piece before the swap
    /// The pieces, in child order.
    std::vector<engine::Ref<engine::GameObject>> objectsToMove;

    void Awake() override;
    void Start() override;

private:
    friend void farm::RegisterEffectsTypes();

    void MoveObjects();
    void DisableParentObjectAndEnableFinalObject();

    int _currentIndex = 0;
    /// Each piece's world position as placed in the scene.
    std::vector<glm::vec3> _startPositions;
};

}  // namespace farm::_01_Scripts::Effects
