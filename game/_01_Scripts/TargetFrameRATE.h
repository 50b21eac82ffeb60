// Asks for the game's frame rate at start.
#pragma once

#include "engine/core/Component.h"

namespace farm {

/// Sets the target frame rate to 60 at start.
class TargetFrameRATE : public engine::Component {
public:
    void Start() override;
};

}  // namespace farm
