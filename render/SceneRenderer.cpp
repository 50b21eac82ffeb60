#include "render/SceneRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Culling.h"
#include "render/GlProgram.h"
#include "render/GroundLayer.h"
#include "render/ModelDraw.h"
#include "render/ModelLibrary.h"

namespace render {

namespace {

// The shadow map covers what the camera sees of the ground (some 25 x 55 m in portrait):
// about 5 x 10 cm a texel, and the filter below softens the steps.
constexpr int kShadowSize = 512;

// Light from behind the default camera and to its left, so shadows fall away and right.
const glm::vec3 kToLight = glm::normalize(glm::vec3(-0.4f, 1.0f, -0.6f));
// A warm sun over a cool sky and a grass-green bounce from below. An upward face in full sun
// shows about 1.065 of its colour in every channel, so colours stay true where lit, and
// shade goes blue-grey rather than black.
constexpr glm::vec3 kSun{0.62f, 0.58f, 0.48f};
constexpr glm::vec3 kSky{0.565f, 0.595f, 0.675f};
constexpr glm::vec3 kGroundBounce{0.36f, 0.38f, 0.30f};

// Lighting is worked out per vertex: each face has its own corners and normal (the flat,
// low-poly look), so the fragment shader is left with one shadow lookup. On a software
// renderer the fragments are what costs.
// After the #version line and kInstanceAttributes.
const char* const kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uToLight;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
flat out vec4 vAmbient;  // colour under ambient light, alpha
flat out vec3 vSun;      // what the sun adds where it reaches
flat out float vBias;    // shadow-map bias for this face's slope
out vec3 vLight;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    float ndl = max(dot(n, uToLight), 0.0);
    vAmbient = vec4(iColor.rgb * mix(uGround, uSky, n.y * 0.5 + 0.5), iColor.a);
    vSun = iColor.rgb * uSun * ndl;
    vBias = ndl > 0.0 ? 0.0008 + 0.003 * (1.0 - ndl) : -1.0;
    vLight = (uLightViewProj * world).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFs = R"(#version 330 core
uniform sampler2DShadow uShadow;
flat in vec4 vAmbient;
flat in vec3 vSun;
flat in float vBias;
in vec3 vLight;
out vec4 fragColor;
void main() {
    float lit = 0.0;
    if (vBias >= 0.0) {
        // One filtered tap: the sampler compares four texels and blends them, a soft edge a
        // texel wide. Four taps looked a little softer and cost a third of the frame more
        // on a software renderer, whose cost is its fragments.
        lit = vLight.z >= 1.0 ? 1.0 : texture(uShadow, vec3(vLight.xy, vLight.z - vBias));
    }
    fragColor = vec4(vAmbient.rgb + vSun * lit, vAmbient.a);
}
)";

const char* const kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
}
)";

const char* const kDepthFs = R"(#version 330 core
void main() {}
)";

// Corners shared by the triangles of a mesh, and the triangles as indices into them.
struct IndexedMesh {
    std::vector<glm::vec3> positions;
    std::vector<uint16_t> indices;
};

IndexedMesh Weld(const std::vector<MeshVertex>& triangles) {
    IndexedMesh out;
    std::map<std::array<float, 3>, uint16_t> seen;
    for (const MeshVertex& v : triangles) {
        const std::array<float, 3> key{v.position.x, v.position.y, v.position.z};
        auto [it, added] = seen.try_emplace(key, static_cast<uint16_t>(out.positions.size()));
        if (added) out.positions.push_back(v.position);
        out.indices.push_back(it->second);
    }
    return out;
}

// A sphere round a unit mesh placed by `model`: its centre and a radius that holds all of it.
bool Inside(const ClipPlanes& planes, const glm::mat4& model) {
    const float r =
        0.5f * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[1])) + glm::length(glm::vec3(model[2])));
    return SphereInside(planes, glm::vec3(model[3]), r);
}

