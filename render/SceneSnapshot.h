// SceneSnapshot: what one frame draws, read from the scene in one walk — the view, the
// mesh instances (posed by their animators), the canvases with their labels and images,
// and the particle effects playing. Both the 3D pass and the UI pass draw from it, so
// they agree, and the scene is only read.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/services/Camera.h"
#include "render/Meshes.h"
#include "render/Pose.h"

namespace engine {
class World;
class Canvas;
class TextLabel;
class UIImage;
class ParticleEffect;
class GameObject;
}  // namespace engine

namespace render {

/// Where the frame is seen from.
struct SceneView {
    engine::ViewPose pose;
    float nearPlane = 0.3f;  // metres
    float farPlane = 1000;   // metres
    glm::vec4 background{0.45f, 0.65f, 0.85f, 1};
};

/// The view of the world's active play camera, else its main camera, else a fixed
/// three-quarter view of the origin.
SceneView ResolveView(engine::World& world);

/// One mesh to draw.
struct MeshInstance {
    glm::mat4 model{1};  // unit mesh -> world, size and pose included
    glm::vec4 color{1};
    MeshKind mesh = MeshKind::Box;
    bool castsShadow = true;
};

/// A label or an image of a canvas, valid for the frame it was collected in.
struct UiItem {
    const engine::UIImage* image = nullptr;  // one of the two is set
    const engine::TextLabel* label = nullptr;
    glm::vec3 position{0};  // world metres (world canvas) or screen pixels (screen canvas)
    glm::vec3 scale{1};     // the object's world scale
    uint32_t key = 0;       // stable per object (animation phases)
};

/// The items of one canvas in hierarchy order.
struct CanvasGroup {
    bool screenSpace = false;
    int sortOrder = 0;
    glm::vec3 anchor{0};  // world canvases: where the canvas is (depth sorting)
    std::vector<UiItem> items;
};

/// A particle effect that is playing.
struct ParticleItem {
    const engine::ParticleEffect* effect = nullptr;
    glm::vec3 position{0};  // world metres, or screen pixels when screenSpace
    bool screenSpace = false;
    uint64_t key = 0;  // the effect's identity across frames
};

/// Everything one frame draws.
struct SceneSnapshot {
    SceneView view;
    std::vector<MeshInstance> meshes;
    std::vector<CanvasGroup> canvases;  // in draw order: world ones far to near, then screen
    std::vector<ParticleItem> particles;
    double time = 0;  // game seconds
};

/// Walks the scene each frame. Keeps only the renderer's own easing state (pose blends)
/// between frames.
class SceneCollector {
public:
    void Collect(engine::World& world, SceneSnapshot& out);
    /// Presentation only: objects drawn scaled about their own origin this frame (a bought
    /// tile's bounce, what it opened scaling in). Their transforms are not touched.
    std::map<const engine::GameObject*, float> drawScale;

private:
    struct Walk;
    struct PoseState {
        PoseWeights weights;
        uint64_t seen = 0;
    };
    void Visit(engine::GameObject& o, Walk& walk, const glm::mat4& pose, int canvas);

    std::map<uint64_t, PoseState> poses_;
    uint64_t stamp_ = 0;
    double lastTime_ = -1;
    float dt_ = 0;
};

}  // namespace render
