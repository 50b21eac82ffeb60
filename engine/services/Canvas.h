// Canvas: the root of a group of UI elements (labels, images).
//
// A world-space canvas sits in the scene like any object (metres). A screen-space canvas
// places its own object at anchor × screen size + position, in pixels with the origin at
// the bottom-left, whenever it is enabled and when the screen size changes; so the world
// x, y of everything under it are screen pixels (keep its scale at 1). A screen canvas that
// scales with the screen is laid out for a 1080 x 1920 screen (either way round): its offset
// and its object's scale follow UiScale, so its HUD keeps its proportions at any size.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class CanvasMode : uint8_t { WorldSpace, ScreenSpace };

/// A UI root, in the world or on the screen.
class Canvas : public Component {
public:
    CanvasMode renderMode = CanvasMode::WorldSpace;
    /// Screen space: point of the screen the canvas hangs from, 0–1 per axis.
    glm::vec2 anchor{0, 0};
    /// Screen space: offset from the anchor in pixels.
    glm::vec2 position{0, 0};
    /// Higher draws on top.
    int sortOrder = 0;
    /// Screen space: offset and contents scale with UiScale(screen size).
    bool scaleWithScreen = false;

    /// How much larger than on a 1080 x 1920 screen (portrait or landscape) the HUD is drawn:
    /// the smaller of short side / 1080 and long side / 1920.
    static float UiScale(glm::vec2 screenSize);

    /// Screen space: where the canvas origin is for a screen size (pixels).
    glm::vec2 ScreenOrigin(glm::vec2 screenSize) const {
        return anchor * screenSize + position * (scaleWithScreen ? UiScale(screenSize) : 1.0f);
    }
    /// Screen space: puts the object at its screen origin now.
    void Place();

    void OnEnable() override;
    void OnDisable() override;

private:
    void ScreenSizeChanged(glm::vec2 size);
};

}  // namespace engine
