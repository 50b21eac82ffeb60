// Motion effects on the engine's clock: frames of 1/60 s, physics steps of 0.02 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/core/World.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Camera.h"
#include "engine/services/MeshRenderer.h"

#include "_01_Scripts/Effects/CartMovement.h"
#include "_01_Scripts/Effects/FaceCamera.h"
#include "_01_Scripts/Effects/ObjectFollower.h"
#include "_01_Scripts/Effects/ObjectMover.h"
#include "_01_Scripts/Effects/ObjectScaler.h"
#include "_01_Scripts/Effects/ObjectWobble.h"
#include "_01_Scripts/Effects/ScaleEvent.h"
#include "_01_Scripts/Effects/ScaleUpDown.h"
#include "_01_Scripts/Effects/WobbleEffect.h"

using farm::_01_Scripts::Effects::ObjectMover;
using farm::_01_Scripts::Effects::ObjectScaler;

namespace {

constexpr double kFrame = engine::World::kHeadlessFrame;
constexpr double kStep = 0.02;  // one frame of this length runs exactly one physics step

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

void ExpectNear(const glm::vec4& actual, const glm::vec4& expected, float eps = 1e-4f) {
    ExpectNear(glm::vec3(actual), glm::vec3(expected), eps);
    EXPECT_NEAR(actual.w, expected.w, eps);
}

// Angle between two rotations, degrees; atan2 keeps small angles precise where acos cannot.
float Off(const glm::quat& a, const glm::quat& b) {
    const glm::quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    return glm::degrees(2.0f * std::atan2(glm::length(glm::vec3(d.x, d.y, d.z)), std::fabs(d.w)));
}

// Runs 1/60 s frames until the world's clock reaches t (seconds).
void RunUntil(engine::World& world, double t) {
    while (world.time() + 1e-9 < t) world.Frame(kFrame);
}

}  // namespace

// ---- ObjectMover ----------------------------------------------------------------------

namespace {

// Three pieces under "Group" at x = 0, 1, 2 and a finished house beside them.
struct MoverScene {
    engine::World world;
    engine::GameObject* group;
    std::vector<engine::GameObject*> pieces;
    engine::GameObject* house;
    ObjectMover* mover;

    explicit MoverScene(int pieceCount = 3, bool withHouse = true) {
        group = world.CreateObjectQuiet("Group");
        for (int i = 0; i < pieceCount; ++i) {
            engine::GameObject* p = world.CreateObjectQuiet("Piece" + std::to_string(i), group);
            p->transform().SetPosition({static_cast<float>(i), 0, 0});
            pieces.push_back(p);
        }
        house = withHouse ? world.CreateObjectQuiet("House") : nullptr;
        engine::GameObject* o = world.CreateObjectQuiet("Builder");
        mover = o->AddComponent<ObjectMover>();
        mover->parentObject = &group->transform();
        mover->finalObject = house;
        world.Wake(group);
        if (house) world.Wake(house);
        world.Wake(o);
    }
};

}  // namespace

