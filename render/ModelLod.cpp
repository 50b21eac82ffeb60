/*
 * Builds coarser triangle sets with meshoptimizer and chooses among them by projected error.
 * Static faceted models are welded into shared corners, simplified at a few errors and faceted
 * again. Skinned models are first split into parts that follow one joint, each simplified apart
 * from the others, while triangles with blended corners pass through untouched. SimplifyRigidParts
 * makes the same split on bare positions and returns indices only. PickLod needs just a list of
 * errors, not the copies.
 */
#include "render/ModelLod.h"

#include <meshoptimizer.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>

namespace render {

namespace {

// Simplified as far as these errors allow, relative to the model's size.
constexpr std::array<float, 3> kRelativeErrors{0.003f, 0.01f, 0.03f};
// A copy must drop at least a quarter of the triangles to be worth its own draw.
constexpr float kMaxKept = 0.75f;

// Compares normals exactly, so a single triangle with differing corner normals makes the whole
// model count as smooth.
bool Faceted(const ModelData& m) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3& n = m.vertices[m.indices[t + 2]].normal;
        if (m.vertices[m.indices[t]].normal != n || m.vertices[m.indices[t + 1]].normal != n) return false;
    }
    return true;
}

// Corners shared by faces of one material, for the simplifier: position, colour and role.
struct Welded {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
};

// The normal is left out of the key, so a one-coloured cube's 36 face corners become 8; the normal
// kept from the first corner is overwritten in Facet. Comparing bytes gives the map a strict order
// even for NaN, though 0 and -0 stay apart.
Welded Weld(const ModelData& m) {
    struct Key {
        std::array<float, 8> v;
        bool operator<(const Key& o) const { return std::memcmp(v.data(), o.v.data(), sizeof v) < 0; }
    };
    Welded w;
    std::map<Key, uint32_t> seen;
    w.indices.reserve(m.indices.size());
    for (uint32_t i : m.indices) {
        const ModelVertex& v = m.vertices[i];
        const Key k{{v.position.x, v.position.y, v.position.z, v.color.r, v.color.g, v.color.b, v.color.a, v.role}};
        auto [it, added] = seen.try_emplace(k, static_cast<uint32_t>(w.vertices.size()));
        if (added) w.vertices.push_back(v);
        w.indices.push_back(it->second);
    }
    return w;
}

// Each face its own corners again, its normal from its corners, its colour from its last.
ModelLod Facet(const Welded& w, const std::vector<uint32_t>& triangles, float error) {
    ModelLod lod;
    lod.error = error;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const ModelVertex& a = w.vertices[triangles[t]];
        const ModelVertex& b = w.vertices[triangles[t + 1]];
        const ModelVertex& c = w.vertices[triangles[t + 2]];
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        const float length = glm::length(n);
        // Written as a negation so that NaN is dropped too, before the division by length.
        if (!(length > 1e-12f)) continue;  // collapsed to a line
        for (const ModelVertex* v : {&a, &b, &c}) {
            ModelVertex corner = *v;
            corner.normal = n / length;
            // GL reads flat varyings from a triangle's last corner by default, so that corner
            // decides for all three.
            corner.color = c.color;
            corner.role = c.role;
            lod.indices.push_back(static_cast<uint32_t>(lod.vertices.size()));
            lod.vertices.push_back(corner);
        }
    }
    return lod;
}

}  // namespace

