/*
 * Checks how a station's grid is turned into world placements and how a running slot number picks
 * one of them. CalculatePlacingZones builds a nested list indexed by layer, column and depth slot,
 * and GetPlacingZoneValue maps a flat index onto it. The placements are a snapshot: a station that
 * moves needs a new calculation. Most expected positions use a pitch of 1 at the origin, so that
 * coordinates can be read as slot numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/Gameplay/SlotGrid.h"

using farm::_01_Scripts::Gameplay::SlotGrid;
using farm::_01_Scripts::Gameplay::SlotPlacement;

namespace {

// Stations declare the grid fields themselves; these stand in for a bed and a shelf.
struct BedLike : engine::Component {
    // The one-argument calculation works on types declared here, so it has to read these fields by
    // name. Renaming one would break the call.
    int width = 2;
    float widthSpacing = 0;
    int depth = 3;
    float depthSpacing = 0;
    int height = 3;
    float heightSpacing = 0;
    // One entry per layer, matching height. ShelfLike has a single layerOffset instead, and that
    // difference selects the other form.
    std::vector<glm::vec3> layerOffsets{{0, 0, 0}, {0.1f, 0, 0}, {0.1f, 0, 0}};
    float cellSize = 1;
};
struct ShelfLike : engine::Component {
    int width = 2;
    float widthSpacing = 0;
    int depth = 3;
    float depthSpacing = 0;
    int height = 3;
    float heightSpacing = 0;
    glm::vec3 layerOffset{0.1f, 0, 0};
    float cellSize = 1;
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace

// With a unit pitch at the origin a slot's position is (column, layer, depth slot).
TEST(SlotGrid, NumbersDepthFirstThenWidthThenLayerAndFallsBackToSlotZero) {
    engine::World world;
    engine::GameObject* station = world.CreateObject("Station");
    // The values are width and its spacing, depth and its spacing, height and its spacing, then
    // the cell size.
    const SlotGrid::Settings grid{2, 0, 3, 0, 2, 0, 1};
    const auto zones = SlotGrid::CalculatePlacingZones(station->transform(), grid, glm::vec3(0));
    // These stop the test on a wrong size, since the nested lists are indexed right after.
    ASSERT_EQ(zones.size(), 2u);
    ASSERT_EQ(zones[0].size(), 2u);
    ASSERT_EQ(zones[0][0].size(), 3u);

    struct Case {
        int index;
        glm::vec3 slot;
    };
    // The index is layer * 6 + column * 3 + depth slot, so 11 = 6 + 3 + 2 is the last of 12 slots.
    // Both -1 and 12 lie outside and give slot zero.
    const Case cases[] = {
        {0, {0, 0, 0}}, {1, {0, 0, 1}}, {2, {0, 0, 2}},  {3, {1, 0, 0}},  {4, {1, 0, 1}},
        {5, {1, 0, 2}}, {6, {0, 1, 0}}, {11, {1, 1, 2}}, {-1, {0, 0, 0}}, {12, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // ExpectNear reports its own lines on failure, so the trace adds which index was being
        // checked.
        SCOPED_TRACE(c.index);
        ExpectNear(SlotGrid::GetPlacingZoneValue(zones, c.index).position, c.slot);
    }
}

TEST(SlotGrid, PitchIsCellSizePlusSpacingPerAxis) {
    engine::World world;
    engine::GameObject* station = world.CreateObject("Station");
    const SlotGrid::Settings grid{2, 0.5f, 2, 0.25f, 2, 0.1f, 0.5f};
    const auto zones = SlotGrid::CalculatePlacingZones(station->transform(), grid, glm::vec3(0));
    // Each axis has its own spacing so that a mix-up would show: x = 0.5 + 0.5, y = 0.5 + 0.1 and
    // z = 0.5 + 0.25.
    ExpectNear(zones[1][1][1].position, {1.0f, 0.6f, 0.75f});
}

TEST(SlotGrid, BothLayerOffsetForms) {
    engine::World world;
    auto* bed = world.CreateObject("Bed")->AddComponent<BedLike>();
    auto* shelf = world.CreateObject("Shelf")->AddComponent<ShelfLike>();

    // Per-layer offsets are added as they are; a single offset grows with the layer number.
    const auto bedZones = SlotGrid::CalculatePlacingZones(*bed);
    const auto shelfZones = SlotGrid::CalculatePlacingZones(*shelf);
    ExpectNear(bedZones[0][0][0].position, {0, 0, 0});
    ExpectNear(bedZones[1][0][0].position, {0.1f, 1, 0});
    // Layer 2 adds only its own 0.1, giving x = 1.1. The shelf's single offset counts twice there,
    // giving 1 + 2 * 0.1 = 1.2.
    ExpectNear(bedZones[2][1][2].position, {1.1f, 2, 2});
    ExpectNear(shelfZones[0][0][0].position, {0, 0, 0});
    ExpectNear(shelfZones[1][0][0].position, {0.1f, 1, 0});
    ExpectNear(shelfZones[2][1][2].position, {1.2f, 2, 2});
    // Slot 12 of a 2 x 3 x 3 grid is the first of layer 2.
    ExpectNear(SlotGrid::GetPlacingZoneValue(shelfZones, 12).position, {0.2f, 2, 0});
}

TEST(SlotGrid, FollowsTheStationsFullTransformAndFreezesIt) {
    engine::World world;
    auto* shelf = world.CreateObject("Shelf")->AddComponent<ShelfLike>();
    shelf->layerOffset = glm::vec3(0);
    engine::Transform& t = shelf->transform();
    t.SetPosition({10, 0, 5});
    t.SetEulerAngles({0, 90, 0});
    t.SetLocalScale(glm::vec3(2));

    const auto zones = SlotGrid::CalculatePlacingZones(*shelf);
    // Yaw 90: local +z is world +x and local +x is world -z, at twice the pitch.
    ExpectNear(zones[0][0][0].position, {10, 0, 5});
    ExpectNear(zones[0][1][0].position, {10, 0, 3});
    ExpectNear(zones[0][0][1].position, {12, 0, 5});
    ExpectNear(zones[1][0][0].position, {10, 2, 5});
    // A quaternion and its negative are the same rotation, so the dot product is compared by
    // absolute value.
    for (const auto& layer : zones)
        for (const auto& column : layer)
            for (const SlotPlacement& slot : column)
                EXPECT_GT(std::abs(glm::dot(slot.rotation, t.rotation())), 0.9999f);

    // The stored placements must stay where they were. Only the new calculation follows the move,
    // still with the old turn and scale, so column 1 lies 2 m along -z.
    t.SetPosition({0, 0, 0});
    ExpectNear(zones[0][1][0].position, {10, 0, 3});
    ExpectNear(SlotGrid::CalculatePlacingZones(*shelf)[0][1][0].position, {0, 0, -2});
}

TEST(SlotGrid, ShortOffsetListsAndEmptyGridsDoNotBreak) {
    engine::World world;
    auto* bed = world.CreateObject("Bed")->AddComponent<BedLike>();
    bed->layerOffsets = {{0, 0, 0}, {0.1f, 0, 0}};
    // The log is shared, so it is cleared to make the count below cover this calculation alone.
    engine::Log::Get().Clear();
    const auto zones = SlotGrid::CalculatePlacingZones(*bed);
    ASSERT_EQ(zones.size(), 3u);
    // Layer 2 has no entry in the list and is treated as having a zero offset. One message naming
    // the station reports it, not one for each slot.
    ExpectNear(zones[2][0][0].position, {0, 2, 0});
    ASSERT_EQ(engine::Log::Get().Entries().size(), 1u);
    EXPECT_NE(engine::Log::Get().Entries()[0].message.find("Bed"), std::string::npos);

    // Growing appends zero offsets and keeps the existing ones; shrinking cuts from the end.
    SlotGrid::KeepLayerOffsetsInStep(bed->layerOffsets, 4);
    EXPECT_EQ(bed->layerOffsets, (std::vector<glm::vec3>{{0, 0, 0}, {0.1f, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    SlotGrid::KeepLayerOffsetsInStep(bed->layerOffsets, 1);
    EXPECT_EQ(bed->layerOffsets, (std::vector<glm::vec3>{{0, 0, 0}}));

    // With no columns there is not even a slot zero to fall back on, so the lookup must give a
    // zero position without reading the lists. The same goes for a grid with no layers.
    bed->width = 0;
    const auto empty = SlotGrid::CalculatePlacingZones(*bed);
    ExpectNear(SlotGrid::GetPlacingZoneValue(empty, 0).position, {0, 0, 0});
    ExpectNear(SlotGrid::GetPlacingZoneValue({}, 3).position, {0, 0, 0});
}
