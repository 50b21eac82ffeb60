// TextLabel: a line of text the UI draws (prices, counters, timers).
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

/// Text shown on a canvas.
class TextLabel : public Component {
public:
    std::string text;
    glm::vec4 color{1};
    float fontSize = 36;  // pixels on a screen canvas; scaled with the canvas in the world

    void SetText(std::string value) { text = std::move(value); }
    const std::string& Text() const { return text; }
};

}  // namespace engine