TEST(ObjectMover, ThreePiecesDropInTurnAndTheGroupIsSwappedAtTwoAndAHalfSeconds) {
    MoverScene s;
    // When loaded: every piece and the house hidden.
    for (auto* p : s.pieces) EXPECT_FALSE(p->activeSelf());
    EXPECT_FALSE(s.house->activeSelf());
    EXPECT_EQ(s.mover->objectsToMove.size(), 3u);

    s.world.Frame(kFrame);  // Start: the first piece sets off
    const double t0 = s.world.time();
    EXPECT_TRUE(s.pieces[0]->activeSelf());
    EXPECT_FALSE(s.pieces[1]->activeSelf());
    const float y0 = s.pieces[0]->transform().position().y;
    EXPECT_GT(y0, 0.8f);  // from 1 unit above, at most one frame into an out-cubic drop
    EXPECT_LE(y0, 1.0f);

    // Each piece starts exactly on its beat, from 1 unit above its own place.
    for (int i = 1; i < 3; ++i) {
        RunUntil(s.world, t0 + 0.5 * i - kFrame);
        EXPECT_FALSE(s.pieces[i]->activeSelf()) << "piece " << i << " too early";
        s.world.Frame(kFrame);
        ASSERT_TRUE(s.pieces[i]->activeSelf()) << "piece " << i << " late";
        const glm::vec3 p = s.pieces[i]->transform().position();
        EXPECT_NEAR(p.x, static_cast<float>(i), 1e-5f);
        EXPECT_GT(p.y, 0.8f);
        EXPECT_LE(p.y, 1.0f);
    }

    // Each drop lasts 1 s and lands exactly in place.
    RunUntil(s.world, t0 + 1.0);
    ExpectNear(s.pieces[0]->transform().position(), {0, 0, 0}, 1e-6f);
    RunUntil(s.world, t0 + 2.0);
    ExpectNear(s.pieces[2]->transform().position(), {2, 0, 0}, 1e-6f);

    RunUntil(s.world, t0 + 2.5 - kFrame);
    EXPECT_TRUE(s.group->activeSelf());
    EXPECT_FALSE(s.house->activeSelf());
    s.world.Frame(kFrame);
    EXPECT_FALSE(s.group->activeSelf());
    EXPECT_TRUE(s.house->activeSelf());

    // It runs once.
    s.world.Advance(3.0);
    EXPECT_FALSE(s.group->activeSelf());
    EXPECT_TRUE(s.house->activeSelf());
}

TEST(ObjectMover, WithNoPiecesSwapsAfterTheFinalDelayAndSkipsAnUnsetFinalObject) {
    {
        MoverScene s(0);
        s.world.Frame(kFrame);
        const double t0 = s.world.time();
        RunUntil(s.world, t0 + 1.0 - kFrame);
        EXPECT_TRUE(s.group->activeSelf());
        s.world.Frame(kFrame);
        EXPECT_FALSE(s.group->activeSelf());
        EXPECT_TRUE(s.house->activeSelf());
    }
    {
        MoverScene s(2, /*withHouse=*/false);
        s.world.Advance(0.5 * 2 + 1.0 + 0.1);
        EXPECT_FALSE(s.group->activeSelf());
    }
}

TEST(ObjectMover, APieceDestroyedBeforeItsTurnIsSkippedOnItsBeat) {
    MoverScene s;
    s.world.Destroy(s.pieces[1]);
    s.world.Frame(kFrame);
    const double t0 = s.world.time();
    RunUntil(s.world, t0 + 1.0);
    EXPECT_TRUE(s.pieces[2]->activeSelf());  // still on the third beat
    RunUntil(s.world, t0 + 2.5);
    EXPECT_FALSE(s.group->activeSelf());
    EXPECT_TRUE(s.house->activeSelf());
}

// ---- ScaleEvent -----------------------------------------------------------------------

namespace {

// A grey marker of scale 1 under a trigger with a ScaleEvent; growing to 2 and turning red
// over 1 s, linearly.
struct MarkerScene {
    engine::World world;
    engine::GameObject* spot;
    engine::GameObject* marker;
    engine::MeshRenderer* renderer;
    farm::ScaleEvent* event;
    engine::GameObject* player;
    engine::Collider* playerCollider;
    const glm::vec4 grey{0.5f, 0.5f, 0.5f, 1};
    const glm::vec4 red{1, 0, 0, 1};

    MarkerScene() {
        spot = world.CreateObjectQuiet("Spot");
        auto* box = spot->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 2};
        event = spot->AddComponent<farm::ScaleEvent>();
        marker = world.CreateObjectQuiet("Marker", spot);
        renderer = marker->AddComponent<engine::MeshRenderer>();
        renderer->color = grey;
        event->groundPointer = marker;
        event->newScale = {2, 2, 2};
        event->duration = 1;
        event->toColor = red;
        event->colorTransitionDuration = 1;
        world.Wake(spot);

        player = world.CreateObjectQuiet("Player");
        player->SetTag("Player");
        player->transform().SetPosition({10, 0, 0});
        playerCollider = player->AddComponent<engine::CapsuleCollider>();
        world.Wake(player);
        world.Frame(kStep);  // Start
    }
    float Scale() const { return marker->transform().localScale().x; }
    glm::vec4 Color() const { return renderer->GetColor("_BaseColor"); }
};

}  // namespace

