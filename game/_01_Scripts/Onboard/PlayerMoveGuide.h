// PlayerMoveGuide: a placeholder the tutorial's scene objects carry; it has no behaviour of its own.
#pragma once

#include "engine/core/Component.h"

namespace farm::_01_Scripts::Onboard {

/// Placeholder component: no hooks of its own.
class PlayerMoveGuide : public engine::Component {};

}  // namespace farm::_01_Scripts::Onboard
