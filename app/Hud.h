// Hud: what the window's HUD shows of the game, read each frame — the money, the carried
// stack's count, tutorial markers and the next goal to point at, money popping over a pile
// or a tile, and tiles bought or upgraded a moment ago. It only reads the game.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "render/HudLayout.h"

namespace app {

class HudReader {
public:
    explicit HudReader(engine::World& world) : world_(world) {}
    void Read(render::HudWorld& out);

private:
    struct Pop {
        glm::vec3 position{0};
        int amount = 0;
        double at = 0;     // the last unit joined
        double start = 0;  // it appeared
    };
    struct Party {
        glm::vec3 position{0};
        std::string text;
        std::vector<engine::Ref<engine::GameObject>> objects;
        bool grow = false;
        double at = 0;
    };
    void Celebrate(glm::vec3 at, std::string text, engine::GameObject* o, bool grow, double now);
    void AddPop(uint64_t key, glm::vec3 at, int amount, double now);

    engine::World& world_;
    std::map<uint64_t, int> shownPrice_;  // tiles and zones: the price they showed last
    std::map<uint64_t, bool> unlocked_;   // tiles: unlocked when last read
    std::map<uint64_t, int> level_;       // upgrade zones: level when last read
    std::map<uint64_t, Pop> pops_;
    struct Landing {
        bool flying = false;
        double at = -1;  // when it reached its slot
    };
    std::map<uint64_t, Landing> landings_;  // items on the player's stack
    std::vector<Party> parties_;
    int money_ = 0;
    bool moneyKnown_ = false;
    double lastTime_ = -1;
};

}  // namespace app
