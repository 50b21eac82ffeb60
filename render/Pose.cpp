/*
 * Turns an animator's parameters into one extra matrix. ReadPoseInputs samples the parameters,
 * BlendPose eases the weights toward them, and PoseMatrix builds the transform from those weights
 * and the clock. No state is kept here, so the caller must carry the weights from frame to frame.
 */
#include "render/Pose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/services/Animator.h"

namespace render {

PoseInputs ReadPoseInputs(const engine::Animator& a) {
    PoseInputs in;
    in.moving = a.GetBool("IsMoving");
    in.speed = a.HasParameter("Speed") ? std::clamp(a.GetFloat("Speed"), 0.0f, 1.5f) : 1.0f;
    // clamp lets NaN through, and once blended in it would stay in the eased speed for good.
    if (std::isnan(in.speed)) in.speed = 0;
    in.cutting = a.GetBool("ShouldCut") || a.GetTrigger("ShouldCut");
    in.pushing = a.GetBool("UseWheelbarrow");
    return in;
}

PoseWeights BlendPose(PoseWeights w, const PoseInputs& target, float dt) {
    // The exponential makes easing independent of frame rate: about 18% of the gap closes in 1/60
    // s and 70% in 0.1 s, however that time is split.
    const float k = 1 - std::exp(-12.0f * std::max(dt, 0.0f));
    auto toward = [k](float& v, float goal) { v += (goal - v) * k; };
    toward(w.move, target.moving ? 1.0f : 0.0f);
    toward(w.cut, target.cutting ? 1.0f : 0.0f);
    toward(w.push, target.pushing ? 1.0f : 0.0f);
    toward(w.speed, target.moving ? target.speed : 0.0f);
    return w;
}

glm::mat4 PoseMatrix(const PoseWeights& w, double time, float phase) {
    constexpr float kPi = 3.14159265f;
    const float s = std::clamp(w.speed, 0.0f, 1.5f);
    // Steps quicken with speed; one bob per step.
    const float stepsPerSecond = 3.2f + 2.8f * s;
    // One cycle holds two steps, hence the 0.5. Wrapping in double keeps the phase precise before
    // it narrows to float.
    const float stepPhase = static_cast<float>(std::fmod(time * stepsPerSecond * 0.5 + phase, 1.0));
    const float stride = std::sin(stepPhase * 2 * kPi);
    const float bob = w.move * (0.04f + 0.05f * s) * std::abs(stride) * (1 - 0.5f * w.push);
    const float lean = w.move * (3 + 6 * s) + w.push * 14 + w.cut * 6;  // degrees, forward
    const float roll = w.move * 3 * stride * (1 - w.push);
    const float swingPhase = static_cast<float>(std::fmod(time * 2.2 + phase, 1.0));
    const float twist = w.cut * 28 * std::sin(swingPhase * 2 * kPi);

    // A point goes through these in reverse: lean, roll, twist, then the bob, which therefore
    // stays vertical.
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(0, bob, 0));
    m = glm::rotate(m, glm::radians(twist), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(roll), glm::vec3(0, 0, 1));
    m = glm::rotate(m, glm::radians(lean), glm::vec3(1, 0, 0));  // +x turns +y toward +z: forward
    return m;
}

}  // namespace render
