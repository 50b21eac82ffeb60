// SlotGrid: the regular grid of slots on which produce beds, shelves, the money stack and
// the ship deck lay out their objects. A station computes its table once from its grid
// fields and its transform, then asks for slot n as it fills up.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Transform.h"

namespace engine {
class World;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class TweenSettingsValue;
}

namespace farm::_01_Scripts::Gameplay {

/// World placement of one slot.
struct SlotPlacement {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
};

/// The slot table and its numbering, shared by every station that lays objects on a grid.
class SlotGrid {
public:
    /// [layer][column][slot]: `height` layers of `width` columns of `depth` slots, in world
    /// values frozen when computed.
    using PlacingZones = std::vector<std::vector<std::vector<SlotPlacement>>>;

    /// A station's grid fields. Lengths are in the station's local units (its scale applies).
    struct Settings {
        int width = 0;
        float widthSpacing = 0;
        int depth = 0;
        float depthSpacing = 0;
        int height = 0;
        float heightSpacing = 0;
        float cellSize = 0;
    };

    /// One offset per layer, added as is (beds, money stack). A layer without an entry
    /// gets no offset, with a warning naming the station.
    static PlacingZones CalculatePlacingZones(const engine::Transform& station, const Settings& grid,
                                              std::span<const glm::vec3> layerOffsets);
    /// One offset per layer step, multiplied by the layer number (shelves, deck zones).
    static PlacingZones CalculatePlacingZones(const engine::Transform& station, const Settings& grid,
                                              const glm::vec3& layerOffset);
    /// From a station's own fields (width ... cellSize, and layerOffsets or layerOffset).
    template <class Station>
    static PlacingZones CalculatePlacingZones(const Station& station);

    /// Slot `index`, numbered depth first, then across width, then up the layers. An index
    /// outside the grid gives slot 0; an empty table gives the origin.
    static SlotPlacement GetPlacingZoneValue(const PlacingZones& zones, int index);

    /// Flies an item into its slot over the tuning's item placing motion (at once without a
    /// tuning); motions still running on it are completed first, without their callbacks.
    /// onLanded runs when the move ends.
    static void FlyIntoSlot(engine::World& world, engine::Transform& item, const SlotPlacement& slot,
                            const GameDataSystemScripts::TweenSettingsValue* tuning, std::function<void()> onLanded);

    /// Keeps one offset per layer: zeros appended, extra entries dropped from the end.
    static void KeepLayerOffsetsInStep(std::vector<glm::vec3>& layerOffsets, int height);

    /// width x depth x height of a station's grid fields; a negative side counts as none.
    template <class Station>
    static int SlotCount(const Station& s) {
        return std::max(0, s.width) * std::max(0, s.depth) * std::max(0, s.height);
    }

    template <class Station>
    static Settings SettingsOf(const Station& s) {
        return Settings{s.width, s.widthSpacing, s.depth, s.depthSpacing, s.height, s.heightSpacing, s.cellSize};
    }
};

template <class Station>
SlotGrid::PlacingZones SlotGrid::CalculatePlacingZones(const Station& station) {
    if constexpr (requires { station.layerOffsets; }) {
        return CalculatePlacingZones(station.transform(), SettingsOf(station),
                                     std::span<const glm::vec3>(station.layerOffsets));
    } else {
        return CalculatePlacingZones(station.transform(), SettingsOf(station), station.layerOffset);
    }
}

}  // namespace farm::_01_Scripts::Gameplay
