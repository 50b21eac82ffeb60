#include "render/ModelDraw.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "render/Culling.h"
#include "render/GlProgram.h"
#include "render/ModelCorners.h"
#include "render/ModelLibrary.h"
#include "render/ModelLod.h"

namespace render {

namespace {

// The model and up to three coarser copies (ModelLod.h).
constexpr size_t kLevels = 4;
// Water this wide and long (metres, as authored) is open water: it swells.
constexpr float kOpenWater = 50;
// A static model reaching this far from its middle (metres, as authored: the sea) is cut into
// cells this wide, each drawn only where it is in view; a view shows a few of its cells.
constexpr float kChunkedRadius = 40;
constexpr float kChunkSize = 24;

// Cells of a large model's triangles (by their middles, on the ground plane), in order, so
// that the triangles of a cell come together; the cell of each triangle as `cells`.
std::vector<uint32_t> ByCell(const ModelData& m, std::vector<int>* cells) {
    std::vector<std::pair<int, uint32_t>> order;
    for (uint32_t t = 0; t + 2 < m.indices.size(); t += 3) {
        glm::vec3 mid(0);
        for (uint32_t k = 0; k < 3; ++k) mid += m.vertices[m.indices[t + k]].position / 3.0f;
        const glm::ivec2 c(
            glm::floor((glm::vec2(mid.x, mid.z) - glm::vec2(m.boundsMin.x, m.boundsMin.z)) / kChunkSize));
        order.emplace_back(c.x * 4096 + c.y, t);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> indices;
    cells->clear();
    for (const auto& [cell, t] : order) {
        for (uint32_t k = 0; k < 3; ++k) indices.push_back(m.indices[t + k]);
        cells->push_back(cell);
    }
    return indices;
}

// A character casts from a copy that strays this far at most (metres as authored): under half
// a texel of the shadow map in play (some 5 cm), where the filter blends four anyway.
constexpr float kCharacterShadowError = 0.02f;
// A character's lit copies (metres as authored): at the play camera's distance a character is
// some 50 pixels tall, and the copy straying under half a pixel is picked (ModelLod.h).
const std::vector<float> kCharacterLodErrors{0.008f, 0.016f, 0.032f};
constexpr float kCharacterLodPixels = 1.0f;

// Attribute slots: 0 position, 1 normal, 2-9 the instance's (kInstanceAttributes, as the
// primitives), 10 colour, 11 role, 12 joints, 13 weights. After the #version line and, for
// static models, kInstanceAttributes.
const char* const kStaticHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 10) in vec4 aColor;
layout(location = 11) in float aRole;
vec4 Place(vec3 p) { return mat4(iModel0, iModel1, iModel2, iModel3) * vec4(p, 1.0); }
vec3 Turn(vec3 n) { return mat3(iNormal0, iNormal1, iNormal2) * n; }
vec4 BaseColor() { return iColor; }
vec4 Tint(int role) { return aColor; }
)";

// Models stand still; water (roles 6 and 7: water and its foam) moves in the water program.
const char* const kStill = R"(
void Move(inout vec4 world, inout vec3 n, int role) {}
)";

// A few long waves across the water, worked out from where a corner is in the world, so
// corners that meet move together and the foam rides the water under it. The rise and fall
// moves the shoreline up and down the beach (the foam line breathes); the slopes turn the
// faces, so the facets glint as the swell passes. uSwell scales the rise: a pond only glints.
const char* const kSwell = R"(
uniform float uTime;
uniform float uSwell;
void Move(inout vec4 world, inout vec3 n, int role) {
    if (role < 6) return;
    vec2 p = world.xz;
    float a1 = 0.55 * p.x + 0.30 * p.y + 1.3 * uTime;
    float a2 = -0.40 * p.x + 0.62 * p.y + 1.7 * uTime;
    float a3 = 0.12 * (p.x + p.y) + 0.8 * uTime;
    float c1 = 0.022 * cos(a1), c2 = 0.015 * cos(a2), c3 = 0.03 * cos(a3);
    world.y += uSwell * (0.022 * sin(a1) + 0.015 * sin(a2) + 0.03 * sin(a3));
    vec2 slope = vec2(0.55 * c1 - 0.40 * c2 + 0.12 * c3, 0.30 * c1 + 0.62 * c2 + 0.12 * c3);
    n = normalize(n - 5.0 * vec3(slope.x, 0.0, slope.y));
}
)";

