#include "_01_Scripts/Collectables/GatheringChecker.h"

#include <limits>
#include <span>
#include <string>

#include <glm/glm.hpp>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/physics/Collider.h"

#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Collectables/Gatherer.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Interfaces/IGatherable.h"

namespace farm::_01_Scripts::Collectables {

namespace {
constexpr double kCheckAgainDelay = 0.1;  // seconds of game time after a gather ends
}

void GatheringChecker::Awake() {
    auto& log = engine::Log::Get();
    const std::string where = gameObject()->Path() + ": GatheringChecker ";
    if (!itemCarrier) log.Warning(where + "has no itemCarrier; it never gathers");
    if (!player) log.Warning(where + "has no player; it never gathers");
    if (gatherLayer == 0) log.Warning(where + "has an empty gatherLayer; it finds nothing");
    _hitColliders.fill(nullptr);
}

void GatheringChecker::CheckForGathering() {
    if (_isGathering) return;
    const Gameplay::ItemCarrier* carrier = itemCarrier.Get();
    // Below zero is as full as zero.
    if (!carrier || carrier->FreeCarryingSlots() <= 0) return;
    const Characters::Player* owner = player.Get();
    if (!owner || !owner->CanDoInteractions()) return;

    const engine::Transform& self = transform();
    const glm::vec3 centre = self.position() + self.forward() * gatherRange;
    const int hits = world().Service<engine::PhysicsService>().OverlapSphere(
        centre, gatherRadius, gatherLayer, std::span<engine::Collider*>(_hitColliders));
    if (hits < 1) return;

    Interfaces::IGatherable* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < hits; ++i) {
        engine::Collider* hit = _hitColliders[static_cast<size_t>(i)];
        auto* g = hit ? hit->gameObject()->GetComponent<Interfaces::IGatherable>() : nullptr;
        if (!g || !g->IsGatherable()) continue;
        const engine::Transform* at = g->GetMyTransform();
        if (!at) continue;
        const float d = glm::distance(self.position(), at->position());
        // Strictly nearer: on a tie the earlier hit stays.
        if (d < bestDistance) {
            best = g;
            bestDistance = d;
        }
    }
    // The buffer is not read again until the next search; drop what it points at.
    _hitColliders.fill(nullptr);
    if (best) GatherTypeByGatherer(best);
}

void GatheringChecker::GatherTypeByGatherer(Interfaces::IGatherable* toGather) {
    Gameplay::ItemType* type = toGather->GetMyType();
    // An untyped gatherable would match an unset type; it is nobody's.
    if (!type) return;
    Gatherer* gatherer = nullptr;
    if (type == treeType)
        gatherer = treeGatherer.Get();
    else if (type == plantType)
        gatherer = plantGatherer.Get();
    // No gatherer for it: the checker stays free.
    if (!gatherer) return;
    _isGathering = true;
    gatherer->GatherGatherable(toGather, [self = engine::Ref<GatheringChecker>(this)] {
        if (GatheringChecker* checker = self.Get()) checker->EndGatheringAndCheckAgain();
    });
}

void GatheringChecker::EndGatheringAndCheckAgain() {
    _isGathering = false;
    Characters::Player* standing = Characters::Player::Instance();
    // A walking player searches again when it stops.
    if (!standing || standing->IsMoving()) return;
    world().DelayedCall(
        kCheckAgainDelay, [this] { CheckForGathering(); }, this, false, engine::Clock::Game);
}

}  // namespace farm::_01_Scripts::Collectables