std::vector<ModelLod> BuildLods(const ModelData& model) {
    std::vector<ModelLod> lods;
    if (model.Skinned() || model.indices.size() < 3 || !Faceted(model)) return lods;
    const Welded w = Weld(model);
    const auto* positions = reinterpret_cast<const float*>(&w.vertices[0].position);
    const float scale = meshopt_simplifyScale(positions, w.vertices.size(), sizeof(ModelVertex));
    // Index count of the last copy accepted, not the last one tried. From 1200 indices, a result
    // of 1000 is over the limit of 900 and skipped; 840 is accepted, and the next must then reach
    // 630 or fewer.
    size_t kept = w.indices.size();
    for (float relative : kRelativeErrors) {
        // Each pass starts from the full welded mesh, so errors do not add up from copy to copy.
        // The buffer has full size because the simplifier may need that much room.
        std::vector<uint32_t> out(w.indices.size());
        float reached = 0;
        // Borders stay put: an open edge moved would open a gap a viewer can see through.
        const size_t n = meshopt_simplify(out.data(), w.indices.data(), w.indices.size(), positions, w.vertices.size(),
                                          sizeof(ModelVertex), 0, relative, meshopt_SimplifyLockBorder, &reached);
        if (static_cast<float>(n) > kMaxKept * static_cast<float>(kept)) continue;
        out.resize(n);
        // The simplifier reports its error relative to the mesh's extent: 0.01 reached with a
        // scale of 2 is stored as 0.02 model units.
        ModelLod lod = Facet(w, out, reached * scale);
        if (lod.indices.empty()) break;
        kept = lod.indices.size();
        lods.push_back(std::move(lod));
    }
    return lods;
}