TEST(ScaleEvent, GrowsAndTintsWhileThePlayerStandsInsideAndGoesBackAfter) {
    MarkerScene s;
    ExpectNear(s.event->originalScale, {1, 1, 1});
    ExpectNear(s.event->originalColor, s.grey);
    EXPECT_EQ(s.event->material.Get(), s.renderer);

    s.player->transform().SetPosition({0, 0, 0});
    s.world.Frame(kStep);  // the trigger sees the player; the tweens start next update
    s.world.Advance(0.5);
    EXPECT_GT(s.Scale(), 1.3f);
    EXPECT_LT(s.Scale(), 1.7f);
    s.world.Advance(0.6);
    EXPECT_FLOAT_EQ(s.Scale(), 2.0f);
    ExpectNear(s.Color(), s.red);
    // Only this renderer is tinted: the instance colour, not a shared material.
    EXPECT_EQ(s.renderer->SharedMaterial(), nullptr);

    s.player->transform().SetPosition({10, 0, 0});
    s.world.Frame(kStep);
    s.world.Advance(1.1);
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
    ExpectNear(s.Color(), s.grey);
}

TEST(ScaleEvent, IgnoresCollidersWithOtherTags) {
    MarkerScene s;
    s.player->SetTag("Customer");
    s.player->transform().SetPosition({0, 0, 0});
    s.world.Frame(kStep);
    s.world.Advance(1.1);
    s.player->transform().SetPosition({10, 0, 0});
    s.world.Frame(kStep);
    s.world.Advance(0.2);
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
    ExpectNear(s.Color(), s.grey);
}

TEST(ScaleEvent, LeavingWithinTheTweenTakesOverFromTheCurrentValues) {
    MarkerScene s;
    s.event->OnTriggerEnter(*s.playerCollider);
    s.world.Advance(0.5);
    const float mid = s.Scale();
    const glm::vec4 midColor = s.Color();
    ASSERT_GT(mid, 1.3f);
    ASSERT_LT(mid, 1.7f);

    s.event->OnTriggerExit(*s.playerCollider);
    const double left = s.world.time();
    // From where it stood, straight back: never toward the enter tween's end, even when that
    // tween (still running) reaches its own end half a second later.
    // The first frame still carries the enter tween's own step before the return reads it.
    float last = mid + 1.0f / 60;
    float lastRed = midColor.r + 1.0f / 60;
    while (s.world.time() + 1e-9 < left + 1.0) {
        s.world.Frame(kFrame);
        EXPECT_LE(s.Scale(), last + 1e-6f) << "at " << s.world.time() - left << " s after leaving";
        EXPECT_LE(s.Color().r, lastRed + 1e-6f);
        last = s.Scale();
        lastRed = s.Color().r;
    }
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
    ExpectNear(s.Color(), s.grey);
    s.world.Advance(0.5);
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
}

TEST(ScaleEvent, AMarkerWithoutARendererIsOnlyScaled) {
    engine::World world;
    engine::GameObject* spot = world.CreateObjectQuiet("Spot");
    auto* event = spot->AddComponent<farm::ScaleEvent>();
    engine::GameObject* marker = world.CreateObjectQuiet("Marker", spot);
    event->groundPointer = marker;
    event->newScale = {3, 3, 3};
    event->duration = 0.5f;
    world.Wake(spot);
    world.Frame(kFrame);

    engine::GameObject* player = world.CreateObject("Player");
    player->SetTag("Player");
    auto* collider = player->AddComponent<engine::SphereCollider>();
    event->OnTriggerEnter(*collider);
    world.Advance(0.6);
    EXPECT_FLOAT_EQ(marker->transform().localScale().x, 3.0f);
    bool warned = false;
    for (const auto& e : engine::Log::Get().Entries())
        warned |= e.message.find("has no MeshRenderer") != std::string::npos;
    EXPECT_TRUE(warned);
}

