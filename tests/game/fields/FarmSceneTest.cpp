#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/StateDump.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Animator.h"
#include "engine/services/Input.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/UIImage.h"
#include "tests/common/TempDir.h"

#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/Fields/FieldEventsManager.h"
#include "_01_Scripts/Fields/FieldsManager.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/Cart.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"
#include "_01_Scripts/Input/JoystickController.h"

#include "FieldsRig.h"

using farm::_01_Scripts::Characters::Player;
using farm::_01_Scripts::Fields::Field;
using farm::_01_Scripts::Fields::FieldEventsManager;
using farm::_01_Scripts::Fields::FieldsManager;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Gameplay::Cart;
using farm::_01_Scripts::Gameplay::GivingZone;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::SprayerSpot;
using farm::_01_Scripts::Input::JoystickController;

namespace {

using testutil::TempDir;

// Places in the farm scene.
const glm::vec3 kAway{0, 0, -30};
const glm::vec3 kOnTile{-20, 0, -30};
const glm::vec3 kOnSpot{20, 0, -30};
const glm::vec3 kOnBed{5, 0, -5};         // North's bed
const glm::vec3 kNorthAndEast{7, 0, -6};  // where the two fields overlap
const glm::vec3 kEastOnly{14, 0, -6};
const glm::vec3 kSouth{0, 0, 40};

// One launch of the farm scene on a save folder.
struct Farm {
    std::unique_ptr<engine::World> world;
    Player* player = nullptr;
    Field* north = nullptr;
    Field* east = nullptr;
    Field* south = nullptr;

    explicit Farm(const std::string& saveDir) {
        farm::RegisterGameTypes();
        world = std::make_unique<engine::World>();
        testutil::OpenContentStore(*world, saveDir, testutil::SuiteContentDir("fields"));
        world->Advance(0.1);
        player = Player::Instance();
        north = Get<Field>("Fields/North");
        east = Get<Field>("Fields/East");
        south = Get<Field>("Fields/South");
    }

    engine::GameObject* Find(const std::string& path) const {
        engine::GameObject* o = world->FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) const {
        T* t = Find(path)->GetComponent<T>();
        EXPECT_NE(t, nullptr) << path;
        return t;
    }
    bool Active(const std::string& path) const { return Find(path)->activeSelf(); }

    ItemCarrier* Carrier() const { return Get<ItemCarrier>("Player"); }
    JoystickController* Joystick() const { return Get<JoystickController>("UI/Joystick"); }
    engine::Animator* Animator() const { return Get<engine::Animator>("Player"); }
    FieldEventsManager* Events() const { return Get<FieldEventsManager>("Managers"); }
    GroundUnlockerMoney* Tile() const { return Get<GroundUnlockerMoney>("SprayerTile"); }
    SprayerSpot* Spot() const { return Get<SprayerSpot>("SprayerSpot"); }
    bool Spraying() const { return Get<engine::ParticleEffect>("Cart/Spray")->IsPlaying(); }
    bool Sickle() const { return Active("Player/Sickle"); }
    float Speed() const { return Joystick()->maxMovementSpeed; }
    float Fill(const std::string& field) const {
        return Get<engine::UIImage>("Fields/" + field + "/Progress/Fill")->FillAmount();
    }
    int Poisoned() const { return north->IsFieldPoisoned() + east->IsFieldPoisoned() + south->IsFieldPoisoned(); }

    /// Puts the player somewhere and lets the physics step notice.
    void Stand(glm::vec3 at, double seconds = 0.1) {
        player->transform().SetPosition(at);
        world->Advance(seconds);
    }
    /// Holds a full-speed drag (300 px) in a screen direction for some seconds, then lets go.
    void Drive(glm::vec2 direction, double seconds) {
        auto& input = world->Service<engine::Input>();
        input.PointerDown(540, 600);
        world->Advance(2 * fieldstest::kFrame);
        input.PointerMove(540 + 300 * direction.x, 600 + 300 * direction.y);
        world->Advance(seconds);
        input.PointerUp();
        world->Advance(2 * fieldstest::kFrame);
    }
};

}  // namespace

