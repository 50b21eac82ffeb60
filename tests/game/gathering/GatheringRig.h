// Scaffolding for the gathering suite: a player with carrier, checker, axe gatherer and
// joystick, trees and gatherable doubles around it, built in code.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/World.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Animator.h"
#include "engine/services/Canvas.h"
#include "engine/services/Haptics.h"
#include "engine/services/Input.h"
#include "engine/services/UIImage.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Collectables/CollectableTree.h"
#include "_01_Scripts/Collectables/GatheringChecker.h"
#include "_01_Scripts/Collectables/PlantGatherer.h"
#include "_01_Scripts/Collectables/TreeGatherer.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Input/JoystickController.h"
#include "_01_Scripts/Interfaces/IGatherable.h"

namespace gathertest {

using farm::_01_Scripts::Characters::Player;
using farm::_01_Scripts::Collectables::CollectableTree;
using farm::_01_Scripts::Collectables::GatheringChecker;
using farm::_01_Scripts::Collectables::PlantGatherer;
using farm::_01_Scripts::Collectables::TreeGatherer;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using farm::_01_Scripts::Input::JoystickController;
using farm::_01_Scripts::Interfaces::IGatherable;
using farm::_01_Scripts::Interfaces::IRawItemTaker;

// Tuning of the test trees, seconds (and metres for the jump).
constexpr float kCutDelay = 0.2f;
constexpr float kShake = 0.5f;
// 0.2 + 0.5 = 0.7 s. The piece disappears and the items are reserved at this moment, so tests look
// just before it and just after it.
constexpr float kCut = kCutDelay + kShake;  // from a cut's start to its end
constexpr float kJump = 0.4f;
constexpr float kTake = 0.2f;  // carrier's own flight into the stack
constexpr float kRegrowDelay = 3.0f;
constexpr float kRegrowTime = 1.0f;
// A layer index, not a mask. The checker wants a mask, so it is shifted where it is handed over.
constexpr int kTreeLayer = 8;
// The step for all waits. Game time moves in whole frames, which is why timing checks allow a
// tolerance of two of them.
constexpr double kFrame = engine::World::kHeadlessFrame;

using testutil::ItemTemplate;  // a null kind: a template without an Item

/// A gatherable that records its gathers and ends them when the test says so.
struct FakeGatherable : engine::Component, IGatherable {
    // May be null, which stands for an untyped gatherable that no gatherer will take.
    ItemType* type = nullptr;
    bool ready = true;
    int gathers = 0;
    IRawItemTaker* lastTaker = nullptr;
    // Set while a gather is open. The checker stays busy until this has been called through
    // Finish.
    std::function<void()> pending;

    // Only records the call and keeps the callback, so the gather lasts as long as the test wants.
    // A second call before Finish would replace the first callback, which would then never run.
    void Gather(IRawItemTaker* itemTaker, std::function<void()> callback) override {
        ++gathers;
        lastTaker = itemTaker;
        pending = std::move(callback);
    }
    ItemType* GetMyType() override { return type; }
    bool IsGatherable() const override { return ready; }
    engine::Transform* GetMyTransform() override { return &transform(); }
    /// The gather's motion is over.
    void Finish() {
        // The callback is taken out and the field cleared before the call. If the callback leads
        // to another Gather, the new one stored in pending survives; clearing afterwards would
        // wipe it. With nothing pending, Finish does nothing.
        auto done = std::move(pending);
        pending = nullptr;
        if (done) done();
    }
};

/// The player at the origin facing +z; its checker looks 1.5 m ahead with a 1.5 m radius.
struct GatherWorld {
    // Must stay the first member: the asset pointers and appleItem below are initialised from it
    // in declaration order, and it is destroyed after them.
    engine::World world;
    TweenSettingsValue* tuning;
    IntValue* capacity;
    ItemType* treeKind;
    ItemType* plantKind;
    ItemType* apple;
    // Declared after apple because its constructor takes that pointer.
    ItemTemplate appleItem;
    engine::GameObject* player = nullptr;
    Player* playerRole = nullptr;
    ItemCarrier* carrier = nullptr;
    GatheringChecker* checker = nullptr;
    TreeGatherer* treeGatherer = nullptr;
    PlantGatherer* plantGatherer = nullptr;
    engine::GameObject* axe = nullptr;
    engine::Animator* animator = nullptr;
    JoystickController* joystick = nullptr;
    int minFree = INT_MAX;  // lowest free-slot count the carrier ever reported