// ---- WobbleEffect ---------------------------------------------------------------------

TEST(WobbleEffect, BobsThenRocksInALoopOfThreeDurations) {
    engine::World world;
    engine::GameObject* o = world.CreateObjectQuiet("Sign");
    o->transform().SetPosition({0, 2, 0});
    auto* wobble = o->AddComponent<farm::WobbleEffect>();  // d = 0.5, strength 0.1
    world.Wake(o);
    const engine::Transform& t = o->transform();

    // The loop starts in the first frame; n frames in, it has run n/60 s (give or take the
    // frame it was made in, hence tolerances of one frame's motion near each part's end).
    struct Mark {
        int frame;  // frames since waking
        float y;
        float rockDegrees;  // about z
    };
    const float d = wobble->duration;
    const Mark marks[] = {
        {15, 2.1f, 0},    // d/2: up
        {30, 1.9f, 0},    // d: down
        {45, 1.9f, 10},   // 3d/2: rocked one way
        {75, 1.9f, -10},  // 5d/2: the other way
        {105, 2.1f, 0},   // 3d + d/2: the second loop, from the start height again
        {195, 2.1f, 0},   // 6d + d/2: and the third
        {225, 1.9f, 10},
    };
    ASSERT_FLOAT_EQ(d * 180, 90.0f);  // 3d = 90 frames
    int frame = 0;
    for (const Mark& m : marks) {
        while (frame < m.frame) {
            world.Frame(kFrame);
            ++frame;
        }
        EXPECT_NEAR(t.position().y, m.y, 1e-3f) << "frame " << m.frame;
        EXPECT_LT(Off(t.rotation(), engine::EulerToQuat({0, 0, m.rockDegrees})), 0.1f) << "frame " << m.frame;
    }
}

// ---- ObjectScaler ---------------------------------------------------------------------

namespace {

struct ScalerScene {
    engine::World world;
    std::vector<engine::GameObject*> objects;
    ObjectScaler* scaler;

    ScalerScene() {
        engine::GameObject* o = world.CreateObjectQuiet("Shelves");
        scaler = o->AddComponent<ObjectScaler>();  // 1 s each, 0.5 s apart
        scaler->easeType = engine::Ease::Linear;
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* c = world.CreateObjectQuiet("Shelf" + std::to_string(i), o);
            c->transform().SetLocalScale(glm::vec3(0));
            objects.push_back(c);
            scaler->objectsToScale.emplace_back(c);
        }
        world.Wake(o);  // enabled: the first one starts
    }
    float Scale(int i) const { return objects[static_cast<size_t>(i)]->transform().localScale().x; }
};

}  // namespace

TEST(ObjectScaler, ScalesOneAfterAnotherOnce) {
    ScalerScene s;
    s.world.Advance(0.5);
    EXPECT_NEAR(s.Scale(0), 0.5f, 0.02f);
    EXPECT_EQ(s.Scale(1), 0.0f);
    RunUntil(s.world, 1.5 - kFrame);
    EXPECT_FLOAT_EQ(s.Scale(0), 1.0f);
    EXPECT_EQ(s.Scale(1), 0.0f);
    RunUntil(s.world, 2.0);
    EXPECT_NEAR(s.Scale(1), 0.5f, 0.02f);
    RunUntil(s.world, 3.0 - kFrame);
    EXPECT_EQ(s.Scale(2), 0.0f);
    RunUntil(s.world, 4.1);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.Scale(i), 1.0f);

    // Done for good: enabling again scales nothing.
    s.objects[0]->transform().SetLocalScale(glm::vec3(0.3f));
    s.scaler->SetEnabled(false);
    s.scaler->SetEnabled(true);
    s.world.Advance(2.0);
    EXPECT_FLOAT_EQ(s.Scale(0), 0.3f);
}

TEST(ObjectScaler, EnabledAgainHalfWayItContinuesWithTheNextObject) {
    ScalerScene s;
    s.world.Advance(0.75);
    s.scaler->SetEnabled(false);
    s.world.Advance(0.25);
    s.scaler->SetEnabled(true);  // at 1.0 s: the second object, at once
    s.world.Advance(0.25);
    EXPECT_GT(s.Scale(1), 0.1f);
    EXPECT_EQ(s.Scale(2), 0.0f);
    s.world.Advance(3.0);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.Scale(i), 1.0f);
}

