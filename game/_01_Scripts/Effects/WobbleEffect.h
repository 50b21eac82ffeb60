// WobbleEffect: an endless bob-and-rock loop (up, down, rock right, rock left, level).
#pragma once

#include "engine/core/Component.h"

namespace farm {

/// Bobs its object around its starting height and rocks it about z, forever.
class WobbleEffect : public engine::Component {
public:
    /// d: the loop lasts 3 × d seconds.
    float duration = 0.5f;
    /// Bob height above and below the start, metres.
    float strength = 0.1f;

    void Start() override;
};

}  // namespace farm
