/*
 * Converts between Euler angles and quaternions, and steps rotations and points toward a target
 * without overshooting. Lengths and angles too small to divide by are answered early, and values
 * are clamped before asin and acos so that rounding cannot give NaN.
 */
#include "engine/base/Math.h"

#include <cmath>

namespace engine {

glm::quat EulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

float WrapDegrees(float degrees) {
    // fmod keeps the sign of its input: -450 gives -90, which becomes 270.
    float w = std::fmod(degrees, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;  // fmod of tiny negatives can round up to 360
    return w;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // M = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // The third column is (cos x sin y, -sin x, cos x cos y), so x comes from its middle and y
    // from the other two.
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: z folds into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& dir, const glm::vec3& up) {
    const float len = glm::length(dir);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = dir / len;
    glm::vec3 r = glm::cross(up, f);
    // An up along f leaves no sideways axis; world up stands in, or right when f is itself nearly
    // vertical.
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::abs(f.y) < 0.9f ? kUp : kRight, f);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence the absolute value.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = AngleBetween(from, to);
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    // A 90 degree gap with a 30 degree limit goes a third of the way.
    return glm::slerp(from, to, maxDegrees / angle);
}

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDistance) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxDistance || len < 1e-9f) return to;
    return from + d / len * maxDistance;
}

}  // namespace engine
