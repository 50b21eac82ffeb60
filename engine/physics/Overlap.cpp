#include "engine/physics/Overlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Below this a segment is a point; squared metres.
constexpr float kDegenerate = 1e-12f;
// Added to the box-box rotation terms so that edges lying parallel (a near-zero cross axis)
// cannot make two touching boxes look apart.
constexpr float kParallel = 1e-6f;

float Dot(glm::vec3 a, glm::vec3 b) { return glm::dot(a, b); }

// A point in the box's own frame.
glm::vec3 ToLocal(const Volume& box, glm::vec3 p) {
    const glm::vec3 d = p - box.centre;
    return {Dot(box.axes[0], d), Dot(box.axes[1], d), Dot(box.axes[2], d)};
}

float PointBoxDistance2Local(glm::vec3 local, glm::vec3 half) {
    const glm::vec3 d = local - glm::clamp(local, -half, half);
    return Dot(d, d);
}

// Separating axis test of two oriented boxes (the 3 + 3 face normals and 9 edge crossings).
bool BoxesOverlap(const Volume& a, const Volume& b) {
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kParallel;
        }
    }
    const glm::vec3 t = ToLocal(a, b.centre);
    for (int i = 0; i < 3; ++i) {
        const float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        if (std::abs(t[i]) > a.half[i] + rb) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + b.half[j]) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
            const float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

bool Within(float distance2, float reach) { return distance2 <= reach * reach; }

float SegmentPointDistance2(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
    const glm::vec3 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > kDegenerate ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 d = p - (a + t * ab);
    return Dot(d, d);
}

float SegmentSegmentDistance2(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    // Closest points by the parameters s on the first segment and t on the second, clamped
    // one after the other.
    const glm::vec3 d1 = q1 - p1;
    const glm::vec3 d2 = q2 - p2;
    const glm::vec3 r = p1 - p2;
    const float a = Dot(d1, d1);
    const float e = Dot(d2, d2);
    const float f = Dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kDegenerate && e <= kDegenerate) {
        // both points
    } else if (a <= kDegenerate) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= kDegenerate) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const glm::vec3 d = (p1 + s * d1) - (p2 + t * d2);
    return Dot(d, d);
}

float SegmentBoxDistance2(glm::vec3 a, glm::vec3 b, const Volume& box) {
    // Along the segment the squared distance to the box is convex and, between the points
    // where the segment crosses one of the six face planes, a plain quadratic: its least
    // value on each piece is at the clamped vertex of that quadratic.
    const glm::vec3 la = ToLocal(box, a);
    const glm::vec3 d = ToLocal(box, b) - la;
    const glm::vec3 h = box.half;
    std::array<float, 8> cuts{0.0f, 1.0f};
    size_t n = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) {
            continue;
        }
        for (float plane : {-h[i], h[i]}) {
            const float t = (plane - la[i]) / d[i];
            if (t > 0.0f && t < 1.0f) {
                cuts[n++] = t;
            }
        }
    }
    std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(n));

    auto at = [&](float t) { return PointBoxDistance2Local(la + t * d, h); };
    float best = std::min(at(0.0f), at(1.0f));
    for (size_t k = 0; k + 1 < n && best > 0.0f; ++k) {
        const float t0 = cuts[k];
        const float t1 = cuts[k + 1];
        if (!(t1 > t0)) {
            continue;
        }
        // Which side of each slab the piece lies on, read at its middle.
        const glm::vec3 mid = la + (0.5f * (t0 + t1)) * d;
        float qa = 0.0f;
        float qb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            float u = 0.0f;
            if (mid[i] > h[i]) {
                u = la[i] - h[i];
            } else if (mid[i] < -h[i]) {
                u = la[i] + h[i];
            } else {
                continue;
            }
            qa += d[i] * d[i];
            qb += u * d[i];
        }
        const float t = qa > 0.0f ? std::clamp(-qb / qa, t0, t1) : t0;
        best = std::min(best, at(t));
    }
    return best;
}

}  // namespace

bool Overlaps(const Volume& p, const Volume& q) {
    using Kind = Volume::Kind;
    // Ordered so that p's kind is never after q's: sphere, capsule, box.
    if (p.kind > q.kind) {
        return Overlaps(q, p);
    }
    switch (p.kind) {
        case Kind::Sphere:
            switch (q.kind) {
                case Kind::Sphere: {
                    const glm::vec3 d = p.centre - q.centre;
                    return Within(Dot(d, d), p.radius + q.radius);
                }
                case Kind::Capsule:
                    return Within(SegmentPointDistance2(q.a, q.b, p.centre), p.radius + q.radius);
                case Kind::Box:
                    return Within(PointBoxDistance2Local(ToLocal(q, p.centre), q.half), p.radius);
            }
            break;
        case Kind::Capsule:
            if (q.kind == Kind::Capsule) {
                return Within(SegmentSegmentDistance2(p.a, p.b, q.a, q.b), p.radius + q.radius);
            }
            return Within(SegmentBoxDistance2(p.a, p.b, q), p.radius);
        case Kind::Box:
            return BoxesOverlap(p, q);
    }
    return false;
}

}  // namespace engine
