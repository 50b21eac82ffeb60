/*
 * Turns a station's grid fields into a table of world placements, looks slots up by a running
 * number, and flies items into them. Both public ways of computing a table share one builder and
 * differ only in how a layer's extra offset is found. The table does not follow the station
 * afterwards, so a station that moves or changes its grid has to compute it again.
 */
#include "_01_Scripts/Gameplay/SlotGrid.h"

#include <cstdint>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"

#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"

namespace farm::_01_Scripts::Gameplay {

namespace {

std::string StationName(const engine::Transform& station) {
    if (auto* object = dynamic_cast<engine::GameObject*>(station.Owner())) return object->Path();
    return "a station";
}

// layerShift(l) is the extra local offset of layer l.
template <class LayerShift>
SlotGrid::PlacingZones Build(const engine::Transform& station, const SlotGrid::Settings& grid, LayerShift layerShift) {
    SlotGrid::PlacingZones zones;
    // The pitch runs from one slot's origin to the next: a cell of 1 with spacing 0.25 puts slots
    // at 0, 1.25 and 2.5. The grid grows from the station's origin along its positive axes and is
    // not centred on it.
    const float pitchX = grid.cellSize + grid.widthSpacing;
    const float pitchY = grid.cellSize + grid.heightSpacing;
    const float pitchZ = grid.cellSize + grid.depthSpacing;
    for (int l = 0; l < grid.height; ++l) {
        const glm::quat rotation = station.rotation();
        const glm::vec3 shift = layerShift(l);
        auto& layer = zones.emplace_back();
        for (int x = 0; x < grid.width; ++x) {
            auto& column = layer.emplace_back();
            for (int z = 0; z < grid.depth; ++z) {
                const glm::vec3 local{pitchX * static_cast<float>(x) + shift.x,
                                      pitchY * static_cast<float>(l) + shift.y,
                                      pitchZ * static_cast<float>(z) + shift.z};
                column.push_back(SlotPlacement{station.TransformPoint(local), rotation});
            }
        }
    }
    return zones;
}

}  // namespace

SlotGrid::PlacingZones SlotGrid::CalculatePlacingZones(const engine::Transform& station, const Settings& grid,
                                                       std::span<const glm::vec3> layerOffsets) {
    // Testing the height first keeps a negative one from turning into a huge unsigned number in
    // the cast.
    if (grid.height > 0 && layerOffsets.size() < static_cast<size_t>(grid.height)) {
        engine::Log::Get().Warning(StationName(station) + ": layerOffsets has " + std::to_string(layerOffsets.size()) +
                                   " entries for height " + std::to_string(grid.height) +
                                   "; the layers without one get no offset");
    }
    return Build(station, grid, [&](int l) {
        const size_t i = static_cast<size_t>(l);
        return i < layerOffsets.size() ? layerOffsets[i] : glm::vec3(0);
    });
}

SlotGrid::PlacingZones SlotGrid::CalculatePlacingZones(const engine::Transform& station, const Settings& grid,
                                                       const glm::vec3& layerOffset) {
    // Layer 0 is not shifted, layer 1 by one offset, layer 2 by two.
    return Build(station, grid, [&](int l) { return layerOffset * static_cast<float>(l); });
}

SlotPlacement SlotGrid::GetPlacingZoneValue(const PlacingZones& zones, int index) {
    if (zones.empty() || zones[0].empty() || zones[0][0].empty()) return SlotPlacement{};
    const int64_t h = static_cast<int64_t>(zones.size());
    const int64_t w = static_cast<int64_t>(zones[0].size());
    const int64_t d = static_cast<int64_t>(zones[0][0].size());
    int64_t layer = 0, x = 0, z = 0;
    // The 64-bit sides keep the product from overflowing int. With width 3, depth 4 and height 2,
    // index 17 gives layer 1 with remainder 5, hence column 1 and slot 1.
    if (index >= 0 && index < w * d * h) {
        layer = index / (w * d);
        const int64_t r = index % (w * d);
        x = r / d;
        z = r % d;
    }
    // Layers and columns are built whole, so every [layer][x][z] in range exists.
    return zones[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(z)];
}

void SlotGrid::FlyIntoSlot(engine::World& world, engine::Transform& item, const SlotPlacement& slot,
                           const GameDataSystemScripts::TweenSettingsValue* tuning, std::function<void()> onLanded) {
    auto& tweens = engine::Tweens(world);
    // Earlier motions are ended first so that they do not pull the item away from its new course.
    tweens.CompleteAll(item, false);
    tweens.Rotate(item, slot.rotation, tuning ? tuning->itemPlacingRotationDuration : 0.0f)
        .SetEase(tuning ? tuning->itemPlacingRotationEase : engine::Ease::OutQuad);
    // The landing callback hangs on the move alone, so a longer rotation may still be running when
    // it is called.
    tweens.Move(item, slot.position, tuning ? tuning->itemPlacingPositionDuration : 0.0f)
        .SetEase(tuning ? tuning->itemPlacingPositionEase : engine::Ease::OutQuad)
        .OnComplete(std::move(onLanded));
}

void SlotGrid::KeepLayerOffsetsInStep(std::vector<glm::vec3>& layerOffsets, int height) {
    // A height of zero or less empties the list; casting a negative one directly would ask for an
    // enormous size.
    layerOffsets.resize(height > 0 ? static_cast<size_t>(height) : 0u, glm::vec3(0));
}

}  // namespace farm::_01_Scripts::Gameplay
