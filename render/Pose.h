// Pose: how a character's animator parameters bend what is drawn of it — the walking bob
// and lean, the cutting swing, the lean into the cart. The pose is an extra transform the
// renderer applies to the meshes of the animator's object and its children; the scene's
// own transforms never change.
#pragma once

#include <glm/glm.hpp>

namespace engine {
class Animator;
}

namespace render {

/// What the animator asks for this frame.
struct PoseInputs {
    bool moving = false;   // "IsMoving"
    float speed = 1;       // "Speed" (0–1.5 is used), 1 when the animator has none
    bool cutting = false;  // "ShouldCut" (bool or trigger)
    bool pushing = false;  // "UseWheelbarrow"
};

/// Reads the inputs from an animator's parameters.
PoseInputs ReadPoseInputs(const engine::Animator& animator);

/// Eased weights of each motion (0–1), so poses blend in and out instead of snapping.
struct PoseWeights {
    float move = 0, cut = 0, push = 0;
    float speed = 0;
};

/// Moves the weights toward the inputs over dt seconds (about a tenth of a second to settle).
PoseWeights BlendPose(PoseWeights weights, const PoseInputs& target, float dt);

/// The pose at a time (seconds), in the animator object's local space with the pivot at its
/// origin (its feet). phase (0–1) keeps a crowd from stepping in lockstep.
glm::mat4 PoseMatrix(const PoseWeights& weights, double time, float phase);

}  // namespace render
