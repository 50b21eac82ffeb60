// The bot's hands: it walks the player to a goal through the pointer alone, as a person
// would with the floating joystick (press, drag along a planned path, let go where standing
// still matters), waits out camera showcases that lock the joystick, and walks the sprayer
// round a field. The only part of the bot that changes anything: the pointer.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "app/BotGoals.h"
#include "app/BotStoreView.h"
#include "app/BotWalkGrid.h"
#include "app/Steering.h"

namespace app::bot {

class PointerDriver {
public:
    PointerDriver(engine::World& world, const StoreView& view, WalkGrid& grid)
        : world_(world), view_(view), grid_(grid) {}

    enum class Step { Walking, Arrived, GaveUp };

    /// True when this frame belongs to the joystick's lock (or to the tap after it) and the
    /// bot should do nothing else.
    bool HoldFrame(const Goal& goal);
    /// Starts on a new goal: a station that serves once per visit is first stepped out of.
    void Begin(Goal& goal);
    /// One frame of walking the goal's path.
    Step Walk(const Goal& goal);
    /// One frame of the sprayer cure: moving round inside the field until it is healthy.
    void Loop(const Field* field);

    bool traceWalks = false;

private:
    void Plan(const Goal& goal);
    void Stop();
    void StepOutFirst(Goal& goal) const;
    void Unstick();
    /// Drags toward `to`; `reach` (0–1) is the share of full speed.
    void Drag(const glm::vec3& to, float reach);
    std::vector<CostArea> CostAreas(const Goal& goal) const;

    engine::World& world_;  // for the pointer only
    const StoreView& view_;
    WalkGrid& grid_;
    JoystickFinger finger_{{0.5f, 0.35f}};
    std::vector<glm::vec3> path_;
    size_t leg_ = 0;
    bool walking_ = false, tapPending_ = false, inputWasLocked_ = false;
    double progressAt_ = 0;
    float bestDistance_ = 0;
    int replans_ = 0;
    size_t loopIndex_ = 0;
};

}  // namespace app::bot
