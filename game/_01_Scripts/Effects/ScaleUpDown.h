// ScaleUpDown: a pulse; the object scales up to a uniform size and back, forever.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

namespace farm {

/// Pulses its object's scale between its start scale and scaleAmount.
class ScaleUpDown : public engine::Component {
public:
    float scaleAmount = 1.5f;  // uniform scale at the top of the pulse
    float duration = 1;        // seconds, one way
    engine::Ease easeType = engine::Ease::Linear;

    void Start() override;
};

}  // namespace farm
