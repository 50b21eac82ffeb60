/*
 * Queues pointer events as they arrive and turns them into per-frame state when sampled. The
 * object registers itself with the world as a system and removes itself on destruction, so the
 * world must outlive it.
 */
#include "engine/services/Input.h"

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace engine {

Input::Input(World& world) : world_(world) { world_.AddSystem(this, SystemOrder::Input); }

Input::~Input() { world_.RemoveSystem(this); }

void Input::Queue(Kind kind, float x, float y, bool hasPosition) {
    if (hasPosition && !(std::isfinite(x) && std::isfinite(y))) {
        Log::Get().Warning("Input: pointer event with a position that is not a number ignored");
        return;
    }
    queue_.push_back({kind, {x, y}, hasPosition});
}

void Input::PointerDown(float x, float y) { Queue(Kind::Down, x, y, true); }
void Input::PointerMove(float x, float y) { Queue(Kind::Move, x, y, true); }
void Input::PointerUp() { Queue(Kind::Up, 0, 0, false); }
void Input::PointerUp(float x, float y) { Queue(Kind::Up, x, y, true); }

void Input::Sample() {
    wentDown_ = wentUp_ = false;
    bool changed = false;  // one press change per frame; the next waits for the next frame
    // A Down and Up queued together take two samples: the first reports the press, the second the
    // release, so a quick tap is not lost. Moves and repeated Downs or Ups are no change and do
    // not end the loop.
    while (!queue_.empty()) {
        const PointerEvent& e = queue_.front();
        const bool isChange = (e.kind == Kind::Down && !held_) || (e.kind == Kind::Up && held_);
        // Leaves before taking the position, so a waiting event does not move the pointer early.
        if (isChange && changed) break;
        if (e.hasPosition) position_ = e.position;
        if (isChange) {
            changed = true;
            held_ = e.kind == Kind::Down;
            wentDown_ = held_;
            wentUp_ = !held_;
        }
        queue_.pop_front();
    }
    if (wentDown_) pressPosition_ = position_;
}

void Input::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Get().Warning("Input: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                           " refused; keeping " + std::to_string(width_) + "x" + std::to_string(height_));
        return;
    }
    // Listeners hear only real changes, and after both fields are set.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    OnScreenSizeChanged.Invoke(ScreenSize());
}

}  // namespace engine
