// Shared scaffolding of the unlock tests: a payer and a giver standing in for the player's
// roles, a money-note template built in code, and a world with the tuning asset and the
// unlock channel.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"

namespace unlocktest {

using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;

/// Stands in for the player as a payer: plain money, a moving flag, a log of payments.
struct Payer : engine::Component, farm::_01_Scripts::Interfaces::IUnlocker {
    int money = 0;
    bool moving = false;
    int canUnlockAsked = 0;
    std::vector<double> paidAt;  // world time of every TakeMoney(1)

    bool HasMoney() override { return money != 0; }
    void TakeMoney(int amount) override {
        money -= amount;
        paidAt.push_back(world().time());
    }
    bool CanUnlock() override {
        ++canUnlockAsked;
        return !moving;
    }
    engine::Transform* GetMyTransform() override { return &transform(); }
};

/// Stands in for a carrying character: forwards to its carrier like the player does.
struct Giver : engine::Component, farm::_01_Scripts::Interfaces::IItemGiver {
    engine::Ref<farm::_01_Scripts::Gameplay::ItemCarrier> carrier;
    bool moving = false;
    int reordered = 0;

    void FinishedGiving() override {}
    void FinishedTrashing() override {}
    void ReorderItemsPositions() override {
        ++reordered;
        carrier->ReorderItemsPositions();
    }
    int GetCurrentAmountOfCarryingItems() override { return carrier->AmountOfCarryingItems(); }
    farm::_01_Scripts::Gameplay::Item* GetLastValidItem(farm::_01_Scripts::Gameplay::ItemType* t) override {
        return carrier->GetLastValidItem(t);
    }
    farm::_01_Scripts::Gameplay::Item* GetLastItem() override { return carrier->GetLastItem(); }
    bool CanGiveItem() override { return !moving; }
    engine::Transform* GetMyTransform() override { return &transform(); }
};

using testutil::NoteTemplate;

/// A world with the tuning asset and the unlock channel; remembers every announced object.
struct Fixture {
    engine::World world;
    TweenSettingsValue* tuning;
    farm::DataSystem::GameEvent* channel;
    NoteTemplate note;
    std::vector<engine::GameObject*> announced;

    explicit Fixture(float flight = 0.5f, int speedUp = 10) {
        farm::RegisterGameTypes();
        tuning = world.assets().Create<TweenSettingsValue>("Tuning");
        tuning->moneyFlyDuration = flight;
        tuning->moneyFlyEase = engine::Ease::Linear;
        tuning->moneySpeedUpPercent = speedUp;
        tuning->itemPlacingPositionDuration = flight;
        tuning->itemPlacingPositionEase = engine::Ease::Linear;
        tuning->itemTakingPositionDuration = 0.3f;
        tuning->itemTakingPositionEase = engine::Ease::Linear;
        tuning->itemReorderDuration = 0.2f;
        channel = world.assets().Create<farm::DataSystem::GameEvent>("OnUnlockerUnlocked");
        channel->OnSomeoneDied.Add([this](engine::GameObject* o) { announced.push_back(o); });
    }

    Payer* MakePayer(int money, glm::vec3 at = {0, 0, -5}) {
        engine::GameObject* o = world.CreateObject("Payer");
        o->transform().SetPosition(at);
        auto* p = o->AddComponent<Payer>();
        p->money = money;
        return p;
    }

    engine::TextLabel* MakeLabel(const std::string& name, engine::GameObject* parent) {
        return world.CreateObject(name, parent)->AddComponent<engine::TextLabel>();
    }

    /// Runs frames until pred holds or `seconds` pass; false when it never held.
    template <class Pred>
    bool RunUntil(Pred pred, double seconds) {
        const auto frames = static_cast<long>(seconds * 60.0 + 0.5);
        for (long i = 0; i < frames; ++i) {
            if (pred()) return true;
            world.Frame(engine::World::kHeadlessFrame);
        }
        return pred();
    }
};

/// One headless frame, in seconds.
constexpr double kFrame = engine::World::kHeadlessFrame;

}  // namespace unlocktest
