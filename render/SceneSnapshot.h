// SceneSnapshot: what one frame draws, read from the scene in one walk — the view, the
// mesh instances (posed by their animators), the canvases with their labels and images,
// and the particle effects playing. Both the 3D pass and the UI pass draw from it, so
// they agree, and the scene is only read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/services/Camera.h"
#include "render/Meshes.h"
#include "render/ModelAnimation.h"
#include "render/Pose.h"

namespace engine {
class World;
class Canvas;
class TextLabel;
class UIImage;
class ParticleEffect;
class GameObject;
class MeshRenderer;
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
SceneView ResolveView(const engine::World& world);

/// One mesh to draw.
struct MeshInstance {
    glm::mat4 model{1};  // unit mesh -> world, size and pose included
    glm::vec4 color{1};
    MeshKind mesh = MeshKind::Box;
    bool castsShadow = true;
};

/// One model to draw (a mesh renderer that names a loaded model).
struct ModelInstance {
    glm::mat4 model{1};   // model space -> world (the object's place and scale)
    glm::vec4 color{1};   // the renderer's base colour, for `Base` materials
    int modelIndex = -1;  // into the collector's ModelLibrary
    int firstJoint = -1;  // skinned: its joint matrices in SceneSnapshot::joints
    bool castsShadow = true;
    bool silhouette = false;           // the player's: a flat shape where something hides it
    bool tinted = false;               // a customer: Tint_* materials take `tints`
    std::array<glm::vec4, 4> tints{};  // skin, hair, shirt, pants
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
    std::vector<ModelInstance> models;
    std::vector<glm::mat4> joints;      // skinning matrices of the skinned models, each ends with the identity
    std::vector<CanvasGroup> canvases;  // in draw order: world ones far to near, then screen
    std::vector<ParticleItem> particles;
    double time = 0;  // game seconds
};

/// Walks the scene each frame. Keeps only the renderer's own easing state (pose blends)
/// between frames.
class SceneCollector {
public:
    void Collect(const engine::World& world, SceneSnapshot& out);
    /// Models to draw in place of primitives (null: primitives only). Kept, not owned.
    void SetModels(const class ModelLibrary* models) { models_ = models; }
    /// Presentation only: objects drawn scaled about their own origin this frame (a bought
    /// tile's bounce, what it opened scaling in). Their transforms are not touched.
    std::map<const engine::GameObject*, float> drawScale;
    /// Presentation only: objects (with what they hold) drawn moved by this much, world metres.
    std::map<const engine::GameObject*, glm::vec3> drawOffset;
    /// Presentation only: objects drawn with another loaded model this frame (a poisoned
    /// field's plants withered).
    std::map<const engine::GameObject*, std::string> drawModel;

private:
    struct Walk;
    struct PoseState {
        PoseWeights weights;
        uint64_t seen = 0;
        glm::vec3 lastPosition{0};
        float groundSpeed = 0;  // metres a second, eased
        bool placed = false;
    };
    struct SkinState {
        CharacterAnimation animation;
        uint64_t seen = 0;
    };
    void Visit(engine::GameObject& o, Walk& walk, const glm::mat4& pose, int canvas);
    bool HasSkinnedModel(engine::GameObject& o, Walk& walk) const;
    void AddModel(const engine::MeshRenderer& r, int modelIndex, const glm::mat4& place, const glm::vec4& color,
                  Walk& walk);

    std::map<uint64_t, PoseState> poses_;
    std::map<uint64_t, SkinState> skins_;
    std::vector<ClipSample> samples_;
    std::vector<glm::mat4> jointScratch_;
    const class ModelLibrary* models_ = nullptr;
    uint64_t seed_ = 0;
    uint64_t stamp_ = 0;
    double lastTime_ = -1;
    float dt_ = 0;
};

}  // namespace render
