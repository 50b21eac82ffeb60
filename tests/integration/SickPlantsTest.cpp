// A poisoned field's plants are listed for the window to draw withered, and only while the
// field is poisoned.
#include <gtest/gtest.h>

#include "IntegrationUtil.h"
#include "StoreWorld.h"
#include "_01_Scripts/Fields/Field.h"
#include "app/Hud.h"

using namespace integration;

TEST(SickPlants, APoisonedFieldsPlantsAreListedUntilItIsCured) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    s.world->Advance(0.1);
    engine::GameObject* fieldObject = s.world->FindByPath("Fields/TomatoField");
    ASSERT_NE(fieldObject, nullptr);
    // Switched on directly, without buying the tile that opens it.
    fieldObject->SetActive(true);
    s.world->Advance(0.1);
    auto* field = fieldObject->GetComponent<farm::_01_Scripts::Fields::Field>();
    ASSERT_NE(field, nullptr);
    app::HudReader reader(*s.world);
    render::HudWorld hud;
    // The baseline: an active, healthy field lists no plants.
    reader.Read(hud);
    EXPECT_TRUE(hud.sickPlants.empty());

    field->PoisonField();
    // Emptied before each read, so the checks see only what that read put there.
    hud = {};
    reader.Read(hud);
    // One plant for each giving zone; with three zones, three plants.
    ASSERT_EQ(hud.sickPlants.size(), field->givingZones.size());
    for (const engine::GameObject* plant : hud.sickPlants) {
        ASSERT_NE(plant, nullptr);
        EXPECT_EQ(plant->name(), "Plant");
        // A plant sits two levels below its field, which shows that the listed ones belong to this
        // field and not another.
        EXPECT_EQ(plant->parent()->parent(), fieldObject);
    }

    // Clears the flag directly, without playing through the cure.
    field->SetIsFieldPoisoned(false);  // as curing leaves it
    hud = {};
    reader.Read(hud);
    EXPECT_TRUE(hud.sickPlants.empty());
}