    // Builds everything in a fixed order: assets and tuning, then objects with their components
    // and references, then waking, then one frame. A small capacityValue lets a test fill the
    // carrier with a single cut.
    explicit GatherWorld(int capacityValue = 10)
        : tuning(world.assets().Create<TweenSettingsValue>("Tuning")),
          capacity(world.assets().Create<IntValue>("Capacity")),
          treeKind(world.assets().Create<ItemType>("AppleTree")),
          plantKind(world.assets().Create<ItemType>("Bush")),
          apple(world.assets().Create<ItemType>("Apple")),
          appleItem("AppleItem", apple) {
        farm::RegisterGameTypes();
        tuning->treeCutDelay = kCutDelay;
        tuning->treeShakeDuration = kShake;
        tuning->treeShakeStrength = {8, 0, 8};
        tuning->treeShakeVibration = 10;
        tuning->treeShakeEase = engine::Ease::Linear;
        tuning->treeRegrowDelay = kRegrowDelay;
        tuning->treeRegrowTime = kRegrowTime;
        tuning->treeRegrowEase = engine::Ease::Linear;
        tuning->treeResultJumpStrength = 1.0f;
        tuning->treeResultJumpDuration = kJump;
        tuning->treeResultJumpEase = engine::Ease::Linear;
        tuning->itemTakingPositionDuration = kTake;
        // The capacity is set per world, so every GatherWorld starts with its own limit and
        // nothing carries over between the cases of a loop.
        capacity->defaultValue = capacityValue;
        world.assets().Use(capacity);

        auto* money = world.assets().Create<IntValue>("Money");
        auto* hapticOn = world.assets().Create<BoolValue>("HapticOn");
        hapticOn->defaultValue = true;
        auto* canUseInput = world.assets().Create<BoolValue>("CanUseInput");
        canUseInput->defaultValue = true;

        // A joystick on a screen canvas, so the player can be made to walk.
        engine::GameObject* ui = world.CreateObjectQuiet("UI");
        ui->AddComponent<engine::Canvas>()->renderMode = engine::CanvasMode::ScreenSpace;
        engine::GameObject* base = world.CreateObjectQuiet("Background", ui);
        base->transform().SetPosition({300, 400, 0});
        auto* background = base->AddComponent<engine::UIImage>();
        background->size = {200, 200};
        engine::GameObject* knob = world.CreateObjectQuiet("Handle", ui);
        knob->transform().SetPosition({300, 400, 0});
        auto* handle = knob->AddComponent<engine::UIImage>();
        handle->size = {60, 60};

        // Objects are made quietly and their fields filled in before Wake, so no component is
        // woken with its references still missing.
        player = world.CreateObjectQuiet("Player");
        animator = player->AddComponent<engine::Animator>();
        carrier = player->AddComponent<ItemCarrier>();
        carrier->itemToCarryStartPlace = {0, 1, 0};
        carrier->itemToCarryOffset = 0.3f;
        carrier->maxCarryingCapacity = capacity;
        carrier->tweenSettingsValue = tuning;
        // Stacked items hang below the player. LooseItems relies on this, since it counts only
        // items without a parent.
        carrier->itemsParent = &player->transform();
        // Nothing here hides the axe. Tests expect it hidden after the first frames, so that has
        // to come from the gatherer that holds it.
        axe = world.CreateObjectQuiet("Axe", player);

        engine::GameObject* stick = world.CreateObjectQuiet("Joystick", ui);
        joystick = stick->AddComponent<JoystickController>();
        joystick->background = background;
        joystick->joystickHandle = handle;
        joystick->playerTransform = &player->transform();
        joystick->CanUseInput = canUseInput;
        joystick->minMovementSpeed = 50;
        joystick->maxMovementSpeed = 100;
        joystick->rotationSpeed = 360;
        joystick->playerAnimator = animator;

        playerRole = player->AddComponent<Player>();
        playerRole->playerMoney = money;
        playerRole->myItemCarrier = carrier;
        playerRole->myJoystickController = joystick;
        playerRole->animator = animator;

        treeGatherer = player->AddComponent<TreeGatherer>();
        treeGatherer->animator = animator;
        treeGatherer->axeObj = axe;
        SetTaker(treeGatherer, player);
        plantGatherer = player->AddComponent<PlantGatherer>();
        SetTaker(plantGatherer, player);

        checker = player->AddComponent<GatheringChecker>();
        // 1u << 8 = 256, the same mask the scene text of the content test writes as a number.
        checker->gatherLayer = 1u << kTreeLayer;
        checker->itemCarrier = carrier;
        checker->player = playerRole;
        // These pairs decide who handles a gatherable: treeKind goes to the axe gatherer,
        // plantKind to the plant gatherer. The apple type is in neither pair, so a double given
        // that type is never gathered.
        checker->treeType = treeKind;
        checker->treeGatherer = treeGatherer;
        checker->plantType = plantKind;
        checker->plantGatherer = plantGatherer;
        // Together with the range this gives a sphere from z = 0 to z = 3 in front of a player at
        // the origin who faces +z.
        checker->gatherRadius = 1.5f;
        checker->gatherRange = 1.5f;

        engine::GameObject* relay = world.CreateObjectQuiet("Haptics");
        relay->AddComponent<farm::CallHaptic>()->hapticOn = hapticOn;

        // Joystick and player point at each other, so both are fully linked before the first of
        // them wakes.
        world.Wake(ui);
        world.Wake(player);
        world.Wake(relay);
        // The listener captures this, so a GatherWorld has to stay at the address it was built at;
        // do not copy or move it. Reports raised during the waking above come too early to be
        // counted.
        carrier->FreeCarryingSlotsValueChanged.Add([this](int free) { minFree = std::min(minFree, free); });
        // The clock has therefore already moved when a test begins, so tests measure from
        // world.time() and not from zero.
        world.Frame(kFrame);  // Start has run
    }

