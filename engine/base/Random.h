// Random: the one seeded generator of the game, and Perlin noise.
//
// The sequence depends only on the seed (xoshiro128**), never on the platform's
// standard library, so runs with the same seed are identical everywhere.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

/// Seeded pseudo-random generator.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextU32();
    /// Uniform integer in [minInclusive, maxExclusive); returns min when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    /// Uniform point inside the unit sphere.
    glm::vec3 InsideUnitSphere();
    /// Uniform point inside the unit circle.
    glm::vec2 InsideUnitCircle();

private:
    uint32_t s_[4];
};

/// 2D gradient noise in [0, 1], smooth, with period 256 in each axis.
float PerlinNoise(float x, float y);

}  // namespace engine