// The same sphere's shadow, swept down the light to the ground, reaches into the view.
bool CastsIntoView(const ClipPlanes& view, const glm::mat4& model) {
    const float r =
        0.5f * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[1])) + glm::length(glm::vec3(model[2])));
    return ShadowInside(view, glm::vec3(model[3]), r, kToLight);
}

}  // namespace

struct SceneRenderer::Impl {
    // Each shape twice: faceted corners with normals for the lit pass, shared corners
    // (positions only) for the shadow pass.
    struct Mesh {
        GLuint litVao = 0, litVbo = 0;
        GLsizei litVertices = 0;
        GLuint depthVao = 0, depthVbo = 0, depthIbo = 0;
        GLsizei depthIndices = 0;
    };
    std::array<Mesh, kMeshKindCount> meshes{};
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;  // bytes
    GLuint lit = 0, depth = 0;
    GLint litViewProj = -1, litLightViewProj = -1, litShadow = -1, litToLight = -1, litSun = -1, litSky = -1,
          litGround = -1, depthLightViewProj = -1;
    GLuint shadowFbo = 0, shadowTex = 0;
    size_t drawCalls = 0;

    // The floor rectangles as one layer (GroundLayer.h), built again when they change. The
    // last two are kept: a picture drawn with and without models in turn builds neither again.
    struct Ground {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indices = 0;
        std::vector<GroundRect> rects;
        bool built = false;
        uint64_t used = 0;
    };
    std::array<Ground, 2> grounds{};
    std::vector<GroundRect> groundRects;  // this frame's
    size_t groundNow = 0;
    uint64_t frames = 0;

    // Per-frame lists, kept so a frame allocates nothing once they have grown.
    struct Entry {
        float key;       // distance to the eye (sorting)
        uint32_t index;  // into the snapshot's meshes
    };
    std::vector<GpuInstance> gpu;
    std::array<std::vector<Entry>, kMeshKindCount> lit_, floors_, casters_;
    std::vector<Entry> transparent;  // back to front
    std::array<size_t, kMeshKindCount> litFirst{}, floorFirst{}, casterFirst{};
    size_t lastDrawn = 0, lastCast = 0;
    ModelDraw modelDraw;
    const ModelLibrary* library = nullptr;

    void DrawLit(MeshKind kind, size_t firstInstance, size_t n) {
        if (n == 0) return;
        const Mesh& m = meshes[static_cast<size_t>(kind)];
        glBindVertexArray(m.litVao);
        PointInstances(instanceVbo, firstInstance, false);
        glDrawArraysInstanced(GL_TRIANGLES, 0, m.litVertices, static_cast<GLsizei>(n));
        ++drawCalls;
    }

    void DrawDepth(MeshKind kind, size_t firstInstance, size_t n) {
        if (n == 0) return;
        const Mesh& m = meshes[static_cast<size_t>(kind)];
        glBindVertexArray(m.depthVao);
        PointInstances(instanceVbo, firstInstance, true);
        glDrawElementsInstanced(GL_TRIANGLES, m.depthIndices, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(n));
        ++drawCalls;
    }

