/*
 * Expands a 64-bit seed into four state words and derives integers, floats and points from the one
 * stream NextU32 steps through. Every draw moves that stream, so adding or dropping a call changes
 * all later results. The noise uses a private generator for its table and leaves the game's
 * sequence alone.
 */
#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    // Each output fills two words, low half first. The mix is one-to-one and x differs between the
    // two calls, so the outputs differ and the state is never all zero, where NextU32 would stay
    // stuck at 0.
    for (int i = 0; i < 4; i += 2) {
        const uint64_t v = SplitMix(x);
        s_[i] = static_cast<uint32_t>(v);
        s_[i + 1] = static_cast<uint32_t>(v >> 32);
    }
}

static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t Random::NextU32() {
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    // Taken before s_[1] changes below; the order of these updates defines the sequence.
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without a draw, so the stream does not move.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, since the span of two ints can exceed int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw unbiased.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    // With span 10, 2^32 leaves a remainder of 6, so the six highest values are drawn again.
    do {
        r = NextU32();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    // 24 bits over [0, 2^24 - 1] make both ends reachable.
    const float u = static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
    return minInclusive + (maxInclusive - minInclusive) * u;
}

glm::vec3 Random::InsideUnitSphere() {
    // Points of the cube outside the sphere are redrawn, so the number of draws varies from call
    // to call.
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

namespace {

// Permutation built once from a fixed seed, so the noise field never changes.
struct PerlinTable {
    // The base table twice over: the largest index used is 255 + 255 + 1 = 511, so lookups need no
    // wrapping.
    int p[512];
    PerlinTable() {
        Random r(0x5EED5EEDull);
        int base[256];
        for (int i = 0; i < 256; ++i) base[i] = i;
        for (int i = 255; i > 0; --i) {
            // j may equal i, leaving the entry in place; without that the shuffle would not be
            // uniform.
            const int j = r.Range(0, i + 1);
            const int t = base[i];
            base[i] = base[j];
            base[j] = t;
        }
        for (int i = 0; i < 512; ++i) p[i] = base[i & 255];
    }
};

// Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join smoothly.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Dot product of the offset (x, y) with one of eight gradients, chosen by the low three bits.
float Grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

float PerlinNoise(float x, float y) {
    static const PerlinTable t;
    const float fx = std::floor(x), fy = std::floor(y);
    // Masking also wraps negative cells: x = -0.25 lies in cell -1, which becomes 255, at offset
    // 0.75.
    const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
    const float xf = x - fx, yf = y - fy;
    const float u = Fade(xf), v = Fade(yf);
    const int aa = t.p[t.p[xi] + yi], ab = t.p[t.p[xi] + yi + 1];
    const int ba = t.p[t.p[xi + 1] + yi], bb = t.p[t.p[xi + 1] + yi + 1];
    const float x1 = Grad(aa, xf, yf) + u * (Grad(ba, xf - 1, yf) - Grad(aa, xf, yf));
    const float x2 = Grad(ab, xf, yf - 1) + u * (Grad(bb, xf - 1, yf - 1) - Grad(ab, xf, yf - 1));
    const float n = x1 + v * (x2 - x1);  // about [-1, 1]
    // At whole coordinates the offsets and weights are 0, so the result there is exactly 0.5.
    return std::clamp(0.5f + 0.5f * n, 0.0f, 1.0f);
}

}  // namespace engine