    /// itemTakerObj is protected configuration that content sets; tests reach it this way.
    static void SetTaker(farm::_01_Scripts::Collectables::Gatherer* g, engine::GameObject* taker) {
        // A derived class may name the protected member, and the resulting member pointer has the
        // base type Gatherer. It therefore works on both gatherers without a cast.
        struct Access : farm::_01_Scripts::Collectables::Gatherer {
            static auto Member() { return &Access::itemTakerObj; }
        };
        // The call binds tighter than ->*, so Member() runs first and its result is applied to g.
        g->*Access::Member() = taker;
    }

    /// A tree of `pieces` pieces at `at`, throwing `perPiece` items per cut.
    /// `firstPieceScale` is the scale the first piece is placed with.
    CollectableTree* MakeTree(const std::string& name, glm::vec3 at, int pieces = 3, int perPiece = 2,
                              const engine::ObjectTemplate* spawn = nullptr, glm::vec3 firstPieceScale = glm::vec3(1)) {
        // The tree is woken only at the end, once its pieces are listed and scaled, so it never
        // wakes with an incomplete list or with a scale that changes later.
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->SetLayer(kTreeLayer);
        o->transform().SetPosition(at);
        auto* collider = o->AddComponent<engine::SphereCollider>();
        collider->isTrigger = true;
        collider->radius = 0.5f;
        auto* tree = o->AddComponent<CollectableTree>();
        tree->tweenSettingsValue = tuning;
        tree->myType = treeKind;
        // Without a template of its own the tree throws the rig's apples. Only the address is
        // handed over, so a caller's template must stay alive for as long as the tree can still be
        // cut.
        tree->toSpawnAfterCut = spawn ? spawn : &appleItem;
        tree->amountToSpawnPerLostPiece = perPiece;
        tree->spawnRadius = 1.0f;
        for (int i = 0; i < pieces; ++i) {
            engine::GameObject* piece = world.CreateObjectQuiet("Piece" + std::to_string(i), o);
            // Local positions, so the pieces stand in a row 0.3 m apart, 2 m above the tree
            // wherever it is placed: x = 0, 0.3 and 0.6 for three pieces.
            piece->transform().SetLocalPosition({0.3f * static_cast<float>(i), 2, 0});
            // Only the first piece differs, so one tree can show that each piece regrows to its
            // own placed size, for example 0.5 beside 1.
            if (i == 0) piece->transform().SetLocalScale(firstPieceScale);
            // The list order matches the names: index i is "Piece" + i, and a cut takes the
            // highest index still shown.
            tree->collectablePieces.emplace_back(&piece->transform());
        }
        world.Wake(o);
        return tree;
    }

