// SceneRenderer: the 3D pass. Draws a snapshot's mesh instances with OpenGL 3.3 core —
// the primitive meshes built once, instanced per shape, lit by one directional light with
// soft ambient light and shadows from a shadow map fitted to the view.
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

    /// Draw calls issued by the last Render (both passes).
    size_t LastDrawCalls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
