/*
 * Tweens a marker's scale and colour when a player-tagged collider enters the trigger, and back
 * when it leaves. Start captures the resting scale and colour that the exit tween returns to, so
 * it must read them before any tween changes the marker.
 */
#include "_01_Scripts/Effects/ScaleEvent.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/MeshRenderer.h"

namespace farm {

void ScaleEvent::Start() {
    engine::GameObject* marker = groundPointer.Get();
    if (!marker) {
        engine::Log::Get().Warning(gameObject()->Path() + ": ScaleEvent has no groundPointer; it does nothing");
        return;
    }
    originalScale = marker->transform().localScale();
    material = marker->GetComponent<engine::MeshRenderer>();
    // Without a renderer the colour half is skipped here and in TweenTo, while scaling still
    // works.
    if (engine::MeshRenderer* renderer = material.Get())
        originalColor = renderer->GetColor(engine::MeshRenderer::kBaseColor);
    else
        engine::Log::Get().Warning(marker->Path() + ": the ScaleEvent marker has no MeshRenderer; it is only scaled");
}

void ScaleEvent::OnTriggerEnter(engine::Collider& other) {
    // Colliders with other tags are ignored on entry and exit alike.
    if (other.gameObject()->CompareTag(kPlayerTag)) TweenTo(newScale, toColor);
}

void ScaleEvent::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject()->CompareTag(kPlayerTag)) TweenTo(originalScale, originalColor);
}

void ScaleEvent::TweenTo(const glm::vec3& scale, const glm::vec4& color) {
    // Looked up on each call, which also covers a marker that was never set.
    engine::GameObject* marker = groundPointer.Get();
    if (!marker) return;
    auto& tweens = engine::Tweens(world());
    tweens.Scale(marker->transform(), scale, duration).SetEase(scaleEaseType);
    if (engine::MeshRenderer* renderer = material.Get()) {
        // Captured by value, because the tween calls these functions after this method has
        // returned.
        engine::Ref<engine::MeshRenderer> target(renderer);
        tweens
            .Color(
                renderer, [target] { return target->GetColor(engine::MeshRenderer::kBaseColor); },
                [target](const glm::vec4& c) { target->SetColor(engine::MeshRenderer::kBaseColor, c); }, color,
                colorTransitionDuration)
            .SetEase(colorEaseType);
    }
}

}  // namespace farm
