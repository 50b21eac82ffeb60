// Vector and rotation helpers in the engine's conventions.
//
// Axes: x right, y up, z forward. Euler angles are degrees, applied z, then x, then y,
// so yaw a turns +z toward +x: the forward direction of yaw a is (sin a, 0, cos a).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline constexpr glm::vec3 kRight{1, 0, 0};
inline constexpr glm::vec3 kUp{0, 1, 0};
inline constexpr glm::vec3 kForward{0, 0, 1};

/// Rotation from Euler angles in degrees (z, then x, then y).
glm::quat EulerToQuat(const glm::vec3& degrees);
/// Euler angles in degrees, each in [0, 360), that EulerToQuat turns back into q.
glm::vec3 QuatToEuler(const glm::quat& q);
/// Rotation whose forward (+z) points along dir with up as close to `up` as possible.
/// A zero direction gives the identity.
glm::quat LookRotation(const glm::vec3& dir, const glm::vec3& up = kUp);
/// Angle between two rotations in degrees, in [0, 180].
float AngleBetween(const glm::quat& a, const glm::quat& b);
/// Turns `from` toward `to` by at most maxDegrees.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
/// Moves `from` toward `to` by at most maxDistance.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDistance);
/// Angle in degrees wrapped into [0, 360).
float WrapDegrees(float degrees);

}  // namespace engine