// ---- ScaleUpDown ----------------------------------------------------------------------

TEST(ScaleUpDown, PulsesToTheScaleAmountAndBackForever) {
    engine::World world;
    engine::GameObject* o = world.CreateObjectQuiet("Arrow");
    o->AddComponent<farm::ScaleUpDown>();  // 1.5, 1 s, linear
    world.Wake(o);
    const struct {
        int frame;
        float scale;
    } marks[] = {{30, 1.25f}, {60, 1.5f}, {90, 1.25f}, {120, 1.0f}, {150, 1.25f}, {480, 1.0f}, {510, 1.25f}};
    int frame = 0;
    for (const auto& m : marks) {
        while (frame < m.frame) {
            world.Frame(kFrame);
            ++frame;
        }
        // Within one frame's motion (0.5 per second), whichever frame the pulse began in.
        ExpectNear(o->transform().localScale(), glm::vec3(m.scale), 0.01f);
    }
}

// ---- ObjectWobble ---------------------------------------------------------------------

TEST(ObjectWobble, JittersAroundItsStartRotationFromPerlinNoiseForever) {
    engine::World world;
    engine::GameObject* o = world.CreateObjectQuiet("Leaf");
    o->transform().SetEulerAngles({0, 30, 0});
    auto* wobble = o->AddComponent<farm::ObjectWobble>();
    world.Wake(o);
    const glm::vec3 start{0, 30, 0};

    // Every frame the rotation is the start turned by one noise offset on all three axes,
    // the noise taken at (frequency × 0 or 1, time). The tween made at Start first moves in
    // the frame after, so the first frame still shows the start rotation.
    int changes = 0;
    glm::quat previous = o->transform().rotation();
    for (int frame = 0; frame < 180; ++frame) {
        world.Frame(kFrame);
        const glm::quat r = o->transform().rotation();
        float best = frame == 0 ? Off(r, engine::EulerToQuat(start)) : 1e9f;
        for (int x = 0; x <= 1; ++x) {
            const float n =
                engine::PerlinNoise(wobble->frequency * static_cast<float>(x), static_cast<float>(world.time()));
            const float offset = -10.0f + 20.0f * std::clamp(n, 0.0f, 1.0f);
            best = std::min(best, Off(r, engine::EulerToQuat(start + glm::vec3(offset))));
        }
        EXPECT_LT(best, 0.01f) << "frame " << frame;
        if (Off(r, previous) > 1e-3f) ++changes;
        previous = r;
    }
    EXPECT_LT(Off(wobble->startRot, engine::EulerToQuat(start)), 1e-3f);
    EXPECT_GT(changes, 150);  // still moving long after the first few rounds
}

// ---- CartMovement ---------------------------------------------------------------------

namespace {

// A character at the origin facing +x and a cart 5 m away with a body and two wheels.
struct CartScene {
    engine::World world;
    engine::GameObject* player;
    engine::GameObject* cart;
    engine::GameObject* body;
    engine::GameObject* left;
    engine::GameObject* right;
    farm::CartMovement* movement;

    CartScene() {
        player = world.CreateObjectQuiet("Player");
        player->transform().SetEulerAngles({0, 90, 0});
        cart = world.CreateObjectQuiet("Cart");
        cart->transform().SetPosition({5, 0, 0});
        body = world.CreateObjectQuiet("Body", cart);
        left = world.CreateObjectQuiet("LeftWheel", cart);
        right = world.CreateObjectQuiet("RightWheel", cart);
        movement = cart->AddComponent<farm::CartMovement>();
        movement->playerTransform = &player->transform();
        movement->offset = {0, 0, -2};
        movement->childTransform = &body->transform();
        movement->leftWheel = &left->transform();
        movement->rightWheel = &right->transform();
        movement->rightWheelRotationAxis = {-1, 0, 0};
        world.Wake(player);
        world.Wake(cart);
    }
    // One frame of one physics step, the character having moved by `move` before it.
    void Step(const glm::vec3& move = glm::vec3(0)) {
        player->transform().SetPosition(player->transform().position() + move);
        world.Frame(kStep);
    }
};

}  // namespace

