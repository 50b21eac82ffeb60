/*
 * Builds a small farm scene in code, together with the sprite table its images need and a mover
 * that walks the player by dragging. The builder creates the objects under one root, wires the
 * camera rig and the mover to the player, and wakes the root as its last step. From then on the
 * mover's update reads the pointer, moves and turns the player, feeds the animator and places the
 * two joystick images. The sprite names given to images in the builder have to match the names set
 * in the table, or they are drawn as unknown tiles.
 */
#include "render/TestScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/services/Animator.h"
#include "engine/services/Camera.h"
#include "engine/services/Canvas.h"
#include "engine/services/Input.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/PlayCamera.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

namespace render {

// Works in three steps: track the press, turn the drag into a tilt from 0 to 1, then apply that
// tilt to the player, the animator and the joystick images. Each reference is fetched and checked
// separately, so a mover with some of them unset still runs the rest.
void TestJoystickMover::Update() {
    engine::Input& in = world().Service<engine::Input>();
    // The place of the press becomes the joystick's centre and stays fixed until the next press.
    if (in.PointerWentDown()) {
        origin_ = in.PointerPosition();
        dragging_ = true;
    }
    if (!in.PointerHeld()) dragging_ = false;

    glm::vec2 drag(0);
    if (dragging_) drag = in.PointerPosition() - origin_;
    const float len = glm::length(drag);
    // Drags of 8 pixels or less count as no tilt, so a resting finger does not creep. With reach
    // 150 a drag of 75 gives 0.5 and one of 300 is held at 1. A tilt above 0 also means len is
    // above 8, so the division by len below cannot be by zero.
    const float tilt = len > 8 ? std::min(len / reach, 1.0f) : 0.0f;
    if (engine::Transform* t = target.Get(); t && tilt > 0) {
        const glm::vec2 dir = drag / len;
        // Screen up is north (+z) and screen right is east (+x) under the play camera.
        const glm::vec3 step(dir.x, 0, dir.y);
        // step has length 1, so at speed 6 a tilt of 0.5 moves the player 3 metres per second,
        // whatever the frame rate.
        t->SetPosition(t->position() + step * (speed * tilt * world().deltaTime()));
        t->SetRotation(engine::LookRotation(step));
    }
    // Set on frames without a drag too, so that letting go sends false and 0 and ends the walk.
    if (engine::Animator* a = animator.Get()) {
        a->SetBool("IsMoving", tilt > 0);
        a->SetFloat("Speed", tilt);
    }
    for (engine::GameObject* o : {base.Get(), handle.Get()})
        if (o) o->SetActive(dragging_);
    if (dragging_) {
        if (engine::GameObject* b = base.Get()) b->transform().SetPosition({origin_.x, origin_.y, 0});
        // The knob follows the finger up to reach and then stays on the rim: a drag of 300 pixels
        // to the right puts it 150 from the centre. A zero drag is handled apart to avoid dividing
        // by zero.
        const glm::vec2 knob = len > 0 ? origin_ + drag / len * std::min(len, reach) : origin_;
        if (engine::GameObject* h = handle.Get()) h->transform().SetPosition({knob.x, knob.y, 0});
    }
}

namespace {

using engine::GameObject;
using engine::PrimitiveShape;

// The size goes to the renderer and the transform's scale is left alone, so children placed under
// a prop, such as the tomatoes on the shelf, keep their offsets in plain metres. The position is
// local to the parent.
GameObject* Prop(engine::World& w, GameObject* parent, const std::string& name, PrimitiveShape shape, glm::vec3 at,
                 glm::vec3 size, glm::vec4 color) {
    GameObject* o = w.CreateObjectQuiet(name, parent);
    o->transform().SetLocalPosition(at);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->shape = shape;
    r->size = size;
    r->color = color;
    return o;
}

GameObject* Image(engine::World& w, GameObject* parent, const std::string& name, const std::string& sprite,
                  glm::vec3 at, glm::vec2 size, glm::vec4 color = glm::vec4(1), float fill = 1) {
    GameObject* o = w.CreateObjectQuiet(name, parent);
    o->transform().SetLocalPosition(at);
    auto* img = o->AddComponent<engine::UIImage>();
    img->sprite = sprite;
    img->size = size;
    img->color = color;
    img->SetFillAmount(fill);
    return o;
}

GameObject* Label(engine::World& w, GameObject* parent, const std::string& name, const std::string& text, glm::vec3 at,
                  float fontSize, glm::vec4 color = glm::vec4(1)) {
    GameObject* o = w.CreateObjectQuiet(name, parent);
    o->transform().SetLocalPosition(at);
    auto* l = o->AddComponent<engine::TextLabel>();
    l->text = text;
    l->fontSize = fontSize;
    l->color = color;
    return o;
}

// The position is written twice, to the transform in three dimensions and to the canvas as x and
// y, so a caller gives it once for either canvas mode.
GameObject* CanvasObject(engine::World& w, GameObject* parent, const std::string& name, engine::CanvasMode mode,
                         glm::vec3 at, glm::vec2 anchor = {0, 0}, int sortOrder = 0) {
    GameObject* o = w.CreateObjectQuiet(name, parent);
    o->transform().SetLocalPosition(at);
    auto* c = o->AddComponent<engine::Canvas>();
    c->renderMode = mode;
    c->anchor = anchor;
    c->position = glm::vec2(at);
    c->sortOrder = sortOrder;
    return o;
}

}  // namespace

// Creates all objects quietly and wakes them together at the end, when the references between them
// are set. The returned pointers refer to objects made in the given world, and s.rig to a
// component on one of them.
TestScene BuildTestScene(engine::World& w, const TestSceneOptions& options) {
    TestScene s;
    using engine::CanvasMode;
    GameObject* root = w.CreateObjectQuiet("Test Scene");
    s.root = root;

    const glm::vec4 wood{0.62f, 0.43f, 0.26f, 1}, leaf{0.2f, 0.55f, 0.25f, 1}, trunk{0.45f, 0.3f, 0.18f, 1};
    // Props standing on the ground are placed at half their height: the landmark is 1 high at y =
    // 0.5, the crate 0.7 high at 0.35. By the same rule the 0.2 high ground at -0.1 has its top at
    // 0, and the path lies 0.01 above it so the two surfaces do not coincide.
    Prop(w, root, "Ground", PrimitiveShape::Box, {0, -0.1f, 6}, {44, 0.2f, 56}, kTestGroundColor);
    Prop(w, root, "Path", PrimitiveShape::Plane, {0, 0.01f, 12}, {2.2f, 1, 20}, {0.86f, 0.78f, 0.6f, 1});
    s.landmark = Prop(w, root, "Landmark", PrimitiveShape::Box, {-2.6f, 0.5f, 1.8f}, {1, 1, 1}, kTestLandmarkColor);
    Prop(w, root, "Register", PrimitiveShape::Box, {3.2f, 0.5f, -2.5f}, {1.6f, 1, 0.9f}, {0.25f, 0.5f, 0.92f, 1});
    Prop(w, root, "Corn Crate", PrimitiveShape::Box, {-3.4f, 0.35f, -2.8f}, {1.1f, 0.7f, 1.1f},
         {0.97f, 0.82f, 0.2f, 1});

    GameObject* shelf = Prop(w, root, "Shelf", PrimitiveShape::Box, {3.4f, 0.45f, 4.5f}, {2.4f, 0.9f, 1}, wood);
    // Positions are relative to the shelf: x runs -0.7, 0, 0.7, and y = 0.7 is the shelf's half
    // height of 0.45 plus the tomato's radius of 0.25.
    for (int i = 0; i < 3; ++i)
        Prop(w, shelf, "Tomato", PrimitiveShape::Sphere, {-0.7f + 0.7f * static_cast<float>(i), 0.7f, 0},
             glm::vec3(0.5f), {0.92f, 0.22f, 0.16f, 1});
    // The trees stand at x = -4.5, 0 and 4.5 with z = 13, 15 and 13; the middle one gets the cone
    // crown.
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 at(-4.5f + 4.5f * static_cast<float>(i), 0, 13 + static_cast<float>(i % 2) * 2);
        GameObject* tree =
            Prop(w, root, "Tree", PrimitiveShape::Cylinder, at + glm::vec3(0, 0.8f, 0), {0.45f, 1.6f, 0.45f}, trunk);
        if (i == 1)
            Prop(w, tree, "Crown", PrimitiveShape::Cone, {0, 1.8f, 0}, {2.2f, 2.6f, 2.2f}, leaf);
        else
            Prop(w, tree, "Crown", PrimitiveShape::Sphere, {0, 1.6f, 0}, {2.2f, 2, 2.2f}, leaf);
    }
    for (int i = 0; i < 2; ++i)
        Prop(w, root, "Pumpkin", PrimitiveShape::Sphere, {-4.2f + 0.9f * static_cast<float>(i), 0.3f, 6.5f},
             {0.8f, 0.6f, 0.8f}, {0.98f, 0.5f, 0.06f, 1});

