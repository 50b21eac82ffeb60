// From window points to the game's screen pixels, and the keyboard's virtual joystick.
//
// The game's screen has a configured size (the Input service's, 1080 x 1920 by default).
// The window shows it letterboxed: the largest rectangle of the screen's aspect that fits,
// centred, so what the game projects and what the player sees agree at any window size.
#pragma once

#include <glm/glm.hpp>

namespace engine {
class Input;
}

namespace render {

/// The part of the window the game's picture fills (window points, origin top-left).
struct Letterbox {
    glm::vec2 origin{0};
    glm::vec2 size{1};
};

/// The centred rectangle of the screen's aspect that fits in the window.
Letterbox FitLetterbox(glm::vec2 windowSize, glm::vec2 screenSize);

/// A window point (origin top-left) as a screen pixel (origin bottom-left), clamped to
/// the screen when the point lies in a bar.
glm::vec2 WindowToScreen(glm::vec2 windowPoint, const Letterbox& box, glm::vec2 screenSize);
/// A screen pixel (origin bottom-left) as a window point (origin top-left).
glm::vec2 ScreenToWindow(glm::vec2 screenPixel, const Letterbox& box, glm::vec2 screenSize);

/// WASD / arrow keys as a drag of the floating joystick: a press at a fixed point, the
/// pointer moved from there in the keys' direction, a release when no key is held.
/// The press and the first move go out in different frames, so the game sees the press
/// where the drag starts.
class KeyDrag {
public:
    /// Where the press lands, as a fraction of the screen (x, y from the bottom-left).
    static constexpr glm::vec2 kPressPoint{0.5f, 0.3f};
    /// How far the pointer is moved, as a fraction of the screen's width.
    static constexpr float kReach = 0.15f;

    /// Called once per frame with the held direction (x right, y up; -1, 0 or 1 each).
    /// Queues pointer events on input as the drag starts, turns or ends.
    void Update(glm::ivec2 direction, engine::Input& input);
    /// Ends a drag at once (focus lost, the mouse took over).
    void Cancel(engine::Input& input);
    /// The drag holds the pointer.
    bool Active() const { return state_ != State::Idle; }

private:
    enum class State { Idle, Pressed, Dragging };
    State state_ = State::Idle;
    glm::ivec2 direction_{0};
    glm::vec2 at_{0};  // where the pointer is now (screen pixels)
};

}  // namespace render