TEST(CartMovement, AStandingCharacterLeavesTiltAndWheelsAloneWhileTheCartClosesIn) {
    CartScene s;
    s.Step();  // Start, then the first step
    const farm::CartMovement& m = *s.movement;
    EXPECT_GE(m.currentRotationAngle, 30.0f);
    EXPECT_LE(m.currentRotationAngle, 90.0f);
    EXPECT_EQ(m.currentRotationAngle, m.targetRotationAngle);
    EXPECT_GE(m.rotationSpeed, 20.0f);
    EXPECT_LE(m.rotationSpeed, 50.0f);
    // Position: 0.02 s × 5 = a tenth of the way to (0, 0, -2).
    ExpectNear(s.cart->transform().position(), {4.5f, 0, -0.2f});
    EXPECT_FALSE(m.isPlayerMoving);

    const float angle = m.currentRotationAngle;
    for (int i = 0; i < 100; ++i) s.Step();
    ExpectNear(s.cart->transform().position(), {0, 0, -2}, 1e-3f);
    EXPECT_EQ(m.currentRotationAngle, angle);
    EXPECT_LT(Off(s.cart->transform().rotation(), glm::quat(1, 0, 0, 0)), 1e-4f);
    for (auto* part : {s.body, s.left, s.right})
        EXPECT_LT(Off(part->transform().localRotation(), glm::quat(1, 0, 0, 0)), 1e-4f) << part->name();
}

TEST(CartMovement, TiltSpeedFollowsTheCharactersSpeedUpToOneMetrePerSecond) {
    struct Case {
        float metresPerSecond;
        float tiltSpeed;  // degrees per second
    };
    for (const Case c : {Case{0.5f, 35}, Case{1.0f, 50}, Case{3.0f, 50}}) {
        CartScene s;
        s.Step();
        const glm::vec3 move{0, 0, c.metresPerSecond * static_cast<float>(kStep)};
        for (int i = 0; i < 20; ++i) {
            const float before = s.movement->currentRotationAngle;
            const float target = s.movement->targetRotationAngle;
            s.Step(move);
            ASSERT_TRUE(s.movement->isPlayerMoving);
            EXPECT_NEAR(s.movement->rotationSpeed, c.tiltSpeed, 1e-3f) << c.metresPerSecond << " m/s";
            const float moved = std::fabs(s.movement->currentRotationAngle - before);
            const float wanted =
                std::min(c.tiltSpeed * static_cast<float>(kStep), std::fabs(s.movement->targetRotationAngle - before));
            if (target == s.movement->targetRotationAngle) {
                EXPECT_NEAR(moved, wanted, 1e-3f);
            }
            EXPECT_LT(
                Off(s.body->transform().localRotation(), engine::EulerToQuat({0, 0, s.movement->currentRotationAngle})),
                1e-3f);
        }
        // Wheels: 30 degrees per metre, each about its own axis.
        const float rolled = 20 * glm::length(move) * 30;
        EXPECT_LT(Off(s.left->transform().localRotation(), engine::EulerToQuat({rolled, 0, 0})), 0.01f);
        EXPECT_LT(Off(s.right->transform().localRotation(), engine::EulerToQuat({-rolled, 0, 0})), 0.01f);
        // The cart turns toward the character's facing (+x).
        EXPECT_LT(Off(s.cart->transform().rotation(), engine::EulerToQuat({0, 90, 0})),
                  Off(glm::quat(1, 0, 0, 0), engine::EulerToQuat({0, 90, 0})));
    }
}

