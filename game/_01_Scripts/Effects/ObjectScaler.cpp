#include "_01_Scripts/Effects/ObjectScaler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts::Effects {

void ObjectScaler::OnEnable() { ScaleObjects(); }

void ObjectScaler::ScaleObjects() {
    const auto index = static_cast<size_t>(_currentIndex);
    if (index >= objectsToScale.size()) return;
    // A missing object keeps its turn, so the others stay on their beat.
    if (engine::GameObject* object = objectsToScale[index].Get())
        engine::Tweens(world()).Scale(object->transform(), glm::vec3(1), scaleDuration).SetEase(easeType);
    ++_currentIndex;
    world().DelayedCall(
        scaleDuration + latency, [this] { ScaleObjects(); }, this);
}

}  // namespace farm::_01_Scripts::Effects