const char* const kSkinnedHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 10) in vec4 aColor;
layout(location = 11) in float aRole;
layout(location = 12) in vec4 aJoints;
layout(location = 13) in vec4 aWeights;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uJoints[49];
uniform vec4 uBase;
uniform vec4 uTints[4];
uniform int uTinted;
mat4 Skin() {
    return uJoints[int(aJoints.x)] * aWeights.x + uJoints[int(aJoints.y)] * aWeights.y +
           uJoints[int(aJoints.z)] * aWeights.z + uJoints[int(aJoints.w)] * aWeights.w;
}
vec4 Place(vec3 p) { return uModel * (Skin() * vec4(p, 1.0)); }
vec3 Turn(vec3 n) { return uNormalMatrix * (mat3(Skin()) * n); }
vec4 BaseColor() { return uBase; }
vec4 Tint(int role) { return uTinted != 0 && role <= 5 ? uTints[role - 2] : aColor; }
)";

// The same light as the primitives' shader: worked out per vertex, flat across each face.
const char* const kLitBody = R"(
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uToLight;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
flat out vec4 vAmbient;
flat out vec3 vSun;
flat out float vBias;
out vec3 vLight;
void main() {
    vec4 world = Place(aPos);
    vec3 n = normalize(Turn(aNormal));
    int role = int(aRole + 0.5);
    Move(world, n, role);
    vec4 color = role == 0 ? aColor : (role == 1 ? BaseColor() : Tint(role));
    float ndl = max(dot(n, uToLight), 0.0);
    vAmbient = vec4(color.rgb * mix(uGround, uSky, n.y * 0.5 + 0.5), 1.0);
    vSun = color.rgb * uSun * ndl;
    vBias = ndl > 0.0 ? 0.0008 + 0.003 * (1.0 - ndl) : -1.0;
    vLight = (uLightViewProj * world).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

const char* const kDepthBody = R"(
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * Place(aPos); }
)";

const char* const kDepthFs = R"(#version 330 core
void main() {}
)";

// A hidden character's shape: each corner pulled toward the eye, then drawn where the depth
// already there is nearer still, so only what lies more than uClearance in front hides it.
const char* const kHiddenBody = R"(
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform float uClearance;
void main() {
    vec3 world = Place(aPos).xyz;
    gl_Position = uViewProj * vec4(world + normalize(uEye - world) * uClearance, 1.0);
}
)";

const char* const kHiddenFs = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Deeper than a carried stack lies in front of the body, shallower than a shelf's depth.
constexpr float kHiddenClearance = 0.8f;
// A flat soft blue: reads on wood, grass and crowds alike. Opaque, so where two layers of
// the body are hidden (an arm behind the chest) the shape stays one even colour.
constexpr glm::vec4 kHiddenColor{0.55f, 0.78f, 1.0f, 1.0f};

// A corner as the shadow pass reads it: where it is and what moves it.
struct DepthVertex {
    glm::vec3 position;
    glm::vec4 joints;
    glm::vec4 weights;
    bool operator<(const DepthVertex& o) const {
        return std::memcmp(this, &o, sizeof(DepthVertex)) < 0;  // any strict order will do
    }
};

glm::mat3 NormalMatrix(const glm::mat4& m) {
    const glm::mat3 basis(m);
    return std::abs(glm::determinant(basis)) > 1e-12f ? glm::transpose(glm::inverse(basis)) : glm::mat3(1);
}

// One program's uniform locations.
struct Program {
    GLuint id = 0;
    GLint viewProj = -1, lightViewProj = -1, toLight = -1, sun = -1, sky = -1, ground = -1, shadow = -1;
    GLint model = -1, normalMatrix = -1, joints = -1, base = -1, tints = -1, tinted = -1, time = -1, swell = -1;
    void Find() {
        viewProj = glGetUniformLocation(id, "uViewProj");
        lightViewProj = glGetUniformLocation(id, "uLightViewProj");
        toLight = glGetUniformLocation(id, "uToLight");
        sun = glGetUniformLocation(id, "uSun");
        sky = glGetUniformLocation(id, "uSky");
        ground = glGetUniformLocation(id, "uGround");
        shadow = glGetUniformLocation(id, "uShadow");
        model = glGetUniformLocation(id, "uModel");
        normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
        joints = glGetUniformLocation(id, "uJoints");
        base = glGetUniformLocation(id, "uBase");
        tints = glGetUniformLocation(id, "uTints");
        tinted = glGetUniformLocation(id, "uTinted");
        time = glGetUniformLocation(id, "uTime");
        swell = glGetUniformLocation(id, "uSwell");
    }
};

}  // namespace