// Unlike BuildLods, this stores the requested error with each copy, not the one reached. Blended
// triangles count against the size limit, so a mostly blended model may yield no copies at all.
std::vector<ModelLod> BuildSkinnedLods(const ModelData& model, const std::vector<float>& errors) {
    std::vector<ModelLod> lods;
    if (!model.Skinned() || model.indices.size() < 3) return lods;
    // Corners shared by the faces of one material moved alike: what the simplifier may collapse.
    struct Key {
        std::array<float, 13> v;
        bool operator<(const Key& o) const { return std::memcmp(v.data(), o.v.data(), sizeof v) < 0; }
    };
    std::vector<ModelVertex> welded;
    std::map<Key, uint32_t> seen;
    std::map<int, std::vector<uint32_t>> parts;  // joint -> its triangles, welded
    std::vector<uint32_t> blended;               // triangles kept, into model.vertices
    const auto rigidJoint = [&](const ModelVertex& v) {
        for (int k = 0; k < 4; ++k)
            if (v.weights[k] > 0.999f) return static_cast<int>(v.joints[k]);
        return -1;
    };
    // Faces are authored counter-clockwise round their normals; a copy keeps that.
    float winding = 0;
    for (size_t t = 0; t + 2 < model.indices.size(); t += 3) {
        const ModelVertex* c[3] = {&model.vertices[model.indices[t]], &model.vertices[model.indices[t + 1]],
                                   &model.vertices[model.indices[t + 2]]};
        // Sums the area-weighted agreement between winding and authored normals over the whole
        // model. A negative total flips the rebuilt normals below, so a few small odd faces can't
        // change the outcome.
        winding += glm::dot(glm::cross(c[1]->position - c[0]->position, c[2]->position - c[0]->position), c[2]->normal);
        const int j = rigidJoint(*c[0]);
        if (j < 0 || rigidJoint(*c[1]) != j || rigidJoint(*c[2]) != j) {
            // These indices point into model.vertices while those in parts point into welded; the
            // two must not be mixed.
            blended.insert(blended.end(), model.indices.begin() + static_cast<std::ptrdiff_t>(t),
                           model.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
            continue;
        }
        for (const ModelVertex* v : c) {
            ModelVertex w = *v;
            // Gives rigid corners one form, so joint 5 in slot 2 and joint 5 in slot 0 can weld
            // together. The normal is recomputed per face later.
            w.normal = glm::vec3(0);
            w.joints = glm::vec4(static_cast<float>(j), 0, 0, 0);
            w.weights = glm::vec4(1, 0, 0, 0);
            const Key k{{w.position.x, w.position.y, w.position.z, w.color.r, w.color.g, w.color.b, w.color.a, w.role,
                         w.joints.x, 0, 0, 0, 0}};
            auto [it, added] = seen.try_emplace(k, static_cast<uint32_t>(welded.size()));
            if (added) welded.push_back(w);
            parts[j].push_back(it->second);
        }
    }
    if (welded.empty()) return lods;
    const auto* xyz = reinterpret_cast<const float*>(&welded[0].position);
    const float scale = meshopt_simplifyScale(xyz, welded.size(), sizeof(ModelVertex));
    if (!(scale > 0)) return lods;
    size_t kept = model.indices.size();
    for (const float error : errors) {
        ModelLod lod;
        lod.error = error;
        for (const auto& [joint, part] : parts) {
            std::vector<uint32_t> coarse(part.size());
            // Neighbouring parts are absent from the call, so the rim where they meet counts as a
            // border and stays locked. The limit is relative: an error of 0.02 with scale 2 is
            // passed as 0.01.
            const size_t n =
                meshopt_simplify(coarse.data(), part.data(), part.size(), xyz, welded.size(), sizeof(ModelVertex), 0,
                                 error / scale, meshopt_SimplifyLockBorder, nullptr);
            for (size_t t = 0; t + 2 < n; t += 3) {
                ModelVertex c[3] = {welded[coarse[t]], welded[coarse[t + 1]], welded[coarse[t + 2]]};
                glm::vec3 normal = glm::cross(c[1].position - c[0].position, c[2].position - c[0].position);
                const float length = glm::length(normal);
                if (!(length > 1e-12f)) continue;  // collapsed to a line
                normal = (winding < 0 ? -normal : normal) / length;
                for (ModelVertex& v : c) {
                    v.normal = normal;
                    v.color = c[2].color;
                    v.role = c[2].role;
                    lod.indices.push_back(static_cast<uint32_t>(lod.vertices.size()));
                    lod.vertices.push_back(v);
                }
            }
        }
        for (const uint32_t i : blended) {
            lod.indices.push_back(static_cast<uint32_t>(lod.vertices.size()));
            lod.vertices.push_back(model.vertices[i]);
        }
        if (static_cast<float>(lod.indices.size()) > kMaxKept * static_cast<float>(kept)) continue;
        kept = lod.indices.size();
        lods.push_back(std::move(lod));
    }
    return lods;
}

// Adds no vertices: the result indexes the same positions, blended triangles first and then the
// parts in joint order. If the two per-vertex lists differ in length, or the mesh has no extent,
// the indices come back unchanged.
std::vector<uint32_t> SimplifyRigidParts(const std::vector<glm::vec3>& positions, const std::vector<int>& rigidJoint,
                                         const std::vector<uint32_t>& indices, float maxError) {
    std::vector<uint32_t> out;
    if (positions.empty() || rigidJoint.size() != positions.size()) return indices;
    std::map<int, std::vector<uint32_t>> parts;  // joint -> its triangles
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int j = rigidJoint[indices[t]];
        if (j >= 0 && rigidJoint[indices[t + 1]] == j && rigidJoint[indices[t + 2]] == j)
            parts[j].insert(parts[j].end(), indices.begin() + static_cast<std::ptrdiff_t>(t),
                            indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
        else
            out.insert(out.end(), indices.begin() + static_cast<std::ptrdiff_t>(t),
                       indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
    }
    const auto* xyz = reinterpret_cast<const float*>(positions.data());
    const float scale = meshopt_simplifyScale(xyz, positions.size(), sizeof(glm::vec3));
    if (!(scale > 0)) return indices;
    for (const auto& [joint, part] : parts) {
        std::vector<uint32_t> coarse(part.size());
        // Borders stay put: they meet the other parts (or are open), and must not part from them.
        const size_t n = meshopt_simplify(coarse.data(), part.data(), part.size(), xyz, positions.size(),
                                          sizeof(glm::vec3), 0, maxError / scale, meshopt_SimplifyLockBorder, nullptr);
        out.insert(out.end(), coarse.begin(), coarse.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

// Expects errors in rising order, since the last one that fits wins. With errors 0.01 and 0.03,
// scale 1 and 1000 pixels per radian, 25 m gives 0.4 and 1.2 pixels, so a limit of 0.5 picks 1; at
// 80 m both fit and it picks 2. A zero, negative or NaN distance picks the full model.
int PickLod(const std::vector<float>& errors, float scale, float distance, float pixelsPerRadian, float maxPixels) {
    int pick = 0;
    if (!(distance > 0)) return 0;
    for (size_t i = 0; i < errors.size(); ++i)
        if (errors[i] * scale / distance * pixelsPerRadian <= maxPixels) pick = static_cast<int>(i) + 1;
    return pick;
}

}  // namespace render
