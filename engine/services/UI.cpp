/*
 * Keeps screen-space canvases placed and scaled to fit the screen, and clamps image fill. Enabling
 * such a canvas subscribes it to the input service's size changes and places it at once; each
 * change places it again, until disabling unsubscribes it.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/services/Canvas.h"
#include "engine/services/Input.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

namespace engine {

void UIImage::SetFillAmount(float value) { fillAmount = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

float Canvas::UiScale(glm::vec2 screenSize) {
    const float shortSide = std::min(screenSize.x, screenSize.y), longSide = std::max(screenSize.x, screenSize.y);
    // The tighter side decides, whichever way the screen is turned: 1080x1920 and 1920x1080 both
    // give 1, and 540x1920 gives 0.5. A zero, negative or non-finite result falls back to 1.
    const float s = std::min(shortSide / 1080.0f, longSide / 1920.0f);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

void Canvas::Place() {
    if (renderMode != CanvasMode::ScreenSpace || !gameObject()) return;
    const glm::vec2 screen = world().Service<Input>().ScreenSize();
    const glm::vec2 p = ScreenOrigin(screen);
    transform().SetPosition({p.x, p.y, 0});
    if (scaleWithScreen) {
        const float s = UiScale(screen);
        transform().SetLocalScale({s, s, 1});
    }
}

void Canvas::OnEnable() {
    if (renderMode != CanvasMode::ScreenSpace) return;
    world().Service<Input>().OnScreenSizeChanged.Add(this, &Canvas::ScreenSizeChanged);
    Place();
}

void Canvas::OnDisable() {
    if (Input* input = world().FindService<Input>())
        input->OnScreenSizeChanged.Remove(this, &Canvas::ScreenSizeChanged);
}

void Canvas::ScreenSizeChanged(glm::vec2) { Place(); }

}  // namespace engine