struct ModelDraw::Impl {
    struct Gpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indices = 0;
        // The model and its coarser copies (ModelLod.h): each a range of the index buffer.
        std::array<GLsizei, kLevels> levelFirst{}, levelCount{};
        std::vector<float> lodErrors;  // the copies' errors, model units
        // The shadow pass's copy: corners shared by the faces that meet there (the lit copy
        // keeps each face's own, for flat shading), so far fewer vertices are shaded.
        GLuint depthVao = 0, depthVbo = 0, depthIbo = 0;
        GLsizei depthIndices = 0;
        std::array<GLsizei, kLevels> depthFirst{}, depthCount{};  // the copies' ranges in it
        GLsizei joints = 0;                                       // skinning matrices, the identity included
        bool skinned = false;
        // Water (a static model with water materials) is drawn by the water program: how far
        // its swell rises, -1 for any other model.
        float swell = -1;
        // A large model's cells: ranges of its own triangles (level 0) with a sphere round each.
        struct Chunk {
            GLsizei first = 0, count = 0;
            glm::vec3 centre{0};
            float radius = 0;
        };
        std::vector<Chunk> chunks;
        glm::vec3 centre{0};  // a sphere round the model as authored
        float radius = 0;
    };
    std::vector<Gpu> models;
    unsigned version = ~0u;
    Program staticLit, staticDepth, skinnedLit, skinnedDepth, waterLit;
    GLuint hidden = 0;  // kHiddenBody
    GLint hiddenViewProj = -1, hiddenEye = -1, hiddenClearance = -1, hiddenColor = -1, hiddenModel = -1,
          hiddenJoints = -1;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    std::vector<GpuInstance> gpu;
    // Per model: its static instances in view, then those casting into the light's box, in gpu.
    // Both per model and copy (k * kLevels + level).
    std::vector<size_t> litFirst, litCount, castFirst, castCount;
    std::vector<std::vector<std::pair<float, const ModelInstance*>>> litBy;
    std::vector<std::vector<const ModelInstance*>> castBy;
    std::vector<const ModelInstance*> skinnedSeen, skinnedCast;
    std::vector<size_t> skinnedLevel;  // the copy each of skinnedSeen is drawn lit by
    float shadowTexel = 0;             // metres, at the last Prepare
    // Static models the player carries, in view: (model * kLevels + copy, their place in gpu).
    std::vector<std::pair<size_t, const ModelInstance*>> heldBy;
    std::vector<std::pair<size_t, size_t>> held;
    size_t drawCalls = 0, drawn = 0, cast = 0;

    void Push(const ModelInstance& m) {
        GpuInstance& g = gpu.emplace_back();
        std::copy_n(glm::value_ptr(m.model), 16, g.model.begin());
        const glm::mat3 nm = NormalMatrix(m.model);
        std::copy_n(glm::value_ptr(nm), 9, g.normal.begin());
        const glm::vec4 c = glm::clamp(m.color, glm::vec4(0), glm::vec4(1));
        std::copy_n(glm::value_ptr(c), 4, g.color.begin());
    }

    // A large model's cells in view of one of its instances, each run of them one draw.
    struct ChunkDraw {
        size_t model = 0, instance = 0;
        GLsizei first = 0, count = 0;
    };
    std::vector<std::pair<size_t, const ModelInstance*>> chunkedSeen;
    std::vector<ChunkDraw> chunkDraws;

    void DrawChunks(size_t k) {
        for (const ChunkDraw& c : chunkDraws) {
            if (c.model != k) continue;
            glBindVertexArray(models[k].vao);
            PointInstances(instanceVbo, c.instance, false);
            glDrawElementsInstanced(GL_TRIANGLES, c.count, GL_UNSIGNED_INT,
                                    BufferOffset(static_cast<size_t>(c.first) * sizeof(uint32_t)), 1);
            ++drawCalls;
        }
    }

    void DrawStatic(size_t k, size_t level, size_t firstInstance, size_t n, bool depth) {
        if (n == 0) return;
        const Gpu& g = models[k];
        glBindVertexArray(depth ? g.depthVao : g.vao);
        PointInstances(instanceVbo, firstInstance, depth);
        const GLsizei first = depth ? g.depthFirst[level] : g.levelFirst[level];
        glDrawElementsInstanced(GL_TRIANGLES, depth ? g.depthCount[level] : g.levelCount[level], GL_UNSIGNED_INT,
                                BufferOffset(static_cast<size_t>(first) * sizeof(uint32_t)), static_cast<GLsizei>(n));
        ++drawCalls;
    }

    static void UploadDepth(const ModelData& m, const std::vector<ModelLod>& lods, Gpu& g);

    void Free() {
        for (Gpu& g : models) {
            if (g.vbo) glDeleteBuffers(1, &g.vbo);
            if (g.ibo) glDeleteBuffers(1, &g.ibo);
            if (g.vao) glDeleteVertexArrays(1, &g.vao);
            for (GLuint b : {g.depthVbo, g.depthIbo})
                if (b) glDeleteBuffers(1, &b);
            if (g.depthVao) glDeleteVertexArrays(1, &g.depthVao);
        }
        models.clear();
    }

    void SetSkinned(const Program& p, const SceneSnapshot& scene, const ModelInstance& m, bool lit) {
        glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(m.model));
        const Gpu& g = models[static_cast<size_t>(m.modelIndex)];
        glUniformMatrix4fv(p.joints, g.joints, GL_FALSE,
                           glm::value_ptr(scene.joints[static_cast<size_t>(m.firstJoint)]));
        if (!lit) return;
        const glm::mat3 n = NormalMatrix(m.model);
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
        const glm::vec4 base = glm::clamp(m.color, glm::vec4(0), glm::vec4(1));
        glUniform4fv(p.base, 1, glm::value_ptr(base));
        glUniform4fv(p.tints, 4, glm::value_ptr(m.tints[0]));
        glUniform1i(p.tinted, m.tinted ? 1 : 0);
    }
};