    // This frame's layer: one kept, or the one used longest ago built again.
    void PickGround() {
        ++frames;
        for (size_t i = 0; i < grounds.size(); ++i)
            if (grounds[i].built && grounds[i].rects == groundRects) {
                groundNow = i;
                grounds[i].used = frames;
                return;
            }
        groundNow = grounds[0].used <= grounds[1].used ? 0 : 1;
        Ground& g = grounds[groundNow];
        const GroundMesh mesh = BuildGround(groundRects);
        g.rects = groundRects;
        g.built = true;
        g.used = frames;
        g.indices = static_cast<GLsizei>(mesh.indices.size());
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(GroundVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    // The layer is in world metres with each corner's own colour: the instance slots it does
    // not feed read one identity placement.
    void DrawGround() {
        const Ground& g = grounds[groundNow];
        if (g.indices == 0) return;
        glBindVertexArray(g.vao);
        for (GLuint a = 2; a <= 5; ++a) {
            glm::vec4 column(0);
            column[static_cast<int>(a - 2)] = 1;
            glVertexAttrib4fv(a, glm::value_ptr(column));
        }
        for (GLuint a = 7; a <= 9; ++a) {
            glm::vec3 column(0);
            column[static_cast<int>(a - 7)] = 1;
            glVertexAttrib3fv(a, glm::value_ptr(column));
        }
        glDrawElements(GL_TRIANGLES, g.indices, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
    }

    glm::mat4 FitLight(const SceneSnapshot& scene, float aspect) const;
    void Push(const MeshInstance& m, bool withLighting);
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

size_t SceneRenderer::LastDrawCalls() const { return impl_->drawCalls + impl_->modelDraw.DrawCalls(); }
size_t SceneRenderer::LastDrawnInstances() const { return impl_->lastDrawn; }
size_t SceneRenderer::LastShadowCasters() const { return impl_->lastCast; }

void SceneRenderer::SetModels(const ModelLibrary* models) { impl_->library = models; }

bool SceneRenderer::Init(std::string* error) {
    Impl& d = *impl_;
    const std::string head = std::string("#version 330 core\n") + kInstanceAttributes;
    d.lit = LinkProgram((head + kLitVs).c_str(), kLitFs, "scene", error);
    if (!d.lit) return false;
    d.depth = LinkProgram((head + kDepthVs).c_str(), kDepthFs, "scene", error);
    if (!d.depth) return false;
    d.litViewProj = glGetUniformLocation(d.lit, "uViewProj");
    d.litLightViewProj = glGetUniformLocation(d.lit, "uLightViewProj");
    d.litShadow = glGetUniformLocation(d.lit, "uShadow");
    d.litToLight = glGetUniformLocation(d.lit, "uToLight");
    d.litSun = glGetUniformLocation(d.lit, "uSun");
    d.litSky = glGetUniformLocation(d.lit, "uSky");
    d.litGround = glGetUniformLocation(d.lit, "uGround");
    d.depthLightViewProj = glGetUniformLocation(d.depth, "uLightViewProj");
    if (!d.modelDraw.Init(kLitFs, error)) return false;

    glGenBuffers(1, &d.instanceVbo);
    for (int k = 0; k < kMeshKindCount; ++k) {
        Impl::Mesh& m = d.meshes[static_cast<size_t>(k)];
        const std::vector<MeshVertex> faceted = BuildMesh(static_cast<MeshKind>(k));
        m.litVertices = static_cast<GLsizei>(faceted.size());
        glGenVertexArrays(1, &m.litVao);
        glBindVertexArray(m.litVao);
        glGenBuffers(1, &m.litVbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.litVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(faceted.size() * sizeof(MeshVertex)), faceted.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              BufferOffset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), BufferOffset(offsetof(MeshVertex, normal)));
        for (GLuint a = 2; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }

        const IndexedMesh shared = Weld(faceted);
        m.depthIndices = static_cast<GLsizei>(shared.indices.size());
        glGenVertexArrays(1, &m.depthVao);
        glBindVertexArray(m.depthVao);
        glGenBuffers(1, &m.depthVbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.depthVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shared.positions.size() * sizeof(glm::vec3)),
                     shared.positions.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
        glGenBuffers(1, &m.depthIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.depthIbo);  // kept by the vertex array
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shared.indices.size() * sizeof(uint16_t)),
                     shared.indices.data(), GL_STATIC_DRAW);
        for (GLuint a = 2; a <= 5; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    for (Impl::Ground& g : d.grounds) {
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const auto stride = static_cast<GLsizei>(sizeof(GroundVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(GroundVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(GroundVertex, normal)));
        glEnableVertexAttribArray(6);  // the instance colour's slot, a corner's own here
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(GroundVertex, color)));
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);  // kept by the vertex array
    }
    glBindVertexArray(0);

    glGenTextures(1, &d.shadowTex);
    glBindTexture(GL_TEXTURE_2D, d.shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const std::array<float, 4> border{1, 1, 1, 1};  // outside the map: lit
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &d.shadowFbo);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glBindTexture(GL_TEXTURE_2D, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the shadow map's framebuffer is incomplete";
        return false;
    }
    return true;
}

void SceneRenderer::Shutdown() {
    Impl& d = *impl_;
    d.modelDraw.Shutdown();
    for (auto& m : d.meshes) {
        for (GLuint b : {m.litVbo, m.depthVbo, m.depthIbo})
            if (b) glDeleteBuffers(1, &b);
        for (GLuint a : {m.litVao, m.depthVao})
            if (a) glDeleteVertexArrays(1, &a);
        m = {};
    }
    if (d.instanceVbo) glDeleteBuffers(1, &d.instanceVbo);
    for (Impl::Ground& g : d.grounds) {
        for (GLuint b : {g.vbo, g.ibo})
            if (b) glDeleteBuffers(1, &b);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        g = {};
    }
    if (d.shadowFbo) glDeleteFramebuffers(1, &d.shadowFbo);
    if (d.shadowTex) glDeleteTextures(1, &d.shadowTex);
    if (d.lit) glDeleteProgram(d.lit);
    if (d.depth) glDeleteProgram(d.depth);
    d.instanceVbo = d.shadowFbo = d.shadowTex = d.lit = d.depth = 0;
    d.instanceCapacity = 0;
}

// An orthographic light box around what the camera sees of the ground (and a little above
// it). Its axes are fixed in the world (up the screen, as the light sees it) and its size
// comes in whole metres, so it only ever moves by whole shadow-map texels: shadows do not
// crawl as the camera glides.
glm::mat4 SceneRenderer::Impl::FitLight(const SceneSnapshot& scene, float aspect) const {
    const engine::ViewPose& pose = scene.view.pose;
    const float tanHalf = std::tan(glm::radians(pose.fieldOfView) * 0.5f);
    const float reach = std::min(scene.view.farPlane, 150.0f);
    std::array<glm::vec3, 8> pts{};
    size_t n = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            const glm::vec3 dir = pose.rotation * glm::normalize(glm::vec3(sx * tanHalf * aspect, sy * tanHalf, 1));
            for (float h : {0.0f, 3.0f}) {
                float t = reach;
                if (dir.y < -1e-4f) t = std::min(t, (h - pose.position.y) / dir.y);
                pts[n++] = pose.position + dir * std::max(t, 0.0f);
            }
        }
    // Up in the light's picture: the camera's forward, seen from the light.
    const glm::vec3 forward = pose.rotation * glm::vec3(0, 0, 1);
    glm::vec3 up = forward - kToLight * glm::dot(forward, kToLight);
    if (glm::length(up) < 1e-3f) up = glm::vec3(0, 0, 1);
    const glm::mat4 view = glm::lookAt(kToLight, glm::vec3(0), glm::normalize(up));
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& p : pts) {
        const glm::vec3 q = glm::vec3(view * glm::vec4(p, 1));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // Whole metres plus a margin, capped so a texel stays small.
    const glm::vec2 size = glm::min(glm::ceil(glm::vec2(hi - lo) + 2.0f), glm::vec2(160.0f));
    const glm::vec2 texel = size / static_cast<float>(kShadowSize);
    const glm::vec2 mid = glm::floor((glm::vec2(lo) + glm::vec2(hi)) * 0.5f / texel) * texel;
    const glm::vec2 half = size * 0.5f;
    // Casters up to 40 m toward the light, the ground a little behind.
    const glm::mat4 proj =
        glm::ortho(mid.x - half.x, mid.x + half.x, mid.y - half.y, mid.y + half.y, -hi.z - 40.0f, -lo.z + 10.0f);
    return proj * view;
}

