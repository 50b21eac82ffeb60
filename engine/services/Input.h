// Input: the pointer as the game sees it, sampled once at the start of each frame.
//
// The window (mouse, touch) or, headless, a script or the bot queues pointer events at
// any time; the frame's sample takes them in order. At most one press change (down or up)
// is taken per frame, so a down and an up queued within one frame are both seen: the
// press for one frame, the release the next.
#pragma once

#include <deque>
#include <functional>

#include <glm/glm.hpp>

#include "engine/base/Event.h"
#include "engine/core/World.h"

namespace engine {

/// Pointer state for this frame and the queue that feeds it. A world service.
class Input final : public WorldSystem {
public:
    explicit Input(World& world);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- what the game reads (this frame's sample) ----------------------------------
    /// Pointer position in pixels, origin at the bottom-left of the screen.
    glm::vec2 PointerPosition() const { return position_; }
    /// The pointer went down in this frame.
    bool PointerWentDown() const { return wentDown_; }
    /// The pointer is down (including the frame it went down).
    bool PointerHeld() const { return held_; }
    /// The pointer went up in this frame.
    bool PointerWentUp() const { return wentUp_; }
    /// Where the pointer was at the end of the frame it last went down in (what a floating
    /// joystick takes as its centre).
    glm::vec2 PressPosition() const { return pressPosition_; }

    // ---- feeding (window, script, bot); positions in pixels, origin bottom-left -----
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp();
    void PointerUp(float x, float y);
    /// Events queued and not yet sampled.
    size_t PendingEvents() const { return queue_.size(); }

    /// Takes this frame's events from the queue (the world calls it at frame start).
    void Sample();
    void SampleInput(World&) override { Sample(); }

    // ---- screen ----------------------------------------------------------------------
    /// Screen size in pixels (default 1080 x 1920, portrait). Sizes below 1 are refused
    /// with a warning.
    void SetScreenSize(int width, int height);
    glm::vec2 ScreenSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    /// Raised with the new size (pixels) when it changes.
    Event<glm::vec2> OnScreenSizeChanged;

private:
    enum class Kind { Down, Move, Up };
    struct PointerEvent {
        Kind kind;
        glm::vec2 position;
        bool hasPosition;
    };
    void Queue(Kind kind, float x, float y, bool hasPosition);

    World& world_;
    std::deque<PointerEvent> queue_;
    glm::vec2 position_{0};
    glm::vec2 pressPosition_{0};
    bool wentDown_ = false, held_ = false, wentUp_ = false;
    int width_ = 1080, height_ = 1920;
};

}  // namespace engine