ModelDraw::ModelDraw() : impl_(std::make_unique<Impl>()) {}
ModelDraw::~ModelDraw() = default;

size_t ModelDraw::DrawCalls() const { return impl_->drawCalls; }
size_t ModelDraw::Drawn() const { return impl_->drawn; }
size_t ModelDraw::Cast() const { return impl_->cast; }

bool ModelDraw::Init(const char* litFragment, std::string* error) {
    Impl& d = *impl_;
    const std::string version = "#version 330 core\n";
    const std::string head[2] = {version + kInstanceAttributes + kStaticHead, version + kSkinnedHead};
    Program* lit[2] = {&d.staticLit, &d.skinnedLit};
    Program* depth[2] = {&d.staticDepth, &d.skinnedDepth};
    for (int i = 0; i < 2; ++i) {
        lit[i]->id = LinkProgram((head[i] + kStill + kLitBody).c_str(), litFragment, "model", error);
        depth[i]->id = lit[i]->id ? LinkProgram((head[i] + kDepthBody).c_str(), kDepthFs, "model", error) : 0;
        if (!lit[i]->id || !depth[i]->id) return false;
        lit[i]->Find();
        depth[i]->Find();
    }
    d.waterLit.id = LinkProgram((head[0] + kSwell + kLitBody).c_str(), litFragment, "water", error);
    if (!d.waterLit.id) return false;
    d.waterLit.Find();
    d.hidden = LinkProgram((head[1] + kHiddenBody).c_str(), kHiddenFs, "model", error);
    if (!d.hidden) return false;
    d.hiddenViewProj = glGetUniformLocation(d.hidden, "uViewProj");
    d.hiddenEye = glGetUniformLocation(d.hidden, "uEye");
    d.hiddenClearance = glGetUniformLocation(d.hidden, "uClearance");
    d.hiddenColor = glGetUniformLocation(d.hidden, "uColor");
    d.hiddenModel = glGetUniformLocation(d.hidden, "uModel");
    d.hiddenJoints = glGetUniformLocation(d.hidden, "uJoints");
    glGenBuffers(1, &d.instanceVbo);
    return true;
}

void ModelDraw::Shutdown() {
    Impl& d = *impl_;
    d.Free();
    for (Program* p : {&d.staticLit, &d.staticDepth, &d.skinnedLit, &d.skinnedDepth, &d.waterLit}) {
        if (p->id) glDeleteProgram(p->id);
        p->id = 0;
    }
    if (d.hidden) glDeleteProgram(d.hidden);
    d.hidden = 0;
    if (d.instanceVbo) glDeleteBuffers(1, &d.instanceVbo);
    d.instanceVbo = 0;
    d.instanceCapacity = 0;
    d.version = ~0u;
}