TEST(FarmScene, TheSprayerTileStartsThePoisonScheduleAndABoughtTileStartsItAgainAfterARestart) {
    TempDir save;
    {
        Farm first(save.path);
        FieldsManager* manager = FieldsManager::Instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->activeFields.size(), 3u);  // through the scene relay, in scene order
        EXPECT_EQ(manager->GetFirstField(), first.north);

        first.world->Advance(20);  // not bought: nothing happens
        EXPECT_FALSE(first.Events()->ScheduleStarted());
        EXPECT_EQ(first.Poisoned(), 0);

        double unlockedAt = -1;
        first.Tile()->Unlocked.Add([&] { unlockedAt = first.world->unscaledTime(); });
        first.Stand(kOnTile, 1.0);  // the player pays 2 standing still
        ASSERT_GT(unlockedAt, 0);
        EXPECT_TRUE(first.Tile()->IsUnlocked());
        EXPECT_EQ(first.world->assets().Find<IntValue>("PlayerMoney")->Value, 3);
        EXPECT_TRUE(first.Events()->ScheduleStarted());
        first.Stand(kAway, 0);
        first.world->Advance(unlockedAt + 3.9 - first.world->unscaledTime());
        EXPECT_EQ(first.Poisoned(), 0);
        first.world->Advance(0.2);
        EXPECT_EQ(first.Poisoned(), 1);
    }
    // Poison is not saved; the bought tile is, and starts a new schedule at start.
    Farm second(save.path);
    EXPECT_TRUE(second.Tile()->IsUnlocked());
    EXPECT_EQ(second.Poisoned(), 0);
    EXPECT_TRUE(second.Events()->ScheduleStarted());
    second.world->Advance(3.7);
    EXPECT_EQ(second.Poisoned(), 0);
    second.world->Advance(0.3);
    EXPECT_EQ(second.Poisoned(), 1);
}

