// What a frame draws, read from the scene without a display: posing, canvases, cameras.
#include <gtest/gtest.h>

#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/core/content/StateDump.h"
#include "engine/services/Animator.h"
#include "engine/services/Camera.h"
#include "engine/services/Canvas.h"
#include "engine/services/Input.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/PlayCamera.h"
#include "engine/services/ServiceTypes.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"
#include "render/SceneSnapshot.h"
#include "render/TestScene.h"

namespace {

// Marks the meshes under test so they can be found in a snapshot by colour alone. Its alpha is 1,
// since a renderer with alpha 0 yields no mesh at all.
constexpr glm::vec4 kMarker{0.123f, 0.456f, 0.789f, 1};

// Returns the first mesh whose colour matches exactly, or null when there is none. The pointer
// goes into the snapshot's own list, so look the mesh up again after another Collect into the same
// snapshot.
const render::MeshInstance* FindByColor(const render::SceneSnapshot& s, glm::vec4 color) {
    for (const auto& m : s.meshes)
        if (m.color == color) return &m;
    return nullptr;
}

// The largest difference between two matching entries. One number then covers position, turn and
// size together, and callers choose a tolerance to suit.
float MaxDiff(const glm::mat4& a, const glm::mat4& b) {
    float d = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) d = std::max(d, std::abs(a[c][r] - b[c][r]));
    return d;
}

// A walker whose child carries a box: the pose must reach the child's mesh.
struct Walker {
    engine::World world;
    engine::GameObject* walker = nullptr;
    engine::Animator* animator = nullptr;
    glm::mat4 unposed{1};

    Walker() {
        walker = world.CreateObject("Walker");
        walker->transform().SetPosition({2, 0, 3});
        walker->transform().SetEulerAngles({0, 90, 0});
        animator = walker->AddComponent<engine::Animator>();
        engine::GameObject* body = world.CreateObject("Body", walker);
        body->transform().SetLocalPosition({0, 1, 0});
        auto* r = body->AddComponent<engine::MeshRenderer>();
        r->color = kMarker;
        r->size = {0.5f, 2, 0.5f};
        const engine::Transform& t = body->transform();
        // The matrix expected with no pose: size first, then turn, then move, all from the child's
        // world transform. The body sits 1 above the walker, so its centre is (2, 1, 3) and its 2
        // high box runs from y = 0 to y = 2.
        unposed = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()) *
                  glm::scale(glm::mat4(1), r->size);
    }
};

TEST(SceneSnapshot, AnimatorPosesItsChildrenAndLeavesTransformsAlone) {
    engine::RegisterServiceTypes();
    Walker w;
    render::SceneCollector collector;
    render::SceneSnapshot snap;
    collector.Collect(w.world, snap);
    const auto* m = FindByColor(snap, kMarker);
    ASSERT_NE(m, nullptr);
    EXPECT_LT(MaxDiff(m->model, w.unposed), 1e-5f) << "standing still: drawn where it stands";

    // Walking: bob and lean show up within a few frames, on the child's mesh.
    w.animator->SetBool("IsMoving", true);
    // The walk needs both parameters set before the frames run. The animator moves on in
    // world.Frame, and Collect then reads the pose it has reached.
    w.animator->SetFloat("Speed", 1);
    float moved = 0;
    for (int i = 0; i < 20; ++i) {
        w.world.Frame(engine::World::kHeadlessFrame);
        // Dumped after the frame and before Collect, so a difference can come only from
        // collecting. Taken any earlier, the frame's own changes would count too.
        const engine::Json before = engine::DumpObjects(w.world);
        collector.Collect(w.world, snap);
        ASSERT_EQ(engine::DumpObjects(w.world), before) << "posing must not change the scene";
        // Keeps the largest change over the 20 frames. A bob swings to and fro, so a single frame
        // could catch the body close to rest.
        moved = std::max(moved, MaxDiff(FindByColor(snap, kMarker)->model, w.unposed));
    }
    EXPECT_GT(moved, 0.05f);
    // The lean tips the top of the body toward the walker's forward (+x at yaw 90).
    const glm::vec3 top = glm::vec3(FindByColor(snap, kMarker)->model * glm::vec4(0, 0.5f, 0, 1));
    // Unposed, the middle of the top face is at x = 2 exactly, so anything past 2.02 is a tilt
    // toward +x. A lean the wrong way would lower x and fail, which the size of the change alone
    // can't show.
    EXPECT_GT(top.x, 2.0f + 0.02f);

    // Stopping blends back to the plain transform.
    w.animator->SetBool("IsMoving", false);
    for (int i = 0; i < 60; ++i) {
        w.world.Frame(engine::World::kHeadlessFrame);
        collector.Collect(w.world, snap);
    }
    EXPECT_LT(MaxDiff(FindByColor(snap, kMarker)->model, w.unposed), 1e-3f);
}