void ModelDraw::Impl::UploadDepth(const ModelData& m, const std::vector<ModelLod>& lods, Gpu& g) {
    std::vector<DepthVertex> corners;
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size());
    std::map<DepthVertex, uint32_t> seen;
    const auto add = [&](const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& triangles) {
        for (uint32_t i : triangles) {
            const ModelVertex& v = vertices[i];
            DepthVertex c{};
            std::memset(&c, 0, sizeof c);  // padding too: corners compare as bytes
            c.position = v.position;
            c.joints = v.joints;
            c.weights = v.weights;
            auto [it, added] = seen.try_emplace(c, static_cast<uint32_t>(corners.size()));
            if (added) corners.push_back(c);
            indices.push_back(it->second);
        }
    };
    add(m.vertices, m.indices);
    g.depthIndices = g.depthCount[0] = static_cast<GLsizei>(indices.size());
    if (g.skinned) {
        // Its shadow's copy: each rigid part simplified alone, so no pose opens or bends it.
        std::vector<glm::vec3> positions(corners.size());
        std::vector<int> rigid(corners.size(), -1);
        for (size_t i = 0; i < corners.size(); ++i) {
            positions[i] = corners[i].position;
            for (int k = 0; k < 4; ++k)
                if (corners[i].weights[k] > 0.999f) rigid[i] = static_cast<int>(corners[i].joints[k]);
        }
        const std::vector<uint32_t> coarse = SimplifyRigidParts(positions, rigid, indices, kCharacterShadowError);
        if (coarse.size() < indices.size()) {
            g.depthFirst[1] = static_cast<GLsizei>(indices.size());
            g.depthCount[1] = static_cast<GLsizei>(coarse.size());
            indices.insert(indices.end(), coarse.begin(), coarse.end());
        }
    }
    for (size_t l = 0; l < lods.size(); ++l) {
        g.depthFirst[l + 1] = static_cast<GLsizei>(indices.size());
        add(lods[l].vertices, lods[l].indices);
        g.depthCount[l + 1] = static_cast<GLsizei>(indices.size()) - g.depthFirst[l + 1];
    }
    glGenVertexArrays(1, &g.depthVao);
    glBindVertexArray(g.depthVao);
    glGenBuffers(1, &g.depthVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.depthVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(DepthVertex)), corners.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(DepthVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(DepthVertex, position)));
    if (g.skinned) {
        glEnableVertexAttribArray(12);
        glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(DepthVertex, joints)));
        glEnableVertexAttribArray(13);
        glVertexAttribPointer(13, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(DepthVertex, weights)));
    } else {
        for (GLuint a = 2; a <= 5; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glGenBuffers(1, &g.depthIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.depthIbo);  // kept by the vertex array
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
}

void ModelDraw::Upload(const ModelLibrary& library) {
    Impl& d = *impl_;
    if (library.Version() == d.version && d.models.size() == library.Count()) return;
    d.Free();
    d.version = library.Version();
    for (size_t i = 0; i < library.Count(); ++i) {
        const ModelData& m = library.At(static_cast<int>(i));
        Impl::Gpu g;
        g.skinned = m.Skinned();
        g.joints = static_cast<GLsizei>(m.joints.size() + 1);
        g.indices = static_cast<GLsizei>(m.indices.size());
        // The model, then its coarser copies, in one vertex and one index buffer, each with
        // its corners shared.
        const bool chunked = !g.skinned && 0.5f * glm::length(m.boundsMax - m.boundsMin) > kChunkedRadius;
        std::vector<int> cells;
        SharedCorners shared = ShareCorners(m.vertices, chunked ? ByCell(m, &cells) : m.indices, g.skinned);
        std::vector<ModelVertex> vertices = std::move(shared.vertices);
        std::vector<uint32_t> indices = std::move(shared.indices);
        g.levelCount[0] = g.indices;
        for (size_t t = 0; t < cells.size(); ++t) {
            if (t == 0 || cells[t] != cells[t - 1]) g.chunks.push_back({static_cast<GLsizei>(t * 3), 0, {}, 0});
            g.chunks.back().count += 3;
        }
        for (Impl::Gpu::Chunk& c : g.chunks) {
            glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
            for (GLsizei j = c.first; j < c.first + c.count; ++j) {
                lo = glm::min(lo, vertices[indices[static_cast<size_t>(j)]].position);
                hi = glm::max(hi, vertices[indices[static_cast<size_t>(j)]].position);
            }
            // Water lifts its corners a little: room for the swell.
            c.centre = 0.5f * (lo + hi);
            c.radius = 0.5f * glm::length(hi - lo) + 0.5f;
        }
        // A model drawn by its cells is drawn whole where it is seen: no coarser copies.
        std::vector<ModelLod> lods = chunked     ? std::vector<ModelLod>{}
                                     : g.skinned ? BuildSkinnedLods(m, kCharacterLodErrors)
                                                 : BuildLods(m);
        if (lods.size() > kLevels - 1) lods.resize(kLevels - 1);
        for (size_t l = 0; l < lods.size(); ++l) {
            const SharedCorners copy = ShareCorners(lods[l].vertices, lods[l].indices, g.skinned);
            const auto base = static_cast<uint32_t>(vertices.size());
            g.levelFirst[l + 1] = static_cast<GLsizei>(indices.size());
            g.levelCount[l + 1] = static_cast<GLsizei>(copy.indices.size());
            for (uint32_t v : copy.indices) indices.push_back(base + v);
            vertices.insert(vertices.end(), copy.vertices.begin(), copy.vertices.end());
            g.lodErrors.push_back(lods[l].error);
        }
        for (const ModelPart& part : m.parts)
            if (!g.skinned && (part.role == MaterialRole::Water || part.role == MaterialRole::Foam)) {
                // Open water swells; a pond (its corners meet its banks) only glints.
                const glm::vec3 size = m.boundsMax - m.boundsMin;
                g.swell = std::min(size.x, size.z) >= kOpenWater ? 1.0f : 0.0f;
            }
        g.centre = 0.5f * (m.boundsMin + m.boundsMax);
        g.radius = 0.5f * glm::length(m.boundsMax - m.boundsMin);
        // A character's clips reach past its rest pose (a swing, a stride).
        if (g.skinned) g.radius = g.radius * 1.25f + 0.3f;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ModelVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(ModelVertex));
        auto attrib = [&](GLuint slot, GLint n, size_t offset) {
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, n, GL_FLOAT, GL_FALSE, stride, BufferOffset(offset));
        };
        attrib(0, 3, offsetof(ModelVertex, position));
        attrib(1, 3, offsetof(ModelVertex, normal));
        attrib(10, 4, offsetof(ModelVertex, color));
        attrib(11, 1, offsetof(ModelVertex, role));
        if (g.skinned) {
            attrib(12, 4, offsetof(ModelVertex, joints));
            attrib(13, 4, offsetof(ModelVertex, weights));
        } else {
            for (GLuint a = 2; a <= 9; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
        }
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);  // kept by the vertex array
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        // A character's shadow has its own coarser copy.
        Impl::UploadDepth(m, g.skinned ? std::vector<ModelLod>{} : lods, g);
        d.models.push_back(g);
    }
    glBindVertexArray(0);
}