    // Props for load: a grid around the middle, so the middle stays ground.
    const std::array<PrimitiveShape, 4> shapes{PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Cylinder,
                                               PrimitiveShape::Cone};
    const std::array<glm::vec4, 5> colors{glm::vec4{0.9f, 0.3f, 0.25f, 1}, glm::vec4{0.3f, 0.55f, 0.9f, 1},
                                          glm::vec4{0.95f, 0.8f, 0.25f, 1}, glm::vec4{0.6f, 0.43f, 0.26f, 1},
                                          glm::vec4{0.55f, 0.3f, 0.75f, 1}};
    GameObject* props = w.CreateObjectQuiet("Props", root);
    // cell walks a grid 17 columns wide, row by row, while i counts the props placed. Cell 0 is gx
    // = -8, gz = -4, which lands at x = -19.2, z = -9.6. Rows are added for as long as props
    // remain, and a count of 0 or less places none.
    for (int i = 0, cell = 0; i < options.extraObjects; ++cell) {
        const int gx = cell % 17 - 8, gz = cell / 17 - 4;
        if (std::abs(gx) <= 2 && gz >= -3 && gz <= 2) continue;  // keep the middle open
        const glm::vec3 at(static_cast<float>(gx) * 2.4f, 0.4f, static_cast<float>(gz) * 2.4f);
        Prop(w, props, "Prop", shapes[static_cast<size_t>(i) % shapes.size()], at, glm::vec3(0.8f),
             colors[static_cast<size_t>(i) % colors.size()]);
        // Skipped cells do not reach this line, so the open middle does not reduce the number of
        // props or disturb the cycle of shapes and colours.
        ++i;
    }