// Each parameter by itself must move the child's mesh. The walker is built anew for each one, so a
// pose left from the first can't pass for the second.
TEST(SceneSnapshot, CuttingAndPushingPoseToo) {
    for (const char* param : {"ShouldCut", "UseWheelbarrow"}) {
        Walker w;
        w.animator->SetBool(param, true);
        render::SceneCollector collector;
        render::SceneSnapshot snap;
        float moved = 0;
        for (int i = 0; i < 30; ++i) {
            w.world.Frame(engine::World::kHeadlessFrame);
            collector.Collect(w.world, snap);
            moved = std::max(moved, MaxDiff(FindByColor(snap, kMarker)->model, w.unposed));
        }
        EXPECT_GT(moved, 0.05f) << param;
    }
}

TEST(SceneSnapshot, SkipsWhatIsNotShownAndSplitsCapsules) {
    engine::World world;
    // Adds one object at the origin and hands back its renderer, so that each case below can
    // switch off a different thing.
    auto add = [&](const char* name, engine::PrimitiveShape shape, glm::vec4 color) {
        engine::GameObject* o = world.CreateObject(name);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->shape = shape;
        r->color = color;
        return r;
    };
    // Four separate ways not to be shown: the renderer's own flag, a disabled component, an
    // inactive object and a colour with alpha 0. Each has its own colour, so one that slips
    // through also fails the colour check below.
    add("hidden", engine::PrimitiveShape::Box, {1, 0, 0, 1})->visible = false;
    add("disabled", engine::PrimitiveShape::Box, {0, 1, 0, 1})->SetEnabled(false);
    add("inactive", engine::PrimitiveShape::Box, {0, 0, 1, 1})->gameObject()->SetActive(false);
    add("clear", engine::PrimitiveShape::Box, {1, 1, 0, 0});
    engine::MeshRenderer* capsule = add("capsule", engine::PrimitiveShape::Capsule, kMarker);
    capsule->size = {1, 3, 1};

    render::SceneCollector collector;
    render::SceneSnapshot snap;
    collector.Collect(world, snap);
    ASSERT_EQ(snap.meshes.size(), 3u) << "only the capsule shows: a body and two caps";
    // Start values far outside the shape, so the first mesh replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& m : snap.meshes) {
        EXPECT_EQ(m.color, kMarker);
        // Meshes are one unit high round their origin, so local y = -0.5 and 0.5 are the ends of
        // each part once its matrix is applied.
        lowest = std::min(lowest, glm::vec3(m.model * glm::vec4(0, -0.5f, 0, 1)).y);
        highest = std::max(highest, glm::vec3(m.model * glm::vec4(0, 0.5f, 0, 1)).y);
    }
    // The size gives the capsule's whole height, caps included: 3 high round the origin ends at
    // -1.5 and 1.5. Caps of radius 0.5 set on top of a 3 high body would reach 2 instead.
    EXPECT_NEAR(lowest, -1.5f, 1e-4f);
    EXPECT_NEAR(highest, 1.5f, 1e-4f);
}

// A position that is not a number (a fault elsewhere) leaves that object out, not the frame.
TEST(SceneSnapshot, NonFinitePositionsAreLeftOut) {
    engine::World world;
    // NaN compares false with everything, so a sort by distance that met one would have no
    // consistent order, and std::sort needs one.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 40; ++i) {  // enough to make a sort with a broken order misbehave
        engine::GameObject* o = world.CreateObject("prop");
        o->AddComponent<engine::MeshRenderer>()->color = kMarker;
        o->transform().SetPosition(i % 3 == 0 ? glm::vec3(nan, 0, 0) : glm::vec3(static_cast<float>(i), 0, 0));
        engine::GameObject* c = world.CreateObject("tag");
        c->AddComponent<engine::Canvas>();
        c->transform().SetPosition(i % 2 == 0 ? glm::vec3(0, nan, 0) : glm::vec3(0, static_cast<float>(i), 5));
        // The canvas needs something to draw. Without a label it would be left out for being
        // empty, and the count below would prove nothing about its position.
        world.CreateObject("label", c)->AddComponent<engine::TextLabel>()->text = "x";
    }
    render::SceneCollector collector;
    render::SceneSnapshot snap;
    collector.Collect(world, snap);
    // i % 3 == 0 holds for 14 of the 40 values (0, 3, up to 39), which leaves 26 props. Every
    // second canvas is bad, which leaves 20.
    EXPECT_EQ(snap.meshes.size(), 26u);
    EXPECT_EQ(snap.canvases.size(), 20u);
}