void ModelDraw::Prepare(const SceneSnapshot& scene, const glm::mat4& viewProj, const glm::mat4& lightViewProj,
                        const glm::vec3& toLight, float pixelsPerRadian, float shadowTexel) {
    Impl& d = *impl_;
    d.drawCalls = d.drawn = d.cast = 0;
    d.gpu.clear();
    d.skinnedSeen.clear();
    d.skinnedLevel.clear();
    d.skinnedCast.clear();
    d.chunkedSeen.clear();
    d.chunkDraws.clear();
    d.shadowTexel = shadowTexel;
    d.heldBy.clear();
    d.held.clear();
    const size_t n = d.models.size();
    for (auto* list : {&d.litFirst, &d.litCount, &d.castFirst, &d.castCount}) list->assign(n * kLevels, 0);
    d.litBy.resize(n * kLevels);
    d.castBy.resize(n * kLevels);
    for (auto& list : d.litBy) list.clear();
    for (auto& list : d.castBy) list.clear();
    const ClipPlanes inView = PlanesOf(viewProj), inLight = PlanesOf(lightViewProj);
    const glm::vec3 eye = scene.view.pose.position;
    for (const ModelInstance& m : scene.models) {
        if (m.modelIndex < 0 || static_cast<size_t>(m.modelIndex) >= n) continue;
        const auto k = static_cast<size_t>(m.modelIndex);
        const Impl::Gpu& g = d.models[k];
        if (g.skinned && !(m.firstJoint >= 0 &&
                           static_cast<size_t>(m.firstJoint) + static_cast<size_t>(g.joints) <= scene.joints.size()))
            continue;
        const glm::vec3 centre(m.model * glm::vec4(g.centre, 1));
        const float scale = std::max({glm::length(glm::vec3(m.model[0])), glm::length(glm::vec3(m.model[1])),
                                      glm::length(glm::vec3(m.model[2]))});
        const float radius = g.radius * scale;
        const bool seen = SphereInside(inView, centre, radius);
        const bool casts =
            m.castsShadow && SphereInside(inLight, centre, radius) && ShadowInside(inView, centre, radius, toLight);
        d.drawn += seen ? 1 : 0;
        d.cast += casts ? 1 : 0;
        if (g.skinned) {
            if (seen) {
                d.skinnedSeen.push_back(&m);
                // Judged at its middle (the radius holds the reach of its clips, well past its
                // body), within a pixel: a passer-by moves, and a limb a pixel off goes unseen.
                // The player, whom the eye follows, keeps every facet.
                d.skinnedLevel.push_back(
                    m.silhouette ? 0
                                 : static_cast<size_t>(PickLod(g.lodErrors, scale, glm::length(centre - eye),
                                                               pixelsPerRadian, kCharacterLodPixels)));
            }
            if (casts) d.skinnedCast.push_back(&m);
            continue;
        }
        if (seen && !g.chunks.empty()) {
            d.chunkedSeen.emplace_back(k, &m);
        } else if (seen) {
            const float distance = glm::length(centre - eye);
            // Judged at the model's nearest point, so no part of it shows the copy's error.
            const int level = PickLod(g.lodErrors, scale, std::max(distance - radius, 0.0f), pixelsPerRadian);
            d.litBy[k * kLevels + static_cast<size_t>(level)].emplace_back(distance, &m);
            if (m.silhouette) d.heldBy.emplace_back(k * kLevels + static_cast<size_t>(level), &m);
        }
        // In the shadow map a copy may stray half a texel: the filter blends four.
        if (casts)
            d.castBy[k * kLevels + static_cast<size_t>(PickLod(g.lodErrors, scale, 1.0f, 1.0f / shadowTexel))]
                .push_back(&m);
    }
    // Near to far within a model: what stands behind is then mostly skipped by the depth test.
    for (size_t k = 0; k < n; ++k) {
        for (size_t l = k * kLevels; l < (k + 1) * kLevels; ++l) {
            auto& lit = d.litBy[l];
            std::sort(lit.begin(), lit.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            d.litFirst[l] = d.gpu.size();
            d.litCount[l] = lit.size();
            for (const auto& e : lit) d.Push(*e.second);
        }
        for (size_t l = k * kLevels; l < (k + 1) * kLevels; ++l) {
            d.castFirst[l] = d.gpu.size();
            d.castCount[l] = d.castBy[l].size();
            for (const ModelInstance* m : d.castBy[l]) d.Push(*m);
        }
    }
    for (const auto& [slot, m] : d.heldBy) {
        d.held.emplace_back(slot, d.gpu.size());
        d.Push(*m);
    }
    for (const auto& [k, m] : d.chunkedSeen) {
        const size_t instance = d.gpu.size();
        d.Push(*m);
        const float scale = std::max({glm::length(glm::vec3(m->model[0])), glm::length(glm::vec3(m->model[1])),
                                      glm::length(glm::vec3(m->model[2]))});
        for (const Impl::Gpu::Chunk& c : d.models[k].chunks) {
            if (!SphereInside(inView, glm::vec3(m->model * glm::vec4(c.centre, 1)), c.radius * scale)) continue;
            if (!d.chunkDraws.empty()) {
                Impl::ChunkDraw& last = d.chunkDraws.back();
                if (last.model == k && last.instance == instance && last.first + last.count == c.first) {
                    last.count += c.count;
                    continue;
                }
            }
            d.chunkDraws.push_back({k, instance, c.first, c.count});
        }
    }
    if (d.gpu.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    const size_t bytes = d.gpu.size() * sizeof(GpuInstance);
    d.instanceCapacity = std::max(bytes, d.instanceCapacity);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.gpu.data());
}

void ModelDraw::DrawDepth(const SceneSnapshot& scene, const glm::mat4& lightViewProj) {
    Impl& d = *impl_;
    glUseProgram(d.staticDepth.id);
    glUniformMatrix4fv(d.staticDepth.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (size_t k = 0; k < d.models.size(); ++k)
        for (size_t l = 0; l < kLevels; ++l)
            d.DrawStatic(k, l, d.castFirst[k * kLevels + l], d.castCount[k * kLevels + l], true);
    if (d.skinnedCast.empty()) return;
    glUseProgram(d.skinnedDepth.id);
    glUniformMatrix4fv(d.skinnedDepth.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (const ModelInstance* m : d.skinnedCast) {
        const Impl::Gpu& g = d.models[static_cast<size_t>(m->modelIndex)];
        glBindVertexArray(g.depthVao);
        d.SetSkinned(d.skinnedDepth, scene, *m, false);
        const float scale = std::max({glm::length(glm::vec3(m->model[0])), glm::length(glm::vec3(m->model[1])),
                                      glm::length(glm::vec3(m->model[2]))});
        const size_t level = g.depthCount[1] > 0 && kCharacterShadowError * scale <= 0.5f * d.shadowTexel ? 1 : 0;
        glDrawElements(GL_TRIANGLES, g.depthCount[level], GL_UNSIGNED_INT,
                       BufferOffset(static_cast<size_t>(g.depthFirst[level]) * sizeof(uint32_t)));
        ++d.drawCalls;
    }
}

void ModelDraw::DrawLit(const SceneSnapshot& scene, const ModelLighting& light) {
    Impl& d = *impl_;
    if (d.gpu.empty() && d.skinnedSeen.empty()) return;
    auto setLight = [&](const Program& p) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(light.viewProj));
        glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(light.lightViewProj));
        glUniform3fv(p.toLight, 1, glm::value_ptr(light.toLight));
        glUniform3fv(p.sun, 1, glm::value_ptr(light.sun));
        glUniform3fv(p.sky, 1, glm::value_ptr(light.sky));
        glUniform3fv(p.ground, 1, glm::value_ptr(light.ground));
        glUniform1i(p.shadow, light.shadowUnit);
    };
    setLight(d.staticLit);
    bool water = false;
    for (size_t k = 0; k < d.models.size(); ++k) {
        water = water || d.models[k].swell >= 0;
        if (d.models[k].swell >= 0) continue;
        for (size_t l = 0; l < kLevels; ++l)
            d.DrawStatic(k, l, d.litFirst[k * kLevels + l], d.litCount[k * kLevels + l], false);
        d.DrawChunks(k);
    }
    if (water) {
        setLight(d.waterLit);
        glUniform1f(d.waterLit.time, light.time);
        for (size_t k = 0; k < d.models.size(); ++k) {
            if (d.models[k].swell < 0) continue;
            glUniform1f(d.waterLit.swell, d.models[k].swell);
            for (size_t l = 0; l < kLevels; ++l)
                d.DrawStatic(k, l, d.litFirst[k * kLevels + l], d.litCount[k * kLevels + l], false);
            d.DrawChunks(k);
        }
    }
    if (d.skinnedSeen.empty()) return;
    setLight(d.skinnedLit);
    for (size_t i = 0; i < d.skinnedSeen.size(); ++i) {
        const ModelInstance* m = d.skinnedSeen[i];
        const Impl::Gpu& g = d.models[static_cast<size_t>(m->modelIndex)];
        glBindVertexArray(g.vao);
        d.SetSkinned(d.skinnedLit, scene, *m, true);
        const size_t level = d.skinnedLevel[i];
        glDrawElements(GL_TRIANGLES, g.levelCount[level], GL_UNSIGNED_INT,
                       BufferOffset(static_cast<size_t>(g.levelFirst[level]) * sizeof(uint32_t)));
        ++d.drawCalls;
    }
}

