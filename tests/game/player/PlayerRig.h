// Small scenes for the player suite: a joystick on a screen canvas steering a player, and
// the haptics relay, built in code.
#pragma once

#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/Animator.h"
#include "engine/services/Canvas.h"
#include "engine/services/Haptics.h"
#include "engine/services/Input.h"
#include "engine/services/UIImage.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Input/JoystickController.h"

namespace player_test {

using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::Input::JoystickController;

using testutil::ExpectNear;

// Runs headless frames until n more physics steps have run.
inline void RunSteps(engine::World& world, int n) {
    // Counted from the steps at the time of the call, because a frame may run no step at all. A
    // single frame is therefore not enough to be sure that physics has seen an input.
    const uint64_t target = world.fixedStepCount() + static_cast<uint64_t>(n);
    while (world.fixedStepCount() < target) world.Frame(engine::World::kHeadlessFrame);
}

/// A 200 px wide joystick (radius 100) resting at (300, 400), steering "Player" at the origin
/// with speeds 100–900, 360°/s turning and walk rates 0.5–1.5. A relay sits in the scene too.
struct JoystickRig {
    // The scene is built from these numbers and the tests work out their expectations from them,
    // so a change here moves both together. Expectations written as plain numbers, such as a speed
    // of 500, have to be changed by hand.
    static constexpr glm::vec2 kRest{300, 400};
    static constexpr float kRadius = 100;
    static constexpr float kMin = 100, kMax = 900;
    static constexpr float kMinAnim = 0.5f, kMaxAnim = 1.5f;

    // Declared first, so it is destroyed last. It owns the objects and assets behind the raw
    // pointers below.
    engine::World world;
    BoolValue* canUseInput;
    BoolValue* movedOnce;
    farm::DataSystem::GameEvent* started;
    farm::DataSystem::GameEvent* stopped;
    engine::GameObject* player;
    engine::Animator* animator;
    engine::UIImage* background;
    engine::UIImage* handle;
    JoystickController* joystick;
    farm::CallHaptic* haptic;
    // Count events from the end of construction on; tests read them directly.
    int startCount = 0, stopCount = 0, movedOnceWrites = 0;

    /// beforeWake adds what a test needs while the scene is still asleep.
    explicit JoystickRig(const std::function<void(JoystickRig&)>& beforeWake = nullptr) {
        canUseInput = world.assets().Create<BoolValue>("CanUseInput");
        // Set while the scene is asleep. Without it the flag would start as false and presses
        // would be ignored.
        canUseInput->defaultValue = true;
        movedOnce = world.assets().Create<BoolValue>("PlayerMovedOnce");
        started = world.assets().Create<farm::DataSystem::GameEvent>("OnPlayerStartMoving");
        stopped = world.assets().Create<farm::DataSystem::GameEvent>("OnPlayerStoppedMoving");

        engine::GameObject* ui = world.CreateObjectQuiet("UI");
        auto* canvas = ui->AddComponent<engine::Canvas>();
        // In screen space the image positions are in the same pixels as the pointer, so finger and
        // knob offsets can be compared directly.
        canvas->renderMode = engine::CanvasMode::ScreenSpace;
        engine::GameObject* base = world.CreateObjectQuiet("Background", ui);
        base->transform().SetPosition({kRest, 0});
        background = base->AddComponent<engine::UIImage>();
        // The controller takes its radius from this width, hence twice kRadius.
        background->size = {2 * kRadius, 2 * kRadius};
        engine::GameObject* knob = world.CreateObjectQuiet("Handle", ui);
        // Rests at the centre of the background; HandleAt minus kRest is then the knob's offset.
        knob->transform().SetPosition({kRest, 0});
        handle = knob->AddComponent<engine::UIImage>();
        handle->size = {60, 60};

        player = world.CreateObjectQuiet("Player");
        player->SetTag("Player");
        animator = player->AddComponent<engine::Animator>();

        engine::GameObject* stick = world.CreateObjectQuiet("Joystick");
        // The fields are filled before the object is woken, so the controller's startup code finds
        // its references in place.
        joystick = stick->AddComponent<JoystickController>();
        joystick->background = background;
        joystick->joystickHandle = handle;
        joystick->playerTransform = &player->transform();
        joystick->CanUseInput = canUseInput;
        joystick->playerMovedOnce = movedOnce;
        joystick->minMovementSpeed = kMin;
        joystick->maxMovementSpeed = kMax;
        joystick->rotationSpeed = 360;
        joystick->minAnimationSpeed = kMinAnim;
        joystick->maxAnimationSpeed = kMaxAnim;
        joystick->playerAnimator = animator;
        joystick->OnPlayerStartMoving = started;
        joystick->OnPlayerStoppedMoving = stopped;

        engine::GameObject* relay = world.CreateObjectQuiet("Haptics");
        haptic = relay->AddComponent<farm::CallHaptic>();
        haptic->hapticOn = world.assets().Create<BoolValue>("HapticOn");
        // On by default, so that impulses reach the service unless a test switches them off.
        haptic->hapticOn->defaultValue = true;

        // Runs when the scene is wired but still asleep. The rig is passed in because the caller's
        // own pointer to it is not yet assigned while this constructor runs.
        if (beforeWake) beforeWake(*this);
        // The images and the player come before the joystick that refers to them.
        world.Wake(ui);
        world.Wake(player);
        world.Wake(stick);
        world.Wake(relay);
        // The listeners hold this rig's address, so it must stay where it was built; PlayerRig
        // keeps it behind a unique_ptr. They are added after waking, so events raised by waking
        // are not counted.
        started->OnRaiseEmpty.Add([this] { ++startCount; });
        stopped->OnRaiseEmpty.Add([this] { ++stopCount; });
        movedOnce->MyValueChanged.Add([this](bool) { ++movedOnceWrites; });
        world.Advance(0.1);  // Start has run
    }

    engine::Input& input() { return world.Service<engine::Input>(); }
    // Leaves out z: the knob is compared in the plane of the screen.
    glm::vec2 HandleAt() const {
        const glm::vec3 p = handle->transform().position();
        return {p.x, p.y};
    }
    glm::vec3 PlayerAt() const { return player->transform().position(); }
    // The method hides the service type's short name inside this struct, which is why the type is
    // written in full.
    int Haptics(engine::HapticPreset p) { return world.Service<engine::Haptics>().Count(p); }
    /// Touches at `at` and lets one physics step see the press.
    void Touch(glm::vec2 at = {500, 900}) {
        input().PointerDown(at.x, at.y);
        // One step is enough for the controller to take up the press, so callers can check the
        // moving state or the start event as soon as this returns.
        RunSteps(world, 1);
    }
    /// Drags the finger to tap + offset (pixels).
    void DragBy(glm::vec2 tap, glm::vec2 offset) { input().PointerMove(tap.x + offset.x, tap.y + offset.y); }
};

}  // namespace player_test