TEST(SceneSnapshot, CanvasesComeFarToNearThenScreenBySortOrder) {
    engine::World world;
    world.Service<engine::Input>();
    // Builds a canvas with one label as its child and returns the canvas object, so the caller can
    // still reach the label as child 0.
    auto canvas = [&](const char* name, engine::CanvasMode mode, glm::vec3 at, int order, const char* text) {
        engine::GameObject* o = world.CreateObject(name);
        auto* c = o->AddComponent<engine::Canvas>();
        c->renderMode = mode;
        c->sortOrder = order;
        c->position = glm::vec2(at);
        // A world canvas stands where its transform is. A screen canvas takes its place from the
        // pixel position set above, so Place() has to come after that.
        if (mode == engine::CanvasMode::WorldSpace)
            o->transform().SetPosition(at);
        else
            c->Place();
        engine::GameObject* l = world.CreateObject(std::string(name) + " label", o);
        l->AddComponent<engine::TextLabel>()->text = text;
        return o;
    };
    engine::GameObject* cam = world.CreateObject("Camera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 10, -10});
    cam->transform().LookAt({0, 0, 0});
    // Added in an order unlike the expected one, so creation order can't pass the test. From the
    // camera, "far" is about 31.6 away and "near" about 11.2. Of the screen canvases, sort order 0
    // comes before 5.
    canvas("top", engine::CanvasMode::ScreenSpace, {10, 10, 0}, 5, "top");
    canvas("near", engine::CanvasMode::WorldSpace, {0, 0, -5}, 0, "near");
    canvas("hud", engine::CanvasMode::ScreenSpace, {20, 20, 0}, 0, "hud");
    canvas("far", engine::CanvasMode::WorldSpace, {0, 0, 20}, 0, "far");
    // Its only label is inactive, so this canvas must get no entry at all. At the origin it would
    // sort between "far" and "near" and push "hud" from index 2 to 3.
    canvas("empty", engine::CanvasMode::WorldSpace, {0, 0, 0}, 0, "")->GetChild(0)->SetActive(false);

    render::SceneCollector collector;
    render::SceneSnapshot snap;
    collector.Collect(world, snap);
    std::vector<std::string> order;
    for (const auto& g : snap.canvases)
        for (const auto& item : g.items) order.push_back(item.label->text);
    EXPECT_EQ(order, (std::vector<std::string>{"far", "near", "hud", "top"}));
    EXPECT_EQ(snap.canvases[2].items[0].position, glm::vec3(20, 20, 0)) << "screen items stay in pixels";
}

TEST(SceneSnapshot, ViewFollowsThePlayCameraElseTheMainCamera) {
    engine::World world;
    const render::TestScene scene = render::BuildTestScene(world);
    world.Frame(engine::World::kHeadlessFrame);
    render::SceneView view = render::ResolveView(world);
    const glm::vec3 target = scene.player->transform().position();
    // The rig's view stands at the player's position plus its offset.
    EXPECT_LT(glm::length(view.pose.position - (target + scene.rig->offset)), 1e-4f);
    // The player must land in the middle of a 1080 by 1920 screen, (540, 960), so the view also
    // looks straight at him and doesn't merely stand in the right place.
    const glm::vec3 sp = view.pose.WorldToScreenPoint(target, {1080, 1920});
    EXPECT_NEAR(sp.x, 540, 0.5f);
    EXPECT_NEAR(sp.y, 960, 0.5f);

    // Without the rig the main camera is used where the rig last left it.
    scene.rig->SetEnabled(false);
    engine::Camera* main = engine::Camera::Main(world);
    ASSERT_NE(main, nullptr);
    // A place the rig would not have chosen, so a view still taken from the rig would show. No
    // frame runs before the view is read, so the camera stays exactly here.
    main->transform().SetPosition({1, 2, 3});
    view = render::ResolveView(world);
    EXPECT_EQ(view.pose.position, glm::vec3(1, 2, 3));

    // Nothing at all: a fixed view that still looks down at the origin.
    engine::World empty;
    view = render::ResolveView(empty);
    const glm::vec3 o = view.pose.WorldToScreenPoint({0, 0, 0}, {1080, 1920});
    // z is the depth in front of the camera. It is checked because a point behind the camera can
    // also project to the middle of the screen.
    EXPECT_GT(o.z, 0);
    EXPECT_NEAR(o.x, 540, 0.5f);
}

}  // namespace