void ModelDraw::DrawHidden(const SceneSnapshot& scene, const glm::mat4& viewProj, const glm::vec3& eye) {
    Impl& d = *impl_;
    bool any = false;
    for (const ModelInstance* m : d.skinnedSeen) any = any || m->silhouette;
    if (!any || !d.hidden) return;
    glUseProgram(d.hidden);
    glUniformMatrix4fv(d.hiddenViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(d.hiddenEye, 1, glm::value_ptr(eye));
    glUniform1f(d.hiddenClearance, kHiddenClearance);
    glUniform4fv(d.hiddenColor, 1, glm::value_ptr(kHiddenColor));
    // Nothing written to depth: what is drawn later still sees the scene's own.
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    for (const ModelInstance* m : d.skinnedSeen) {
        if (!m->silhouette) continue;
        const Impl::Gpu& g = d.models[static_cast<size_t>(m->modelIndex)];
        glBindVertexArray(g.depthVao);
        glUniformMatrix4fv(d.hiddenModel, 1, GL_FALSE, glm::value_ptr(m->model));
        glUniformMatrix4fv(d.hiddenJoints, g.joints, GL_FALSE,
                           glm::value_ptr(scene.joints[static_cast<size_t>(m->firstJoint)]));
        glDrawElements(GL_TRIANGLES, g.depthIndices, GL_UNSIGNED_INT, nullptr);
        ++d.drawCalls;
    }
    // What he carries stands in front of him: drawn again over his shape, the same copy at
    // the same depth, by the static program whose light the lit pass left set.
    if (!d.held.empty()) {
        glDepthFunc(GL_LEQUAL);
        glUseProgram(d.staticLit.id);
        for (const auto& [slot, first] : d.held) d.DrawStatic(slot / kLevels, slot % kLevels, first, 1, false);
    }
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

}  // namespace render
