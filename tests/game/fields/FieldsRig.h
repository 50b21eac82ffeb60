// Scaffolding of the field tests: role doubles for a spraying character (the player's roles)
// and a harvesting one (the stocker's), and a world of fields built in code whose
// announcements reach a fields manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Material.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/UIImage.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/Fields/FieldsManager.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Interfaces/IFieldSprayer.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"

namespace fieldstest {

using farm::_01_Scripts::Fields::Field;
using farm::_01_Scripts::Fields::FieldsManager;
using farm::_01_Scripts::Gameplay::GivingZone;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemType;

constexpr double kFrame = engine::World::kHeadlessFrame;
constexpr double kStep = 0.02;  // physics step

/// A harvesting character (what a stocker is to a field): records what fields tell it.
struct Harvester : engine::Component, farm::_01_Scripts::Interfaces::IRawItemTaker {
    std::vector<std::string> calls;

    static std::string Describe(const char* what, Field* field, bool value) {
        return std::string(what) + "(" + (value ? "true" : "false") + ")" +
               (field && field->IsFieldPoisoned() ? " poisoned" : " healthy");
    }
    void EnteredField(Field* field, bool entered) override { calls.push_back(Describe("Entered", field, entered)); }
    bool WantsToTakeThisItemType(ItemType*) override { return false; }
    bool CanTakeItems() override { return false; }
    void CantGiveYouItems() override {}
    int GetAmountOfFreeCarryingSlots() override { return 0; }
    void IncreaseAmountOfCarriedItems(int) override {}
    void AddItemToCarry(Item*) override {}
    void PlayForItemTake() override {}
    void StopForTake() override {}
    engine::Transform* GetMyTransform() override { return &transform(); }
};

/// A character with the sprayer role besides harvesting, as the player has; `moving` is
/// what its joystick would report.
struct Sprayer : Harvester, farm::_01_Scripts::Interfaces::IFieldSprayer {
    bool canSpray = true;
    bool moving = true;
    double enteredAt = -1, leftAt = -1;  // world time of the last EnteredField(true / false)

    void EquipSprayer(bool value) override { calls.push_back(std::string("Equip(") + (value ? "true)" : "false)")); }
    void ActivateSprayer(bool value) override { calls.push_back(Describe("Activate", nullptr, value)); }
    bool CanSpray() const override { return canSpray; }
    bool IsMovingAround() override { return moving; }
    void EnteredField(Field* field, bool entered) override {
        (entered ? enteredAt : leftAt) = world().time();
        Harvester::EnteredField(field, entered);
    }
};

using testutil::ItemTemplate;

/// The parts of one field built by FieldWorld.
struct FieldParts {
    Field* field = nullptr;
    engine::MeshRenderer* ground = nullptr;
    engine::ParticleEffect* particle = nullptr;
    engine::GameObject* canvas = nullptr;
    engine::UIImage* slider = nullptr;
    std::vector<GivingZone*> beds;

    float Fill() const { return slider->FillAmount(); }
    float Remaining() const { return field->CurrentPoisonDuration(); }
};

/// A world whose fields announce themselves to a fields manager, like the scene relay does.
struct FieldWorld {
    engine::World world;
    farm::DataSystem::GameEvent* fieldAdded;
    farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue* tuning;
    engine::Material* grass;
    engine::Material* poison;
    ItemType* corn;
    ItemTemplate cornItem;
    FieldsManager* manager;

    FieldWorld()
        : fieldAdded(world.assets().Create<farm::DataSystem::GameEvent>("OnFieldAdded")),
          tuning(world.assets().Create<farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue>("Tuning")),
          grass(world.assets().Create<engine::Material>("Grass")),
          poison(world.assets().Create<engine::Material>("Poison")),
          corn(world.assets().Create<ItemType>("Corn")),
          cornItem("CornItem", corn) {
        farm::RegisterGameTypes();
        grass->SetColor(engine::MeshRenderer::kBaseColor, {0, 1, 0, 1});
        poison->SetColor(engine::MeshRenderer::kBaseColor, {0.5f, 0, 0.5f, 1});
        manager = world.CreateObject("Fields")->AddComponent<FieldsManager>();
        fieldAdded->OnSomeoneDied.Add([this](engine::GameObject* o) { manager->AddField(o); });
    }

    /// A square field of `size` metres at `at` with `beds` beds and the given cure time.
    FieldParts MakeField(const std::string& name, glm::vec3 at, float size, int beds, float poisonDuration,
                         bool announce = true) {
        FieldParts p;
        engine::GameObject* root = world.CreateObjectQuiet(name);
        root->transform().SetPosition(at);
        testutil::AddTriggerBox(root, {size, 2, size});
        p.field = root->AddComponent<Field>();
        p.field->poisonDuration = poisonDuration;
        p.field->poisonMat = poison;
        if (announce) p.field->OnFieldAdded = fieldAdded;

        p.ground = world.CreateObjectQuiet("Ground", root)->AddComponent<engine::MeshRenderer>();
        p.ground->material = grass;
        p.field->groundMeshRenderer = p.ground;
        p.particle = world.CreateObjectQuiet("Poison", root)->AddComponent<engine::ParticleEffect>();
        p.particle->loop = true;
        p.field->poisonParticle = p.particle;
        p.canvas = world.CreateObjectQuiet("PoisonCanvas", root);
        p.canvas->SetActive(false);
        p.slider = world.CreateObjectQuiet("Slider", p.canvas)->AddComponent<engine::UIImage>();
        p.field->poisonProgressCanvas = p.canvas;
        p.field->poisonUpdateSliderImage = p.slider;
        for (int i = 0; i < beds; ++i) {
            engine::GameObject* bedObj = world.CreateObjectQuiet("Bed" + std::to_string(i), root);
            auto* bed = bedObj->AddComponent<GivingZone>();
            bed->useGrowing = false;
            bed->spawnTimeBetweenItems = 0.1f;
            bed->tweenSettingsValue = tuning;
            bed->itemToGive = &cornItem;
            p.field->givingZones.emplace_back(bed);
            p.beds.push_back(bed);
        }
        world.Wake(root);
        return p;
    }

    template <class T>
    T* MakeCharacter(const std::string& name, glm::vec3 at) {
        engine::GameObject* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<engine::SphereCollider>()->radius = 0.4f;
        return o->AddComponent<T>();
    }

    /// Moves a character and lets the physics step notice.
    void Place(engine::Component* who, glm::vec3 at) {
        who->transform().SetPosition(at);
        world.Advance(2 * kFrame);
    }

    /// Runs frames until pred holds; returns the world time then, or -1 after `seconds`.
    template <class Pred>
    double RunUntil(Pred pred, double seconds) {
        const auto frames = static_cast<long>(seconds / kFrame + 0.5);
        for (long i = 0; i < frames; ++i) {
            if (pred()) return world.time();
            world.Frame(kFrame);
        }
        return pred() ? world.time() : -1;
    }
};

}  // namespace fieldstest
