// Small shared helpers: range remapping, layer masks, shuffling, side tests, a timed
// turn and random points on a ring.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Random.h"
#include "engine/base/Transform.h"
#include "engine/core/Routine.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Static helpers; random draws use the world's seeded generator.
class Utility {
public:
    /// Maps value from [oldFrom, oldTo] onto [newFrom, newTo] without clamping.
    /// An empty old range maps everything to newFrom.
    static float Remap(float value, float oldFrom, float oldTo, float newFrom, float newTo);
    /// Whether bit (layer mod 32) of mask is set.
    static bool IsInMask(int layer, uint32_t mask);
    /// Forward Fisher-Yates shuffle in place with the current world's generator.
    template <class T>
    static void Shuffle(std::vector<T>& ts) {
        Shuffle(ts, Rng());
    }
    template <class T>
    static void Shuffle(std::vector<T>& ts, engine::Random& random);
    /// A.y*B.x - A.x*B.y: positive when B is clockwise of A, negative when counter-clockwise.
    static float AngleDir(glm::vec2 A, glm::vec2 B);
    /// Routine turning target to the Euler angles targetRot (degrees) in `time` seconds,
    /// ending exactly on them. Start it with a component's StartRoutine.
    static engine::Routine RotateToWithFixedTimeRoutine(engine::Transform* target, glm::vec3 targetRot, float time);
    /// A random point on the horizontal circle of `radius` around center.
    static glm::vec3 RandomCircleAroundYAxis(glm::vec3 center, float radius);

private:
    static engine::Random& Rng();
};

template <class T>
void Utility::Shuffle(std::vector<T>& ts, engine::Random& random) {
    const int n = static_cast<int>(ts.size());
    if (n <= 1) return;
    for (int i = 0; i < n - 1; ++i) {
        const int r = random.Range(i, n);
        using std::swap;
        swap(ts[static_cast<size_t>(i)], ts[static_cast<size_t>(r)]);
    }
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