TEST(FarmScene, ASprayingTripCuresTheFieldOnlyWhileThePlayerMoves) {
    TempDir save;
    Farm farm(save.path);
    ItemCarrier* carrier = farm.Carrier();
    auto* bed = farm.Get<GivingZone>("Fields/North/Bed");
    int stored = 0;
    farm.Spot()->OnSprayerStored.Add([&] { ++stored; });

    // Harvesting in the healthy field: sickle out, slow walk, produce.
    farm.Stand(kOnBed, 1.0);
    EXPECT_TRUE(farm.Sickle());
    EXPECT_FLOAT_EQ(farm.Speed(), 550);
    EXPECT_TRUE(farm.Animator()->GetBool("shouldWalk"));
    const int harvested = carrier->AmountOfCarryingItems();
    EXPECT_GE(harvested, 3);

    // Poisoned under the player's feet: the bed stops giving at once.
    farm.north->PoisonField();
    EXPECT_FALSE(bed->CanGiveItems());
    farm.world->Advance(1.0);
    EXPECT_LE(carrier->AmountOfCarryingItems(), harvested + 1);  // at most the one in the air
    const int held = carrier->AmountOfCarryingItems();
    ASSERT_GT(held, 0);
    // Leaving the poisoned field still ends the harvest look.
    farm.Stand(kAway);
    EXPECT_FALSE(farm.Sickle());
    EXPECT_FLOAT_EQ(farm.Speed(), 900);
    EXPECT_FALSE(farm.Animator()->GetBool("shouldWalk"));

    // Taking the sprayer: the carried items are gone and nothing else can be done.
    farm.Stand(kOnSpot);
    EXPECT_EQ(carrier->AmountOfCarryingItems(), 0);
    EXPECT_TRUE(carrier->carryingItems.empty());
    EXPECT_FALSE(farm.player->CanDoInteractions());
    EXPECT_FALSE(farm.player->CanTakeItems());
    EXPECT_TRUE(farm.player->CanSpray());
    EXPECT_FLOAT_EQ(farm.Speed(), 550);
    EXPECT_TRUE(farm.Animator()->GetBool("UseWheelbarrow"));
    EXPECT_TRUE(farm.Active("Cart/Sprayer"));
    EXPECT_FALSE(farm.Active("SprayerSpot/SprayerCart"));
    EXPECT_TRUE(farm.Active("SprayerSpot/RegularCart"));
    farm.world->Advance(1.0);  // standing in the spot swaps nothing more
    EXPECT_TRUE(farm.player->CanSpray());
    EXPECT_EQ(stored, 0);

    // Into the poisoned field standing still: accepted, spraying, but the fill stays.
    farm.Stand({0, 0, -7.5}, 1.0);
    EXPECT_EQ(farm.north->CurrentFieldSprayer(), farm.player);
    EXPECT_TRUE(farm.Spraying());
    EXPECT_FLOAT_EQ(farm.Fill("North"), 1.0f);
    // The state dump shows the cure and the player's side of it under their content names.
    const engine::Json north = engine::DumpFields(*farm.north);
    EXPECT_EQ(north["IsFieldPoisoned"], true);
    EXPECT_EQ(north["_currentFieldSprayer"], "Player");
    EXPECT_EQ(north["poisonDuration"], 4.0);
    const engine::Json player = engine::DumpFields(*farm.player);
    EXPECT_EQ(player["myCart"], "Cart");
    EXPECT_EQ(player["CanDoInteractions"], false);
    EXPECT_EQ(engine::DumpFields(*farm.Get<Cart>("Cart"))["IsSprayerEquipped"], true);
    EXPECT_EQ(engine::DumpFields(*farm.Spot())["_sprayerStored"], false);

    farm.Drive({0, 1}, 1.0);  // north at 5.5 m/s
    const float afterFirstDrive = farm.Fill("North");
    EXPECT_LT(afterFirstDrive, 1.0f);
    farm.world->Advance(1.0);
    EXPECT_FLOAT_EQ(farm.Fill("North"), afterFirstDrive);  // standing still freezes it

    farm.Drive({0, 1}, 2.0);  // on and out of the far side before the cure is done
    EXPECT_GT(farm.player->transform().position().z, 8.4f);
    EXPECT_TRUE(farm.north->IsFieldPoisoned());
    EXPECT_EQ(farm.north->CurrentFieldSprayer(), nullptr);
    EXPECT_FALSE(farm.Spraying());
    const float leftAt = farm.Fill("North");
    EXPECT_GT(leftAt, 0.0f);
    EXPECT_LT(leftAt, afterFirstDrive);
    farm.world->Advance(2.0);
    EXPECT_FLOAT_EQ(farm.Fill("North"), leftAt);

    farm.Drive({0, -1}, 1.5);  // back in: the rest of the cure
    EXPECT_FALSE(farm.north->IsFieldPoisoned());
    EXPECT_FALSE(farm.Spraying());
    EXPECT_FLOAT_EQ(farm.Fill("North"), 0.0f);
    EXPECT_TRUE(bed->CanGiveItems());
    EXPECT_FALSE(farm.Active("Fields/North/Progress"));
    EXPECT_EQ(farm.Get<engine::MeshRenderer>("Fields/North/Ground")->SharedMaterial(),
              farm.world->assets().Find("Grass"));
    EXPECT_TRUE(farm.player->FieldsEntered().empty());
    EXPECT_FALSE(farm.Sickle());  // a spraying player never shows the sickle

    // Putting the sprayer back, then harvesting the cured field again.
    farm.Stand(kAway);
    farm.Stand(kOnSpot);
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(farm.player->CanDoInteractions());
    EXPECT_FALSE(farm.player->CanSpray());
    EXPECT_FLOAT_EQ(farm.Speed(), 900);
    EXPECT_FALSE(farm.Animator()->GetBool("UseWheelbarrow"));
    EXPECT_FALSE(farm.Active("Cart/Sprayer"));
    EXPECT_TRUE(farm.Active("SprayerSpot/SprayerCart"));
    EXPECT_FALSE(farm.Active("SprayerSpot/RegularCart"));
    farm.Stand(kAway);
    farm.Stand(kOnBed, 1.0);
    EXPECT_GT(carrier->AmountOfCarryingItems(), 0);
    for (const engine::LogEntry& e : engine::Log::Get().Entries())
        EXPECT_EQ(e.level, engine::LogEntry::Level::Info) << e.message;
}