    // The player: a posed character the camera follows.
    GameObject* player = w.CreateObjectQuiet("Player", root);
    s.player = player;
    auto* animator = player->AddComponent<engine::Animator>();
    Prop(w, player, "Body", PrimitiveShape::Capsule, {0, 0.65f, 0}, {0.7f, 1.3f, 0.7f}, {0.2f, 0.45f, 0.85f, 1});
    Prop(w, player, "Head", PrimitiveShape::Sphere, {0, 1.55f, 0}, glm::vec3(0.55f), {1, 0.84f, 0.68f, 1});
    Prop(w, player, "Cap", PrimitiveShape::Cone, {0, 1.9f, 0}, {0.5f, 0.3f, 0.5f}, {0.9f, 0.2f, 0.2f, 1});

    GameObject* cameraObject = w.CreateObjectQuiet("Main Camera", root);
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    GameObject* rigObject = w.CreateObjectQuiet("Camera Rig", root);
    s.rig = rigObject->AddComponent<engine::PlayCamera>();
    s.rig->camera = camera;
    s.rig->SetFollowTarget(&player->transform());

    // World canvases: a price tag over the shelf, a task bubble over the register.
    GameObject* tag = CanvasObject(w, shelf, "Price Tag", CanvasMode::WorldSpace, {0, 1.6f, 0});
    Image(w, tag, "Tag", "PricePanel", {0, 0, 0}, {1.5f, 0.7f}, {0.18f, 0.6f, 0.3f, 1});
    Label(w, tag, "Price", "$25", {0, 0, 0}, 45);
    GameObject* bubble = CanvasObject(w, root, "Task Bubble", CanvasMode::WorldSpace, {3.2f, 2.4f, -2.5f});
    Image(w, bubble, "Bubble", "Bubble", {0, 0, 0}, {1.9f, 0.9f}, {1, 1, 1, 1});
    Image(w, bubble, "Icon", "TomatoIcon", {-0.45f, 0, 0}, {0.7f, 0.7f});
    Label(w, bubble, "Count", "3", {0.4f, 0, 0}, 50, {0.25f, 0.25f, 0.3f, 1});
    GameObject* ring = CanvasObject(w, root, "Progress", CanvasMode::WorldSpace, {-3.4f, 1.6f, -2.8f});
    Image(w, ring, "Ring", "ProgressRing", {0, 0, 0}, {0.9f, 0.9f}, {1, 0.85f, 0.2f, 1}, 0.65f);
    Image(w, ring, "Corn", "CornIcon", {0, 0, 0}, {0.55f, 0.55f});

