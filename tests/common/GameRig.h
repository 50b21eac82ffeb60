// GameRig: the pieces the game suites build their small stores from: walkable ground,
// item and money-note templates made in code, a giver double, the item-motion tuning,
// trigger boxes with their relays, and a content store launched on a save folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "StartGame.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"

#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/ColliderTriggerEvent.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"

namespace testutil {

/// An item template made in code: one object (at a local scale) with an Item of a kind;
/// without a kind, a template whose copies are no items at all.
class ItemTemplate final : public engine::ObjectTemplate {
public:
    ItemTemplate(std::string name, farm::_01_Scripts::Gameplay::ItemType* kind, glm::vec3 scale = glm::vec3(1))
        : name_(std::move(name)), kind_(kind), scale_(scale) {}
    const std::string& TemplateName() const override { return name_; }
    engine::GameObject* Build(engine::World& world, engine::GameObject* parent) const override {
        engine::GameObject* o = world.CreateObjectQuiet(name_, parent);
        if (scale_ != glm::vec3(1)) o->transform().SetLocalScale(scale_);
        if (kind_) {
            auto item = std::make_unique<farm::_01_Scripts::Gameplay::Item>();
            item->myItemType = kind_;
            o->AttachQuiet(std::move(item));
        }
        return o;
    }

private:
    std::string name_;
    farm::_01_Scripts::Gameplay::ItemType* kind_;
    glm::vec3 scale_;
};

/// A money note: an empty object.
class NoteTemplate final : public engine::ObjectTemplate {
public:
    const std::string& TemplateName() const override { return name_; }
    engine::GameObject* Build(engine::World& world, engine::GameObject* parent) const override {
        return world.CreateObjectQuiet("Note", parent);
    }

private:
    std::string name_ = "Note";
};

/// Role double: a giver holding a list of items (the player or a stocker, in short) that
/// hands out the last one of the kind asked for.
struct ListGiver : engine::Component, farm::_01_Scripts::Interfaces::IItemGiver {
    std::vector<engine::Ref<farm::_01_Scripts::Gameplay::Item>> items;
    int finishedGiving = 0;

    void FinishedGiving() override { ++finishedGiving; }
    void FinishedTrashing() override {}
    void ReorderItemsPositions() override {}
    int GetCurrentAmountOfCarryingItems() override { return static_cast<int>(items.size()); }
    farm::_01_Scripts::Gameplay::Item* GetLastValidItem(farm::_01_Scripts::Gameplay::ItemType* kind) override {
        for (size_t i = items.size(); i-- > 0;) {
            farm::_01_Scripts::Gameplay::Item* item = items[i].Get();
            if (item && item->myItemType == kind) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
                return item;
            }
        }
        return nullptr;
    }
    farm::_01_Scripts::Gameplay::Item* GetLastItem() override { return nullptr; }
    bool CanGiveItem() override { return true; }
    engine::Transform* GetMyTransform() override { return &transform(); }
};

/// Walkable ground of size x size metres around the origin, its top at y = 0, with the
/// navigation mesh built on it.
inline engine::GameObject* AddWalkableGround(engine::World& world, float size) {
    engine::GameObject* ground = world.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::NavSurface>()->size = {size, 1, size};
    EXPECT_EQ(world.Service<engine::NavService>().Rebuild(), "");
    return ground;
}

/// Linear item motions for a test tuning: a 1 m jump of `jump` s, takes of `take` s,
/// placing moves and turns of `place` s, and a 0.1 s reorder.
inline void SetLinearItemMotion(farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue* tuning, float jump,
                                float take, float place) {
    tuning->itemJumpDuration = jump;
    tuning->itemJumpStrength = 1.0f;
    tuning->itemJumpEase = engine::Ease::Linear;
    tuning->itemTakingPositionDuration = take;
    tuning->itemTakingPositionEase = engine::Ease::Linear;
    tuning->itemPlacingPositionDuration = place;
    tuning->itemPlacingPositionEase = engine::Ease::Linear;
    tuning->itemPlacingRotationDuration = place;
    tuning->itemPlacingRotationEase = engine::Ease::Linear;
    tuning->itemReorderDuration = 0.1f;
}

/// A trigger box of `size` metres on o.
inline engine::BoxCollider* AddTriggerBox(engine::GameObject* o, glm::vec3 size) {
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return box;
}

/// A trigger box of `size` on o with the relay that reports what enters and leaves it.
inline farm::_01_Scripts::Gameplay::ColliderTriggerEvent* AddTriggerRelay(engine::GameObject* o, glm::vec3 size) {
    AddTriggerBox(o, size);
    return o->AddComponent<farm::_01_Scripts::Gameplay::ColliderTriggerEvent>();
}

/// Binds a relay to a station's enter and exit methods, as a scene's bindings do; a
/// station that is gone hears nothing.
template <class T>
void BindTrigger(farm::_01_Scripts::Gameplay::ColliderTriggerEvent* relay, T* station,
                 void (T::*enter)(engine::Transform*), void (T::*exit)(engine::Transform*)) {
    engine::Ref<T> ref(station);
    relay->triggerEntered.listeners.Add([ref, enter](engine::Transform* t) {
        if (T* s = ref.Get()) (s->*enter)(t);
    });
    relay->triggerExited.listeners.Add([ref, exit](engine::Transform* t) {
        if (T* s = ref.Get()) (s->*exit)(t);
    });
}
/// The same for a station with TriggerEntered / TriggerExited.
template <class T>
void BindTrigger(farm::_01_Scripts::Gameplay::ColliderTriggerEvent* relay, T* station) {
    BindTrigger<T>(relay, station, &T::TriggerEntered, &T::TriggerExited);
}

/// The content folder of a game suite: tests/game/<suite>/content.
inline std::string SuiteContentDir(const std::string& suite) {
    if (const char* src = std::getenv("FARM_SOURCE_DIR")) return std::string(src) + "/tests/game/" + suite + "/content";
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "game" / suite / "content").string();
}

/// Launches a content store into the world: the save opened on saveDir, the content folder
/// loaded and its first scene built. With programServices the services that react to scene
/// loads come up first, in the program's order.
inline void OpenContentStore(engine::World& world, const std::string& saveDir, const std::string& contentDir,
                             bool programServices = false) {
    farm::StartOptions start;
    start.saveDir = saveDir;
    start.contentDir = contentDir;
    start.programServices = programServices;
    std::string error;
    EXPECT_EQ(farm::StartWorld(world, start, nullptr, &error), farm::StartResult::Started) << error;
}

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

/// Warnings logged since the log was last cleared.
inline int WarningCount() {
    int n = 0;
    for (const auto& e : engine::Log::Get().Entries()) n += e.level == engine::LogEntry::Level::Warning;
    return n;
}

}  // namespace testutil
