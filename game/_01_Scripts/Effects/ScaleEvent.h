// ScaleEvent: a floor marker that grows and takes another colour while the player stands in
// its trigger, and goes back when the player leaves.
#pragma once

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace farm {

/// Scales and tints groundPointer while a "Player" collider is inside the trigger.
class ScaleEvent : public engine::Component {
public:
    static inline const char* const kPlayerTag = "Player";

    // Runtime, taken at start.
    glm::vec3 originalScale{1};
    /// The marker's renderer; its own (instance) colour is what gets tinted.
    engine::Ref<engine::MeshRenderer> material;
    glm::vec4 originalColor{1};

    /// Local scale while the player is inside.
    glm::vec3 newScale{1};
    float duration = 0;  // seconds, scale tween
    /// The marker that is scaled and tinted.
    engine::Ref<engine::GameObject> groundPointer;
    glm::vec4 fromColor{1};  // kept for content; the tint starts from the current colour
    /// "_BaseColor" while the player is inside.
    glm::vec4 toColor{1};
    float colorTransitionDuration = 0;  // seconds, colour tween
    engine::Ease scaleEaseType = engine::Ease::Linear;
    engine::Ease colorEaseType = engine::Ease::Linear;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    /// Both tweens toward (scale, colour); running ones are left to be taken over.
    void TweenTo(const glm::vec3& scale, const glm::vec4& color);
};

}  // namespace farm
