// Bot: the autoplay player. It reads the store to decide what to do next (buy what it can
// afford, man a register while customers wait, collect the money piles, keep the shelves
// stocked, cure poisoned fields, load the merchant ship) and does it only through the
// pointer, as a person would with the floating joystick: press, drag toward where it wants
// to go, let go where standing still matters.
#pragma once

#include <memory>
#include <string>

#include "engine/core/World.h"

namespace app {

class Bot {
public:
    explicit Bot(engine::World& world);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    /// Decides and feeds the pointer for the coming frame; call once before each frame.
    void Tick();
    /// What it is doing now, e.g. "buy Tiles/CornFieldTile" ("" before its first decision).
    std::string Doing() const;
    /// With trace on, every new decision is printed to standard error with the game time.
    void SetTrace(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
