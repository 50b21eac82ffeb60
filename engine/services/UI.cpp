#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/services/Canvas.h"
#include "engine/services/Input.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

namespace engine {

void UIImage::SetFillAmount(float value) { fillAmount = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

void Canvas::Place() {
    if (renderMode != CanvasMode::ScreenSpace || !gameObject()) return;
    const glm::vec2 p = ScreenOrigin(world().Service<Input>().ScreenSize());
    transform().SetPosition({p.x, p.y, 0});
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
