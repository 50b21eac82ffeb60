// SceneRenderer: the 3D pass. Draws a snapshot's mesh instances with OpenGL 3.3 core —
// the primitive meshes built once, instanced per shape, lit by one directional light with
// a sky-and-ground ambient light and soft shadows from a shadow map fitted to the view.
// Only what is in view is drawn, and only what can shade it casts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "render/SceneSnapshot.h"

namespace render {

/// GL state and drawing of the scene's meshes. Needs a current OpenGL 3.3 core context.
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Builds meshes, shaders and the shadow map; false with a message when GL refuses.
    bool Init(std::string* error);
    /// Frees the GL objects (the context must still be current).
    void Shutdown();

    /// Draws into the bound framebuffer, within viewport (x, y, width, height in pixels,
    /// origin bottom-left). Clears nothing outside the viewport.
    void Render(const SceneSnapshot& scene, glm::ivec4 viewport);

    /// Models the snapshot's model instances index (null: none). Kept, not owned; uploaded
    /// to the GPU on the next Render after it changed.
    void SetModels(const class ModelLibrary* models);

    /// Draw calls issued by the last Render (both passes).
    size_t LastDrawCalls() const;
    /// Mesh instances the last Render drew in view, and drew into the shadow map (what
    /// culling left of the snapshot).
    size_t LastDrawnInstances() const;
    size_t LastShadowCasters() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
