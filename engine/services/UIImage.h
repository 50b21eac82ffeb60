// UIImage: a picture on a canvas, optionally filled only in part (progress rings and bars).
// Its enabled flag is the component's own.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

/// A sprite drawn on a canvas.
class UIImage : public Component {
public:
    std::string sprite;
    /// Part of the picture drawn, 0–1.
    float fillAmount = 1;
    glm::vec4 color{1};
    /// Width and height: pixels on a screen canvas, metres on a world canvas.
    glm::vec2 size{100, 100};

    /// Clamped into 0–1; a value that is not a number is taken as 0.
    void SetFillAmount(float value);
    float FillAmount() const { return fillAmount; }
    void SetSprite(std::string name) { sprite = std::move(name); }
};

}  // namespace engine
