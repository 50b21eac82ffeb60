// GatheringChecker: on the player. When asked (the player stopped moving, or shortly after a
// gather ended with the player still standing) it looks into a small sphere in front of the
// player, picks the nearest ready gatherable and hands it to the gatherer of its type.
#pragma once

#include <array>
#include <cstdint>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"

namespace engine {
class Collider;
}
namespace farm::_01_Scripts::Characters {
class Player;
}
namespace farm::_01_Scripts::Gameplay {
class ItemCarrier;
class ItemType;
}  // namespace farm::_01_Scripts::Gameplay
namespace farm::_01_Scripts::Interfaces {
class IGatherable;
}

namespace farm::_01_Scripts::Collectables {

class Gatherer;

/// Finds what the player gathers next and starts one gather at a time.
class GatheringChecker : public engine::Component {
public:
    /// Physics layers searched for gatherables.
    uint32_t gatherLayer = 0;
    /// The player's carrier; no gathering without a free slot.
    engine::Ref<Gameplay::ItemCarrier> itemCarrier;
    /// No gathering while it cannot interact (sprayer equipped).
    engine::Ref<Characters::Player> player;
    Gameplay::ItemType* treeType = nullptr;
    engine::Ref<Gatherer> treeGatherer;
    Gameplay::ItemType* plantType = nullptr;
    engine::Ref<Gatherer> plantGatherer;
    /// Radius of the search sphere (metres).
    float gatherRadius = 0;
    /// Distance of the sphere's centre ahead of the checker along its forward (metres).
    float gatherRange = 0;

    static constexpr int MaxColliders = 10;

    /// Searches once and starts a gather if something ready is in reach. Bound in content
    /// to the player's stopped-moving event.
    void CheckForGathering();
    /// A gather is under way.
    bool IsGathering() const { return _isGathering; }

    void Awake() override;

private:
    friend void farm::RegisterCollectablesTypes();

    void GatherTypeByGatherer(Interfaces::IGatherable* toGather);
    void EndGatheringAndCheckAgain();

    bool _isGathering = false;
    /// Reused by every search, so a search allocates nothing.
    std::array<engine::Collider*, MaxColliders> _hitColliders{};
};

}  // namespace farm::_01_Scripts::Collectables