    // Screen canvases: the money counter at the top; the joystick, shown while dragging.
    GameObject* hud = CanvasObject(w, root, "HUD", CanvasMode::ScreenSpace, {0, -110, 0}, {0.5f, 1});
    Image(w, hud, "Money Panel", "MoneyPanel", {0, 0, 0}, {340, 110}, {0.1f, 0.12f, 0.15f, 0.55f});
    Image(w, hud, "Coin", "CoinIcon", {-110, 0, 0}, {80, 80});
    Label(w, hud, "Money", "120", {40, 0, 0}, 64);
    GameObject* stick = CanvasObject(w, root, "Joystick", CanvasMode::ScreenSpace, {0, 0, 0}, {0, 0}, 10);
    GameObject* base = Image(w, stick, "Joystick Background", "JoystickBackground", {0, 0, 0}, {300, 300});
    GameObject* handle = Image(w, stick, "Joystick Handle", "JoystickHandle", {0, 0, 0}, {130, 130});
    // Both images start hidden; the mover shows them once a drag begins.
    base->SetActive(false);
    handle->SetActive(false);

    GameObject* sparkle = w.CreateObjectQuiet("Sparkle", s.landmark);
    sparkle->transform().SetLocalPosition({0, 0.8f, 0});
    auto* fx = sparkle->AddComponent<engine::ParticleEffect>();
    fx->loop = true;
    fx->playOnAwake = true;
    fx->duration = 0.9f;
    fx->color = {1, 0.85f, 0.25f, 1};

    // The mover sits on the root and not on the joystick images, which it switches off itself.
    auto* mover = root->AddComponent<TestJoystickMover>();
    mover->target = &player->transform();
    mover->animator = animator;
    mover->base = base;
    mover->handle = handle;

    // Kept after the wiring above, so that whatever runs on waking finds the camera's target and
    // the mover's references already set.
    w.Wake(root);
    return s;
}

// Holds one entry for each sprite name used by the builder's images; an image added there needs
// its name added here.
SpriteTable TestSceneSprites() {
    SpriteTable t;
    t.Set("PricePanel", SpriteShape::Panel, FillStyle::Horizontal);
    t.Set("Bubble", SpriteShape::Panel, FillStyle::Horizontal);
    t.Set("MoneyPanel", SpriteShape::Panel, FillStyle::Horizontal);
    t.Set("TomatoIcon", SpriteShape::Tomato, FillStyle::Radial);
    t.Set("ProgressRing", SpriteShape::Ring, FillStyle::Radial);
    t.Set("CornIcon", SpriteShape::Corn, FillStyle::Radial);
    t.Set("CoinIcon", SpriteShape::Coin, FillStyle::Radial);
    t.Set("JoystickBackground", SpriteShape::JoystickBase, FillStyle::Radial);
    t.Set("JoystickHandle", SpriteShape::JoystickHandle, FillStyle::Radial);
    return t;
}

}  // namespace render
