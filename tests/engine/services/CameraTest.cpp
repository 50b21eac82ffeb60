/*
 * Drives a headless world frame by frame and checks where the follow camera ends up and where
 * world points land on the screen. PlayCamera places itself at the followed object's position plus
 * an offset, and passes its position and field of view on to a Camera, on its own object or
 * elsewhere. Setting a target or a screen size only shows in the camera after the world has run a
 * frame, so the tests step it before they measure. Screen positions are in pixels with the origin
 * at the bottom left.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/services/Camera.h"
#include "engine/services/Input.h"
#include "engine/services/PlayCamera.h"

using namespace engine;

namespace {

// A world with two things to follow, about 35 m apart, and one object carrying both Camera and
// PlayCamera, so moving the rig also moves the camera that is measured.
struct Rig {
    World w;
    GameObject* player;
    GameObject* ship;
    PlayCamera* play;
    Camera* cam;
    Rig() {
        player = w.CreateObject("Player");
        player->transform().SetPosition({2, 0, 3});
        ship = w.CreateObject("Ship");
        ship->transform().SetPosition({-20, 0, 30});
        GameObject* camObj = w.CreateObject("Camera");
        cam = camObj->AddComponent<Camera>();
        play = camObj->AddComponent<PlayCamera>();
        play->offset = {0, 12, -8};
        play->blendTime = 1.0f;
        // Set before any frame has run, so this first target is cut to and not blended to, despite
        // the blend time of 1 s.
        play->SetFollowTarget(&player->transform());
    }
    glm::vec3 CamPos() const { return play->transform().position(); }
};

void ExpectNear(glm::vec2 a, glm::vec2 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

}  // namespace

TEST(PlayCamera, CutsToTheFirstTargetAndKeepsItAtTheScreenCentre) {
    Rig r;
    EXPECT_FALSE(r.play->IsBlending());
    // The cut happens in this frame: player (2, 0, 3) plus offset (0, 12, -8) gives (2, 12, -5).
    r.w.Frame(World::kHeadlessFrame);
    EXPECT_NEAR(glm::distance(r.CamPos(), glm::vec3(2, 12, -5)), 0.0f, 1e-4f);

    const glm::vec2 screen(1080, 1920);
    ExpectNear(r.play->WorldToScreen(r.player->transform().position(), screen), {540, 960}, 0.5f, "target");
    // Without a size argument the screen size comes from the Input service, which no one has set
    // here, so its initial size must be 1080x1920.
    ExpectNear(r.play->WorldToScreen(r.player->transform().position()), {540, 960}, 0.5f, "input's screen size");
    // Screen x follows world x, screen y follows world z.
    const glm::vec2 east = r.play->WorldToScreen(r.player->transform().position() + glm::vec3(1, 0, 0), screen);
    const glm::vec2 north = r.play->WorldToScreen(r.player->transform().position() + glm::vec3(0, 0, 1), screen);
    EXPECT_GT(east.x, 560.0f);
    EXPECT_NEAR(east.y, 960.0f, 20.0f);
    EXPECT_GT(north.y, 980.0f);
    EXPECT_NEAR(north.x, 540.0f, 0.5f);

    // The player walks: the camera stays on it.
    r.player->transform().SetPosition({5, 0, 9});
    r.w.Frame(World::kHeadlessFrame);
    EXPECT_NEAR(glm::distance(r.CamPos(), glm::vec3(5, 12, 1)), 0.0f, 1e-4f);
    EXPECT_FALSE(r.play->IsBlending());
}

TEST(PlayCamera, BlendsToANewTargetOverTheBlendTime) {
    Rig r;
    r.w.Frame(World::kHeadlessFrame);
    const glm::vec3 start = r.CamPos();
    // The ship's (-20, 0, 30) plus the offset gives (-20, 12, 22).
    const glm::vec3 goal = r.ship->transform().position() + r.play->offset;

    r.play->SetFollowTarget(&r.ship->transform());
    EXPECT_EQ(r.play->FollowTarget(), &r.ship->transform());
    EXPECT_TRUE(r.play->IsBlending());
    r.play->SetFollowTarget(&r.ship->transform());  // the same target again changes nothing
    EXPECT_TRUE(r.play->IsBlending());

    r.w.Advance(0.5);
    EXPECT_TRUE(r.play->IsBlending());
    // Share of the straight path covered after half the blend time. The wide bounds accept an
    // eased blend as well as a linear one.
    const float halfway = glm::distance(r.CamPos(), start) / glm::distance(goal, start);
    EXPECT_GT(halfway, 0.3f);
    EXPECT_LT(halfway, 0.7f);

    // The two spare frames keep rounding in the frame steps from leaving the blend just short of
    // its end.
    r.w.Advance(0.5 + 2 * World::kHeadlessFrame);
    EXPECT_FALSE(r.play->IsBlending());
    EXPECT_NEAR(glm::distance(r.CamPos(), goal), 0.0f, 1e-4f);
    ExpectNear(r.play->WorldToScreen(r.ship->transform().position(), {1080, 1920}), {540, 960}, 0.5f, "ship");

    // Back to the player, and the target vanishing mid-blend leaves the camera where it is.
    r.play->SetFollowTarget(&r.player->transform());
    r.w.Advance(0.25);
    r.w.Destroy(r.player);
    // One frame runs before the position is sampled, so the loss of the target has taken effect.
    // From then on the position must stay exactly equal, with no tolerance for drift.
    r.w.Frame(World::kHeadlessFrame);
    const glm::vec3 held = r.CamPos();
    r.w.Advance(1.0);
    EXPECT_EQ(r.CamPos(), held);
    EXPECT_EQ(r.play->FollowTarget(), nullptr);
}

TEST(PlayCamera, DrivesTheMainCameraOnAnotherObject) {
    World w;
    GameObject* target = w.CreateObject("Target");
    GameObject* mainObj = w.CreateObject("Main");
    mainObj->SetTag("MainCamera");
    Camera* main = mainObj->AddComponent<Camera>();
    w.CreateObject("Other")->AddComponent<Camera>();
    ASSERT_EQ(Camera::Main(w), main) << "the tagged one wins";

    // This object has no Camera of its own, so PlayCamera has to drive the main one.
    auto* play = w.CreateObject("Rig")->AddComponent<PlayCamera>();
    play->fieldOfView = 35;
    play->SetFollowTarget(&target->transform());
    w.Frame(World::kHeadlessFrame);
    EXPECT_EQ(main->transform().position(), play->transform().position());
    EXPECT_FLOAT_EQ(main->fieldOfView, 35.0f);
    ExpectNear(main->WorldToScreen(target->transform().position(), {800, 600}), {400, 300}, 0.5f, "main");
}

TEST(Camera, MainIsTheFirstLiveCameraInTheHierarchyTaggedFirst) {
    World w;
    GameObject* early = w.CreateObject("Early");
    Camera* a = w.CreateObject("A")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::Main(w), nullptr);
    a->SetEnabled(true);
    // Comes to life after a but stands before it in the hierarchy.
    Camera* b = w.CreateObject("B", early)->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w), b);
    a->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(w), a);
    // Deactivating the parent takes B out of the running as well, which is why destroying A's
    // object below leaves no main camera until Early is active again.
    early->SetActive(false);
    EXPECT_EQ(Camera::Main(w), a);
    w.Destroy(a->gameObject());
    EXPECT_EQ(Camera::Main(w), nullptr);
    early->SetActive(true);
    EXPECT_EQ(Camera::Main(w), b);
}

TEST(PlayCamera, FitsItsViewWidthToEveryScreen) {
    // Metres seen at the target, measured by projecting points beside it: portrait screens
    // of any shape show the view width across; landscape keeps a 9:16 portrait's height.
    struct Case {
        int w, h;
        float across, tall;  // expected, metres at the target
    };
    // The height seen is the larger of 32 and 18 * h / w, and the width follows from the shape.
    // The tablet would get 18 * 2048 / 1536 = 24 m of height, so it is held at 32 m and sees 32 *
    // 1536 / 2048 = 24 m across.
    const Case cases[] = {
        {1080, 1920, 18, 32},     // the default phone
        {1080, 2400, 18, 40},     // a taller phone
        {540, 960, 18, 32},       // the same shape, fewer pixels
        {1536, 2048, 24, 32},     // a tablet: never less tall than a phone
        {1920, 1080, 56.9f, 32},  // landscape: the phone's height, more at the sides
        {1000, 1000, 32, 32},
    };
    for (const Case& c : cases) {
        Rig r;
        r.play->viewWidth = 18;
        // Looks down at 45 degrees from about 50 m, so world up is not up the view; the vertical
        // measure needs the camera's own up vector.
        r.play->offset = {0, 35.36f, -35.36f};
        r.w.Service<Input>().SetScreenSize(c.w, c.h);
        r.w.Frame(World::kHeadlessFrame);
        EXPECT_FLOAT_EQ(r.cam->fieldOfView, r.play->FieldOfView()) << "the driven camera follows";
        const glm::vec2 screen(static_cast<float>(c.w), static_cast<float>(c.h));
        const ViewPose pose = r.cam->Pose();
        const glm::vec3 at = r.player->transform().position();
        // A metre to the side, and a metre up the view (across the line of sight).
        const glm::vec3 up = pose.rotation * glm::vec3(0, 1, 0);
        // The target sits at the screen centre, so the offset from the centre is the pixels per
        // metre. On the default phone that is 60, and 1080 / 60 = 18 m across.
        const float pxPerMetreX = pose.WorldToScreenPoint(at + glm::vec3(1, 0, 0), screen).x - screen.x / 2;
        const float pxPerMetreY = pose.WorldToScreenPoint(at + up, screen).y - screen.y / 2;
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(screen.x / pxPerMetreX, c.across, 0.2f) << what;
        EXPECT_NEAR(screen.y / pxPerMetreY, c.tall, 0.2f) << what;
    }
}

TEST(Camera, MatricesAgreeWithWorldToScreen) {
    ViewPose pose{{3, 10, -6}, LookRotation(glm::vec3(0.2f, -1, 0.7f)), 45};
    const glm::vec2 screen(1080, 1920);
    const glm::mat4 vp = pose.ProjectionMatrix(screen.x / screen.y, 0.3f, 1000) * pose.ViewMatrix();
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(4, 1, 2), glm::vec3(-3, 0, 5)}) {
        const glm::vec4 clip = vp * glm::vec4(p, 1);
        // Dividing by w gives -1 to 1, which is then mapped to 0 to 1 and scaled to pixels: a clip
        // x of 0 lands on 540. Y is not flipped, so both routes count upwards.
        const glm::vec2 viaMatrix = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * screen;
        const glm::vec3 direct = pose.WorldToScreenPoint(p, screen);
        EXPECT_GT(direct.z, 0.0f);
        ExpectNear(viaMatrix, glm::vec2(direct), 0.05f, "matrix vs direct");
    }
    // The point is 10 m straight above a camera that looks mostly down. A negative z is what marks
    // it as behind, so check z before using x and y.
    EXPECT_LT(pose.WorldToScreenPoint({3, 20, -6}, screen).z, 0.0f) << "behind the camera";
}
