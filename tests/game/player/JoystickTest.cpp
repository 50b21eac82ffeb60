/*
 * Drives the joystick with simulated touches and checks what reaches the knob, the player, the
 * animator and the start and stop events. A test presses at a point, drags relative to that same
 * point and lets frames run; the controller turns the offset into a speed and a direction and
 * moves the player in physics steps. Expected distances are therefore counted in steps, not in
 * seconds. Further tests cover revoked input, touches that fall between physics steps, a joystick
 * of zero size and walkable ground with an edge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Math.h"
#include "engine/core/nav/NavAgent.h"

#include "PlayerRig.h"

using namespace player_test;

namespace {

// Advance per physics step at a given speed: 1% of speed × 0.02 s.
float StepAdvance(float speed) { return 0.01f * speed * 0.02f; }

// One drag and its expected outcome. The speed follows from the offset's length as a share of the
// radius, cut off at 1: 100 + 800 × share. So 50 px of 100 gives 500, 25 px gives 300, and 300 px
// gives the full 900.
struct DragCase {
    const char* name;
    glm::vec2 offset;        // finger offset from where it touched (pixels)
    glm::vec2 handleOffset;  // expected knob offset from its rest position
    float speed;             // expected movement speed
    glm::vec3 direction;     // expected world direction
};

}  // namespace

TEST(Joystick, DragSetsKnobSpeedDirectionAndAnimation) {
    // On a diagonal the knob stops at 100 px from rest, which is about 70.7 px along each axis.
    const float rim = JoystickRig::kRadius / std::sqrt(2.0f);
    const DragCase cases[] = {
        {"half radius right", {50, 0}, {50, 0}, 500, {1, 0, 0}},
        {"beyond radius up", {0, 300}, {0, 100}, 900, {0, 0, 1}},
        {"beyond radius diagonal", {-250, -250}, {-rim, -rim}, 900, {-0.70711f, 0, -0.70711f}},
        {"quarter radius down", {0, -25}, {0, -25}, 300, {0, 0, -1}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        JoystickRig rig;
        const glm::vec2 tap{500, 900};
        rig.Touch(tap);
        rig.DragBy(tap, c.offset);
        // Done before the starting position is read, so that the measured second contains only
        // movement with the new offset.
        rig.world.Frame(engine::World::kHeadlessFrame);  // the move is sampled
        const glm::vec3 from = rig.PlayerAt();
        // The steps that really run are counted, because a second of frames need not hold exactly
        // 50 of them. At speed 500 each step adds 0.01 × 500 × 0.02 = 0.1 m.
        const uint64_t steps0 = rig.world.fixedStepCount();
        rig.world.Advance(1.0);
        const auto steps = static_cast<float>(rig.world.fixedStepCount() - steps0);

        const glm::vec2 knob = rig.HandleAt() - JoystickRig::kRest;
        EXPECT_NEAR(knob.x, c.handleOffset.x, 1e-3f);
        EXPECT_NEAR(knob.y, c.handleOffset.y, 1e-3f);
        ExpectNear(rig.PlayerAt() - from, c.direction * StepAdvance(c.speed) * steps);
        EXPECT_EQ(rig.PlayerAt().y, 0.0f);
        // 360°/s turns any direction within the second.
        ExpectNear(rig.player->transform().forward(), c.direction);
        // The animation rate scales with speed over the maximum, not with the place between
        // minimum and maximum. Speed 500 gives 500 / 900 = 0.556 and a rate of 0.5 + 0.556 =
        // 1.056; the slowest walk, 100, gives 0.611 and not 0.5.
        const float t = c.speed / JoystickRig::kMax;
        EXPECT_NEAR(rig.animator->GetFloat("Speed"),
                    JoystickRig::kMinAnim + (JoystickRig::kMaxAnim - JoystickRig::kMinAnim) * t, 1e-4f);
        EXPECT_TRUE(rig.animator->GetBool("IsMoving"));
        EXPECT_TRUE(rig.joystick->IsPlayerMoving());
    }
}

TEST(Joystick, DraggingRightMovesTowardPlusXAndUpTowardPlusZ) {
    JoystickRig rig;
    const glm::vec2 tap{500, 900};
    rig.Touch(tap);
    rig.DragBy(tap, {400, 0});
    rig.world.Advance(0.5);
    EXPECT_GT(rig.PlayerAt().x, 1.0f);
    EXPECT_NEAR(rig.PlayerAt().z, 0.0f, 1e-4f);
    // Offsets are taken from the tap, not from the last finger position, so this replaces the drag
    // to the right and leaves no sideways part.
    rig.DragBy(tap, {0, 400});
    const float x = rig.PlayerAt().x;
    rig.world.Advance(0.5);
    EXPECT_NEAR(rig.PlayerAt().x, x, 1e-4f);
    EXPECT_GT(rig.PlayerAt().z, 1.0f);
}

TEST(Joystick, TurnIsLimitedByRotationSpeed) {
    JoystickRig rig;
    rig.joystick->rotationSpeed = 90;  // 1.8° per step
    const glm::vec2 tap{500, 900};
    rig.Touch(tap);
    rig.DragBy(tap, {200, 0});  // wants yaw 90
    // Lets the drag be sampled first, so that the ten steps counted below all turn at the full
    // limit.
    rig.world.Frame(engine::World::kHeadlessFrame);
    const glm::quat before = rig.player->transform().rotation();
    // Ten steps of 1.8° make 18°, well short of the 90° wanted, so the limit alone sets the
    // result.
    RunSteps(rig.world, 10);
    EXPECT_NEAR(engine::AngleBetween(before, rig.player->transform().rotation()), 18.0f, 0.01f);
}

TEST(Joystick, TouchWithoutDragWalksInPlace) {
    JoystickRig rig;
    rig.Touch();
    // With no offset the speed is the minimum, 100, yet there is no direction to go in: the walk
    // animation plays while position and rotation stay as they were.
    rig.world.Advance(0.5);

    ExpectNear(rig.PlayerAt(), {0, 0, 0}, 0);
    EXPECT_NEAR(engine::AngleBetween(rig.player->transform().rotation(), glm::quat(1, 0, 0, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(rig.HandleAt(), JoystickRig::kRest);
    EXPECT_TRUE(rig.animator->GetBool("IsMoving"));
    EXPECT_NEAR(rig.animator->GetFloat("Speed"), 0.5f + 1.0f * (100.0f / 900.0f), 1e-4f);
    EXPECT_TRUE(rig.joystick->IsPlayerMoving());
    EXPECT_EQ(rig.startCount, 1);
    EXPECT_EQ(rig.stopCount, 0);
    EXPECT_TRUE(rig.movedOnce->Value);
}

TEST(Joystick, ZeroMinimumSpeedHoldIsNotMoving) {
    JoystickRig rig;
    // Moving is judged by speed, not by contact: a resting finger with a minimum of 0 gives speed
    // 0, so no start event is raised.
    rig.joystick->minMovementSpeed = 0;
    rig.Touch();
    rig.world.Advance(0.2);
    EXPECT_FALSE(rig.joystick->IsPlayerMoving());
    EXPECT_FALSE(rig.animator->GetBool("IsMoving"));
    EXPECT_EQ(rig.startCount, 0);
}

TEST(Joystick, ReleaseResetsKnobAnimationAndRaisesStopOnce) {
    JoystickRig rig;
    const glm::vec2 tap{500, 900};
    rig.Touch(tap);
    rig.DragBy(tap, {80, 0});
    rig.world.Advance(0.3);
    rig.input().PointerUp();
    // The release takes effect in a frame, so the resting position is read only after some have
    // run.
    rig.world.Advance(0.1);
    const glm::vec3 stoppedAt = rig.PlayerAt();

    EXPECT_EQ(rig.HandleAt(), JoystickRig::kRest);
    EXPECT_EQ(rig.animator->GetFloat("Speed"), 0.0f);
    EXPECT_FALSE(rig.animator->GetBool("IsMoving"));
    EXPECT_FALSE(rig.joystick->IsPlayerMoving());
    EXPECT_EQ(rig.startCount, 1);
    EXPECT_EQ(rig.stopCount, 1);
    rig.world.Advance(0.5);
    EXPECT_EQ(rig.PlayerAt(), stoppedAt);
    EXPECT_EQ(rig.stopCount, 1);

    // A second drag starts and stops again; the first-touch flag is written only once.
    rig.Touch(tap);
    // Touch has already let one step see the press, so this short tap counts as a full start and
    // stop.
    rig.input().PointerUp();
    rig.world.Advance(0.1);
    EXPECT_EQ(rig.startCount, 2);
    EXPECT_EQ(rig.stopCount, 2);
    EXPECT_TRUE(rig.movedOnce->Value);
    // The flag is still set from the first drag, and the second one raises no further change
    // event.
    EXPECT_EQ(rig.movedOnceWrites, 1);
}

TEST(Joystick, RevokedInputIgnoresPressesEntirely) {
    JoystickRig rig;
    rig.canUseInput->SetMyValue(false);
    const glm::vec2 tap{500, 900};
    rig.Touch(tap);
    rig.DragBy(tap, {0, 300});
    rig.world.Advance(0.5);
    ExpectNear(rig.PlayerAt(), {0, 0, 0}, 0);
    EXPECT_EQ(rig.HandleAt(), JoystickRig::kRest);
    EXPECT_FALSE(rig.joystick->IsPlayerMoving());
    EXPECT_FALSE(rig.movedOnce->Value);
    EXPECT_EQ(rig.startCount, 0);

    // Allowing input again does not pick up the finger already down; the next press does.
    rig.canUseInput->SetMyValue(true);
    // The finger is still down here, but its press came while input was off and is not taken up
    // later.
    rig.world.Advance(0.2);
    ExpectNear(rig.PlayerAt(), {0, 0, 0}, 0);
    rig.input().PointerUp();
    rig.world.Advance(0.1);
    EXPECT_EQ(rig.stopCount, 0);
    rig.Touch(tap);
    EXPECT_EQ(rig.startCount, 1);
}

TEST(Joystick, RevokingMidDragFreezesWhereItStands) {
    JoystickRig rig;
    const glm::vec2 tap{500, 900};
    rig.Touch(tap);
    rig.DragBy(tap, {0, 300});
    rig.world.Advance(0.3);
    rig.canUseInput->SetMyValue(false);  // a camera showcase starts
    // Gives the controller time to notice the revocation before the frozen position and knob are
    // noted.
    rig.world.Advance(0.05);
    const glm::vec3 frozenAt = rig.PlayerAt();
    const glm::vec2 knob = rig.HandleAt();
    rig.DragBy(tap, {300, 0});
    rig.world.Advance(0.5);

    EXPECT_EQ(rig.PlayerAt(), frozenAt);
    EXPECT_EQ(rig.HandleAt(), knob);
    // The knob and walk state stay as they were until the next press and release.
    EXPECT_TRUE(rig.joystick->IsPlayerMoving());
    EXPECT_TRUE(rig.animator->GetBool("IsMoving"));
    // Lifted while input is off, so the controller does not react: no stop event comes, not even
    // once input is allowed again. It takes the press and release below to reset the knob and
    // raise the one stop.
    rig.input().PointerUp();
    rig.world.Advance(0.1);
    rig.canUseInput->SetMyValue(true);
    rig.world.Advance(0.1);
    EXPECT_EQ(rig.PlayerAt(), frozenAt);
    EXPECT_EQ(rig.stopCount, 0);
    rig.Touch(tap);
    rig.input().PointerUp();
    rig.world.Advance(0.1);
    EXPECT_EQ(rig.stopCount, 1);
    EXPECT_FALSE(rig.joystick->IsPlayerMoving());
    EXPECT_EQ(rig.HandleAt(), JoystickRig::kRest);
}

// Frames without a physics step happen (1/60 s frames, 0.02 s steps); a press or release in
// one of them must still count, or the player runs on with no finger on the screen.
TEST(Joystick, PressAndReleaseInFramesWithoutAPhysicsStepStillCount) {
    JoystickRig rig;
    const glm::vec2 tap{500, 900};
    rig.input().PointerDown(tap.x, tap.y);
    uint64_t steps = rig.world.fixedStepCount();
    rig.world.Frame(0);  // no physics step in this frame
    // Guards the premise: if a step ran here, the test would pass without showing anything about
    // frames between steps.
    ASSERT_EQ(rig.world.fixedStepCount(), steps);
    // The finger moves before any physics step has seen the press, so the press point must have
    // been kept from the earlier frame.
    rig.DragBy(tap, {0, 50});
    RunSteps(rig.world, 1);
    EXPECT_TRUE(rig.movedOnce->Value);
    EXPECT_EQ(rig.startCount, 1);
    // The drag is measured from where the finger went down.
    EXPECT_NEAR(rig.HandleAt().y - JoystickRig::kRest.y, 50.0f, 1e-3f);
    rig.world.Advance(0.3);
    EXPECT_GT(rig.PlayerAt().z, 0.0f);

    rig.input().PointerUp();
    steps = rig.world.fixedStepCount();
    // The release falls into a frame without a step as well; the next step has to stop the player
    // all the same.
    rig.world.Frame(0);
    ASSERT_EQ(rig.world.fixedStepCount(), steps);
    RunSteps(rig.world, 1);
    const glm::vec3 stoppedAt = rig.PlayerAt();
    rig.world.Advance(0.5);
    EXPECT_EQ(rig.PlayerAt(), stoppedAt);
    EXPECT_EQ(rig.stopCount, 1);
    EXPECT_FALSE(rig.joystick->IsPlayerMoving());
}

TEST(Joystick, ZeroWidthBackgroundNeverProducesNaN) {
    JoystickRig rig;
    // The radius comes from the background's width, so it is 0 here and a share of it would be 0 /
    // 0 for a resting finger.
    rig.background->size = {0, 0};
    const glm::vec2 tap{500, 900};
    rig.Touch(tap);
    rig.world.Advance(0.1);  // finger still: no offset, no radius
    rig.DragBy(tap, {10, 0});
    rig.world.Advance(0.2);
    const glm::vec3 p = rig.PlayerAt();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_GT(p.x, 0.0f);  // any drag counts as full
    // Held within a radius of 0, the knob cannot leave its rest position even while the player
    // moves.
    EXPECT_EQ(rig.HandleAt(), JoystickRig::kRest);
    EXPECT_TRUE(std::isfinite(rig.animator->GetFloat("Speed")));
}

TEST(Joystick, WalkableGroundStopsTheDragAtItsEdge) {
    JoystickRig rig;
    engine::GameObject* ground = rig.world.CreateObject("Ground");
    // A slab 1 m thick centred at -0.5 has its top at y = 0, where the player stands, and reaches
    // from -3 to 3 in x and z.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::NavSurface>()->size = {6, 1, 6};
    auto& nav = rig.world.Service<engine::NavService>();
    ASSERT_EQ(nav.Rebuild(), "");
    // Without a mesh the player walks freely, as in the tests above, and the edge would not hold
    // it.
    ASSERT_TRUE(nav.HasMesh());

    const glm::vec2 tap{500, 900};
    rig.Touch(tap);
    rig.DragBy(tap, {300, 0});
    rig.world.Advance(2.0);  // 9 m/s would carry it 18 m
    const glm::vec3 p = rig.PlayerAt();
    EXPECT_GT(p.x, 2.0f);
    EXPECT_LT(p.x, 3.0f);
    EXPECT_NEAR(p.z, 0.0f, 0.05f);
    EXPECT_EQ(p.y, 0.0f);

    // Sliding along the edge: dragging diagonally still moves along the free axis.
    rig.DragBy(tap, {300, 300});
    rig.world.Advance(1.0);
    EXPECT_LT(rig.PlayerAt().x, 3.0f);
    // At full speed the diagonal's z part is about 6.4 m/s, so a second is enough to reach the far
    // edge in z as well.
    EXPECT_GT(rig.PlayerAt().z, 2.0f);
    EXPECT_LT(rig.PlayerAt().z, 3.0f);
}
