// CustomerExitFinder: a placeholder the tutorial's scene objects carry; it has no behaviour of its own.
#pragma once

#include "engine/core/Component.h"

namespace farm::_01_Scripts::Onboard {

/// Placeholder component: its start and per-frame hooks are empty.
class CustomerExitFinder : public engine::Component {
public:
    void Start() override;
    void Update() override;
};

}  // namespace farm::_01_Scripts::Onboard