TEST(CartMovement, ReachingItsTiltTargetDrawsANewOne) {
    CartScene s;
    s.movement->minRotationAngle = 30;
    s.movement->maxRotationAngle = 90;
    s.Step();
    std::vector<float> targets{s.movement->targetRotationAngle};
    for (int i = 0; i < 500; ++i) {
        s.Step({0, 0, 0.04f});
        if (s.movement->targetRotationAngle != targets.back()) targets.push_back(s.movement->targetRotationAngle);
    }
    EXPECT_GE(targets.size(), 3u);
    for (float t : targets) {
        EXPECT_GE(t, 30.0f);
        EXPECT_LE(t, 90.0f);
    }
}

// ---- ObjectFollower and FaceCamera ----------------------------------------------------

TEST(ObjectFollower, EasesAfterItsTargetInThePhysicsStep) {
    engine::World world;
    engine::GameObject* target = world.CreateObject("Target");
    target->transform().SetPosition({10, 0, 0});
    target->transform().SetEulerAngles({0, 90, 0});
    engine::GameObject* o = world.CreateObjectQuiet("Follower");
    o->AddComponent<farm::ObjectFollower>()->targetTransform = &target->transform();
    world.Wake(o);

    world.Frame(kStep);
    ExpectNear(o->transform().position(), {1, 0, 0});  // a tenth of the way
    const float turned = Off(o->transform().rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_GT(turned, 5.0f);
    EXPECT_LT(turned, 12.0f);
    world.Frame(kFrame);  // a frame too short for a physics step moves nothing
    ExpectNear(o->transform().position(), {1, 0, 0});
    for (int i = 0; i < 150; ++i) world.Frame(kStep);
    ExpectNear(o->transform().position(), {10, 0, 0}, 1e-3f);
    EXPECT_LT(Off(o->transform().rotation(), target->transform().rotation()), 0.05f);
}

TEST(FaceCamera, TakesTheMainCamerasOrientationEveryFrame) {
    engine::World world;
    engine::GameObject* cam = world.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 10, -8});
    cam->transform().SetEulerAngles({50, 20, 0});
    engine::GameObject* icon = world.CreateObjectQuiet("Icon");
    icon->transform().SetPosition({3, 1, 2});
    auto* face = icon->AddComponent<farm::FaceCamera>();
    world.Wake(icon);

    world.Frame(kFrame);
    EXPECT_EQ(face->mainCamera.Get(), cam->GetComponent<engine::Camera>());
    EXPECT_LT(Off(icon->transform().rotation(), cam->transform().rotation()), 0.01f);
    ExpectNear(icon->transform().position(), {3, 1, 2});

    cam->transform().SetEulerAngles({35, -40, 0});
    world.Frame(kFrame);
    EXPECT_LT(Off(icon->transform().rotation(), cam->transform().rotation()), 0.01f);

    world.Destroy(cam);
    world.Frame(kFrame);
    world.Frame(kFrame);  // no camera any more: left as it is
    EXPECT_LT(Off(icon->transform().rotation(), engine::EulerToQuat({35, -40, 0})), 0.01f);
}

// With the camera still, a billboard is turned again only when something else turned it: its
// parent (a walking customer) or a write to its own rotation.
TEST(FaceCamera, FacesTheStillCameraAgainWhenItsParentOrItselfIsTurned) {
    engine::World world;
    engine::GameObject* cam = world.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetEulerAngles({50, 20, 0});
    engine::GameObject* walker = world.CreateObject("Walker");
    engine::GameObject* icon = world.CreateObjectQuiet("Icon", walker);
    icon->transform().SetLocalPosition({0, 2, 0});
    icon->AddComponent<farm::FaceCamera>();
    world.Wake(icon);
    world.Frame(kFrame);
    ASSERT_LT(Off(icon->transform().rotation(), cam->transform().rotation()), 0.01f);

    for (float yaw : {30.f, 30.f, 95.f, -170.f}) {
        walker->transform().SetEulerAngles({0, yaw, 0});
        world.Frame(kFrame);
        EXPECT_LT(Off(icon->transform().rotation(), cam->transform().rotation()), 0.01f) << "walker at " << yaw;
    }
    icon->transform().SetLocalEulerAngles({0, 45, 10});
    world.Frame(kFrame);
    EXPECT_LT(Off(icon->transform().rotation(), cam->transform().rotation()), 0.01f);
}
