// ObjectWobble: a restless random jitter of an object's rotation around where it started,
// driven by Perlin noise.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace farm {

/// Jitters its object's rotation forever.
class ObjectWobble : public engine::Component {
public:
    float duration = 0.5f;  // seconds per wobble round
    float strength = 0.1f;  // kept for content; the jitter's size is fixed
    float frequency = 2;
    /// The rotation at start, around which it jitters.
    glm::quat startRot{1, 0, 0, 0};

    void Start() override;

private:
    void Wobble();

    int wobbleStep_ = 0;  // the round's integer tween value
};

}  // namespace farm
