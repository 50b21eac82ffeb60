// ObjectScaler: scales a list of objects up to full size one after another, once; enabling
// it again carries on from where it got to.
#pragma once

#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

#include "GameTypes.h"

namespace engine {
class GameObject;
}

namespace farm::_01_Scripts::Effects {

/// Grows objectsToScale to (1, 1, 1) in turn.
class ObjectScaler : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> objectsToScale;
    float scaleDuration = 1;  // seconds per object
    float latency = 0.5f;     // seconds between one object's end and the next one's start
    engine::Ease easeType = engine::Ease::OutCubic;

    void OnEnable() override;

private:
    friend void farm::RegisterEffectsTypes();

    void ScaleObjects();

    int _currentIndex = 0;  // never reset
};

}  // namespace farm::_01_Scripts::Effects
