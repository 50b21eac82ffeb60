// ModelDraw: the GL side of models — each model's vertices uploaded once, static models
// drawn instanced like the primitives, skinned ones one draw each with their joint
// matrices as a uniform array (4 weights a vertex, skinned in the vertex shader). Both
// passes: the shadow map's depth and the lit picture. Needs a current OpenGL 3.3 context.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "render/SceneSnapshot.h"

namespace render {

class ModelLibrary;

/// The light the lit pass uses (the scene renderer's).
struct ModelLighting {
    glm::mat4 viewProj{1}, lightViewProj{1};
    glm::vec3 toLight{0, 1, 0}, sun{1}, sky{1}, ground{1};
    int shadowUnit = 0;
    float time = 0;  // game seconds: the water's swell
};

class ModelDraw {
public:
    ModelDraw();
    ~ModelDraw();
    ModelDraw(const ModelDraw&) = delete;
    ModelDraw& operator=(const ModelDraw&) = delete;

    /// Compiles the shaders; litFragment is the scene's lit fragment shader (same inputs).
    bool Init(const char* litFragment, std::string* error);
    void Shutdown();
    /// Uploads the library's models not on the GPU yet (and again after it changed).
    void Upload(const ModelLibrary& library);

    /// Picks this snapshot's models inside the view (drawn lit) and those inside the light's
    /// box whose shadow reaches the view (casting), and fills the instance buffer for the
    /// static ones. A static model small on screen is drawn lit by a coarser copy whose error
    /// stays under half a pixel; pixelsPerRadian is the view's scale (pixels a radian at its
    /// middle). A caster is drawn into the shadow map by the coarsest copy whose error stays
    /// under half of shadowTexel (the map's texel, metres); a character, by the copy of it whose
    /// rigid parts are simplified (ModelLod.h) when that copy's error is as small. A character
    /// other than the player (marked silhouette) is drawn lit by the coarsest of its copies with
    /// rigid parts simplified whose error stays within a pixel at its distance.
    void Prepare(const SceneSnapshot& scene, const glm::mat4& viewProj, const glm::mat4& lightViewProj,
                 const glm::vec3& toLight, float pixelsPerRadian, float shadowTexel);
    void DrawDepth(const SceneSnapshot& scene, const glm::mat4& lightViewProj);
    void DrawLit(const SceneSnapshot& scene, const ModelLighting& light);
    /// After the opaque pass: the skinned models marked silhouette that Prepare found in view,
    /// drawn in one flat colour only where what is already drawn lies well in front of them
    /// (their limbs are too near to count), then the static ones marked so (what the
    /// character carries) drawn again over that. Seen from `eye`; needs the lit pass's state.
    void DrawHidden(const SceneSnapshot& scene, const glm::mat4& viewProj, const glm::vec3& eye);
    size_t DrawCalls() const;
    /// Models in view, and models casting, at the last Prepare.
    size_t Drawn() const;
    size_t Cast() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