void SceneRenderer::Impl::Push(const MeshInstance& m, bool withLighting) {
    GpuInstance& g = gpu.emplace_back();
    std::copy_n(glm::value_ptr(m.model), 16, g.model.begin());
    if (!withLighting) return;
    const glm::mat3 basis(m.model);
    const glm::mat3 normal =
        std::abs(glm::determinant(basis)) > 1e-12f ? glm::transpose(glm::inverse(basis)) : glm::mat3(1);
    std::copy_n(glm::value_ptr(normal), 9, g.normal.begin());
    const glm::vec4 c = glm::clamp(m.color, glm::vec4(0), glm::vec4(1));
    std::copy_n(glm::value_ptr(c), 4, g.color.begin());
}

void SceneRenderer::Render(const SceneSnapshot& scene, glm::ivec4 viewport) {
    Impl& d = *impl_;
    d.drawCalls = 0;
    d.lastDrawn = d.lastCast = 0;
    if (viewport.z <= 0 || viewport.w <= 0) return;

    const float aspect = static_cast<float>(viewport.z) / static_cast<float>(viewport.w);
    const glm::mat4 lightViewProj = d.FitLight(scene, aspect);
    const glm::mat4 viewProj = scene.view.pose.ProjectionMatrix(aspect, scene.view.nearPlane, scene.view.farPlane) *
                               scene.view.pose.ViewMatrix();
    const ClipPlanes inView = PlanesOf(viewProj);
    const ClipPlanes inLight = PlanesOf(lightViewProj);

    // What the camera sees, grouped by mesh near to far (what is hidden behind is then
    // skipped early), see-through things far to near; and apart, the casters inside the
    // light's box. Flat things at floor level (the ground, paths, tiles) come after the rest,
    // the highest first, since most of them lies under something; they have nothing under
    // them to shade either, so they cast nothing and the shadow map stays mostly empty.
    const glm::vec3 eye = scene.view.pose.position;
    for (auto& list : d.lit_) list.clear();
    for (auto& list : d.floors_) list.clear();
    for (auto& list : d.casters_) list.clear();
    d.transparent.clear();
    d.groundRects.clear();
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        const MeshInstance& m = scene.meshes[i];
        const glm::mat4& model = m.model;
        const auto k = static_cast<size_t>(m.mesh);
        const bool flat = m.mesh == MeshKind::Plane;  // no thickness along its y
        const float height = std::abs(model[0].y) + (flat ? 0.0f : std::abs(model[1].y)) + std::abs(model[2].y);
        const float top = model[3].y + 0.5f * height;
        const bool floor = height <= 1.2f && top <= 0.15f;
        const bool opaque = m.color.a >= 0.999f;
        // Level rectangles of ground join the one layer, in view or not: it changes only
        // when they do.
        GroundRect rect;
        if (floor && opaque && AsGroundRect(m, &rect)) {
            d.groundRects.push_back(rect);
            d.lastDrawn += Inside(inView, model) ? 1 : 0;
            continue;
        }
        if (Inside(inView, model)) {
            if (!opaque)
                d.transparent.push_back({glm::length(glm::vec3(model[3]) - eye), static_cast<uint32_t>(i)});
            else if (floor)
                d.floors_[k].push_back({-top, static_cast<uint32_t>(i)});
            else
                d.lit_[k].push_back({glm::length(glm::vec3(model[3]) - eye), static_cast<uint32_t>(i)});
        }
        if (opaque && m.castsShadow && !floor && Inside(inLight, model) && CastsIntoView(inView, model))
            d.casters_[k].push_back({0, static_cast<uint32_t>(i)});
    }
    const auto byKey = [](const Impl::Entry& a, const Impl::Entry& b) { return a.key < b.key; };
    for (auto& list : d.lit_) std::sort(list.begin(), list.end(), byKey);
    for (auto& list : d.floors_) std::sort(list.begin(), list.end(), byKey);
    std::sort(d.transparent.begin(), d.transparent.end(),
              [](const Impl::Entry& a, const Impl::Entry& b) { return a.key > b.key; });

    d.PickGround();

    d.gpu.clear();
    for (size_t k = 0; k < kMeshKindCount; ++k) {
        d.litFirst[k] = d.gpu.size();
        for (const Impl::Entry& e : d.lit_[k]) d.Push(scene.meshes[e.index], true);
        d.floorFirst[k] = d.gpu.size();
        for (const Impl::Entry& e : d.floors_[k]) d.Push(scene.meshes[e.index], true);
        d.casterFirst[k] = d.gpu.size();
        for (const Impl::Entry& e : d.casters_[k]) d.Push(scene.meshes[e.index], false);
        d.lastDrawn += d.lit_[k].size() + d.floors_[k].size();
        d.lastCast += d.casters_[k].size();
    }
    const size_t firstTransparent = d.gpu.size();
    for (const Impl::Entry& e : d.transparent) d.Push(scene.meshes[e.index], true);
    d.lastDrawn += d.transparent.size();

    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    const size_t bytes = d.gpu.size() * sizeof(GpuInstance);
    d.instanceCapacity = std::max(bytes, d.instanceCapacity);
    // A fresh store each frame, so the GPU never waits on last frame's copy.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceCapacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.gpu.data());
    if (d.library) d.modelDraw.Upload(*d.library);
    const float pixelsPerRadian =
        0.5f * static_cast<float>(viewport.w) / std::tan(glm::radians(scene.view.pose.fieldOfView) * 0.5f);
    // The light's box is orthographic: its x and y rows are 2 / its width and height.
    const glm::mat4 lightRows = glm::transpose(lightViewProj);
    const float shadowTexel =
        2.0f / (std::max(glm::length(glm::vec3(lightRows[0])), glm::length(glm::vec3(lightRows[1]))) *
                static_cast<float>(kShadowSize));
    d.modelDraw.Prepare(scene, viewProj, lightViewProj, kToLight, pixelsPerRadian, shadowTexel);
    d.lastDrawn += d.modelDraw.Drawn();
    d.lastCast += d.modelDraw.Cast();

    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);

    // Shadow pass: opaque casters only; faint see-through things cast nothing.
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);  // planes are one-sided but still cast
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(d.depth);
    glUniformMatrix4fv(d.depthLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (size_t k = 0; k < kMeshKindCount; ++k)
        d.DrawDepth(static_cast<MeshKind>(k), d.casterFirst[k], d.casters_[k].size());
    // Models are closed, so the faces turned to the light are what the map keeps anyway:
    // the rest are culled before they cost setup and binning (a fifth of the frame).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);  // the light's view is not mirrored
    d.modelDraw.DrawDepth(scene, lightViewProj);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Main pass.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view mirrors z (the engine's camera looks along +z), so front faces wind clockwise.
    glFrontFace(GL_CW);
    glUseProgram(d.lit);
    glUniformMatrix4fv(d.litViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(d.litLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    glUniform3fv(d.litToLight, 1, glm::value_ptr(kToLight));
    glUniform3fv(d.litSun, 1, glm::value_ptr(kSun));
    glUniform3fv(d.litSky, 1, glm::value_ptr(kSky));
    glUniform3fv(d.litGround, 1, glm::value_ptr(kGroundBounce));
    glUniform1i(d.litShadow, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.shadowTex);
    for (size_t k = 0; k < kMeshKindCount; ++k) d.DrawLit(static_cast<MeshKind>(k), d.litFirst[k], d.lit_[k].size());
    // Models before the floors, so most of the floor lies under something already drawn.
    d.modelDraw.DrawLit(
        scene, {viewProj, lightViewProj, kToLight, kSun, kSky, kGroundBounce, 0, static_cast<float>(scene.time)});
    glUseProgram(d.lit);
    d.DrawGround();
    for (size_t k = 0; k < kMeshKindCount; ++k)
        d.DrawLit(static_cast<MeshKind>(k), d.floorFirst[k], d.floors_[k].size());
    // The player stays in sight behind a shelf or a crowd.
    d.modelDraw.DrawHidden(scene, viewProj, eye);

    if (!d.transparent.empty()) {
        glUseProgram(d.lit);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (size_t j = 0; j < d.transparent.size(); ++j)
            d.DrawLit(scene.meshes[d.transparent[j].index].mesh, firstTransparent + j, 1);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
}

}  // namespace render