TEST(FarmScene, OverlappingFieldsShareThePlayersListInBothModes) {
    TempDir save;
    Farm farm(save.path);

    // Harvesting: the sickle and the slow walk last until the last field is left.
    farm.Stand(kNorthAndEast);
    farm.Stand(kEastOnly);
    EXPECT_TRUE(farm.Sickle());
    EXPECT_FLOAT_EQ(farm.Speed(), 550);
    farm.Stand(kAway);
    EXPECT_FALSE(farm.Sickle());
    EXPECT_FLOAT_EQ(farm.Speed(), 900);

    farm.Stand(kOnSpot);
    farm.Stand(kAway);
    ASSERT_TRUE(farm.player->CanSpray());

    // A healthy field means nothing to a spraying player.
    farm.Stand(kSouth);
    EXPECT_FALSE(farm.Sickle());
    EXPECT_FLOAT_EQ(farm.Speed(), 550);
    EXPECT_FALSE(farm.Spraying());
    EXPECT_TRUE(farm.player->FieldsEntered().empty());
    farm.Stand(kAway);

    // Two poisoned fields: leaving one keeps the spray going in the other.
    farm.north->PoisonField();
    farm.east->PoisonField();
    farm.Stand(kNorthAndEast);
    EXPECT_EQ(farm.player->FieldsEntered().size(), 2u);
    farm.Stand(kEastOnly);
    EXPECT_TRUE(farm.Spraying());
    EXPECT_EQ(farm.north->CurrentFieldSprayer(), nullptr);
    EXPECT_EQ(farm.east->CurrentFieldSprayer(), farm.player);

    // East's short cure ends while the player is still inside North: the spray stops anyway.
    farm.Stand(kNorthAndEast);
    farm.Drive({0, 1}, 1.3);
    EXPECT_FALSE(farm.east->IsFieldPoisoned());
    EXPECT_TRUE(farm.north->IsFieldPoisoned());
    EXPECT_EQ(farm.north->CurrentFieldSprayer(), farm.player);
    EXPECT_FALSE(farm.Spraying());
    EXPECT_EQ(farm.player->FieldsEntered().size(), 1u);
}

TEST(FarmScene, TheSpotServesOnlyItsLayerAndOnlyCharactersThatCanCarryTheSprayer) {
    TempDir save;
    Farm farm(save.path);
    engine::World& world = *farm.world;

    // On another layer, with the sprayer role: ignored.
    engine::GameObject* other = world.CreateObject("OtherLayer");
    other->transform().SetPosition(kAway);
    other->AddComponent<engine::SphereCollider>()->radius = 0.4f;
    auto* sprayer = other->AddComponent<fieldstest::Sprayer>();
    // On the player's layer, without the role: ignored too.
    engine::GameObject* roleless = world.CreateObject("Roleless");
    roleless->SetLayer(3);
    roleless->transform().SetPosition({0, 0, -40});
    roleless->AddComponent<engine::SphereCollider>()->radius = 0.4f;
    world.Advance(0.1);

    other->transform().SetPosition(kOnSpot);
    roleless->transform().SetPosition(kOnSpot + glm::vec3(0.5f, 0, 0));
    world.Advance(0.2);
    EXPECT_TRUE(sprayer->calls.empty());
    EXPECT_TRUE(farm.Spot()->SprayerStored());
    EXPECT_TRUE(farm.Active("SprayerSpot/SprayerCart"));

    // Each entry of the player swaps; standing in between does not.
    farm.Stand(kOnSpot, 0.5);
    EXPECT_FALSE(farm.Spot()->SprayerStored());
    farm.Stand(kAway);
    farm.Stand(kOnSpot, 0.5);
    EXPECT_TRUE(farm.Spot()->SprayerStored());
    farm.Stand(kAway);
    farm.Stand(kOnSpot);
    EXPECT_FALSE(farm.Spot()->SprayerStored());
    EXPECT_TRUE(farm.player->CanSpray());
}
