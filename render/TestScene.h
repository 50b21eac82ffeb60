// TestScene: a small scene built in code for the window's tests and benchmark — a green
// ground, a few coloured boxes, spheres, cylinders and cones, a posed character the play
// camera follows, a price tag and a task bubble on world canvases, a money counter and the
// floating joystick on screen canvases, and a sparkle effect. With extra props it stands in
// for a busy store.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "render/Sprites.h"

namespace engine {
class World;
class GameObject;
class PlayCamera;
class Animator;
}  // namespace engine

namespace render {

/// Moves an object across the ground from the pointer, like a floating joystick, and shows
/// the joystick's two images where the drag is. Test scenes only; the game has its own.
class TestJoystickMover : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> base, handle;  // screen-space images
    float speed = 6;                               // metres per second at full tilt
    float reach = 150;                             // screen pixels of drag for full tilt

    void Update() override;

private:
    glm::vec2 origin_{0};
    bool dragging_ = false;
};

/// Options for the test scene.
struct TestSceneOptions {
    /// Props added on a grid around the middle (each a box, sphere, cylinder or cone).
    int extraObjects = 0;
};

/// The objects tests look at.
struct TestScene {
    engine::GameObject* root = nullptr;
    engine::GameObject* player = nullptr;    // followed by the play camera
    engine::GameObject* landmark = nullptr;  // a magenta box that never moves
    engine::PlayCamera* rig = nullptr;
};

/// The ground's colour, for tests that look for it.
inline constexpr glm::vec4 kTestGroundColor{0.42f, 0.72f, 0.33f, 1};
/// The landmark's colour.
inline constexpr glm::vec4 kTestLandmarkColor{0.92f, 0.18f, 0.85f, 1};

/// Builds the scene into world (which should be empty) and wakes it.
TestScene BuildTestScene(engine::World& world, const TestSceneOptions& options = {});
/// The styles of the sprite names the test scene uses.
SpriteTable TestSceneSprites();

}  // namespace render
