/*
 * Converts points between the window and the game's screen through a letterbox, and turns held
 * keys into pointer events. FitLetterbox supplies the box both conversions need. KeyDrag is a
 * small state machine that sends at most one event per call, so Update must also be called with no
 * key held for the release to go out.
 */
#include "render/PointerMapping.h"

#include <algorithm>

#include "engine/services/Input.h"

namespace render {

Letterbox FitLetterbox(glm::vec2 windowSize, glm::vec2 screenSize) {
    // A degenerate size still yields a box of at least 1 by 1, which WindowToScreen can divide by.
    if (windowSize.x <= 0 || windowSize.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0)
        return {{0, 0}, glm::max(windowSize, glm::vec2(1))};
    // A 1000 x 1000 window with a 1080 x 1920 screen gives scale 0.52, size 562.5 x 1000 and
    // origin (218.75, 0).
    const float scale = std::min(windowSize.x / screenSize.x, windowSize.y / screenSize.y);
    const glm::vec2 size = screenSize * scale;
    return {(windowSize - size) * 0.5f, size};
}

glm::vec2 WindowToScreen(glm::vec2 windowPoint, const Letterbox& box, glm::vec2 screenSize) {
    const glm::vec2 t = glm::clamp((windowPoint - box.origin) / box.size, glm::vec2(0), glm::vec2(1));
    return {t.x * screenSize.x, (1 - t.y) * screenSize.y};
}

glm::vec2 ScreenToWindow(glm::vec2 screenPixel, const Letterbox& box, glm::vec2 screenSize) {
    const glm::vec2 t = screenPixel / glm::max(screenSize, glm::vec2(1));
    return {box.origin.x + t.x * box.size.x, box.origin.y + (1 - t.y) * box.size.y};
}

void KeyDrag::Update(glm::ivec2 direction, engine::Input& input) {
    direction = glm::clamp(direction, glm::ivec2(-1), glm::ivec2(1));
    const glm::vec2 screen = input.ScreenSize();
    const glm::vec2 press = kPressPoint * screen;
    const bool held = direction != glm::ivec2(0);
    switch (state_) {
        case State::Idle:
            if (!held) return;
            at_ = press;
            input.PointerDown(at_.x, at_.y);
            state_ = State::Pressed;
            direction_ = glm::ivec2(0);
            return;
        case State::Pressed:
        case State::Dragging:
            if (!held) {
                input.PointerUp(at_.x, at_.y);
                state_ = State::Idle;
                return;
            }
            if (state_ == State::Dragging && direction == direction_) return;
            // Measured from the press point, not the last position. Normalising gives diagonals
            // the same reach: 162 pixels on a 1080-wide screen.
            at_ = press + glm::normalize(glm::vec2(direction)) * (kReach * screen.x);
            input.PointerMove(at_.x, at_.y);
            direction_ = direction;
            state_ = State::Dragging;
            return;
    }
}

void KeyDrag::Cancel(engine::Input& input) {
    if (state_ == State::Idle) return;
    input.PointerUp(at_.x, at_.y);
    state_ = State::Idle;
}

}  // namespace render