    /// A gatherable double with a small collider on the tree layer.
    FakeGatherable* MakeFake(const std::string& name, glm::vec3 at, ItemType* type = nullptr, bool ready = true) {
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->SetLayer(kTreeLayer);
        o->transform().SetPosition(at);
        // Kept small so that the position decides almost alone whether the sphere touches it:
        // straight ahead it reaches only 0.1 m past the 3 m edge.
        o->AddComponent<engine::SphereCollider>()->radius = 0.1f;
        auto* fake = o->AddComponent<FakeGatherable>();
        // A null argument means the tree type. A test that wants an untyped double must clear the
        // field after this call.
        fake->type = type ? type : treeKind;
        fake->ready = ready;
        world.Wake(o);
        return fake;
    }

    static bool PieceActive(CollectableTree* tree, size_t i) {
        // The index is not checked, so it must be below the number of pieces. An owner that is no
        // GameObject counts as not shown.
        auto* o = dynamic_cast<engine::GameObject*>(tree->collectablePieces[i]->Owner());
        return o && o->activeSelf();
    }
    // Real items only: copies of a template without an Item leave this at 0 although LooseItems
    // counts them.
    int Produced() { return static_cast<int>(world.Service<engine::Stats>().Get("itemsProduced")); }
    // Items that have reached the stack. AmountOfCarryingItems runs ahead of this, because slots
    // are reserved at the end of the cut while the items still have to fly.
    int Arrived() const { return static_cast<int>(carrier->carryingItems.size()); }
    // Tests expect one heavy impact per started cut, so three cuts give 3, and a search that finds
    // nothing adds none.
    int Heavy() { return world.Service<engine::Haptics>().Count(engine::HapticPreset::HeavyImpact); }
    /// Items lying around outside the carrier.
    int LooseItems() const {
        int n = 0;
        // Matches by template name, so inert copies count as well. Objects already being destroyed
        // are left out, since they may still be listed for a while.
        world.ForEachObject([&](engine::GameObject& o) {
            if (o.name() == "AppleItem" && o.parent() == nullptr && !o.IsDestroying()) ++n;
        });
        return n;
    }

    /// Runs frames until `seconds` of game time have passed since `since`.
    void RunUntil(double since, double seconds) {
        while (world.time() < since + seconds - 1e-9) world.Frame(kFrame);
    }

    // The finger: touch and drag up, so the joystick reports the player moving; then let go.
    void StartWalking() {
        auto& input = world.Service<engine::Input>();
        // Two frames pass between touch and drag so that the press is handled first. The drag is
        // then 980 - 900 = 80 pixels along y.
        input.PointerDown(500, 900);
        world.Frame(kFrame);
        world.Frame(kFrame);
        input.PointerMove(500, 980);
        // Gives the joystick time to report the movement. The finger stays down, so the player is
        // still walking when this returns.
        for (int i = 0; i < 6; ++i) world.Frame(kFrame);
    }
    void StopWalking() {
        world.Service<engine::Input>().PointerUp();
        for (int i = 0; i < 3; ++i) world.Frame(kFrame);
    }
};

}  // namespace gathertest
