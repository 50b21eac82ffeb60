// ObjectFollower: an object that eases after a target's position and rotation in the
// physics step.
#pragma once

#include "engine/base/Object.h"
#include "engine/base/Transform.h"
#include "engine/core/Component.h"

namespace farm {

/// Smoothly follows targetTransform.
class ObjectFollower : public engine::Component {
public:
    engine::Ref<engine::Transform> targetTransform;
    float positionLerpSpeed = 5;  // per second
    float rotationLerpSpeed = 5;  // per second

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace farm
