// ShadowCache: the still part of the shadow map, kept between frames. The sun never moves and
// most casters (shelves, counters, trees, fences) stand still, so their depth is drawn once into
// a kept map covering all of them and copied under the moving casters each frame. The kept map
// is drawn again only where a still caster appeared, moved or went, and whole when the light's
// picture changes (its texel or its turn), then a band of it a frame. This class plans it; the
// renderer draws.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace render {

/// The light's picture of one frame: its axes, its texel and the box the view needs in it.
struct LightFrame {
    glm::mat4 view{1};          // world -> light, looking down the light
    glm::vec2 texel{0};         // metres a texel across and up the light's picture
    glm::vec2 lo{0}, hi{0};     // the view's box in the light's x and y, on the texel grid
    float nearZ = 0, farZ = 0;  // the depth the view's box needs (orthographic near and far)
};

/// A caster the kept map may hold: what it is and where, hashed (`key`), and a sphere round it.
struct StillCaster {
    uint64_t key = 0;
    glm::vec3 centre{0};
    float radius = 0;
};

class ShadowCache {
public:
    /// What one frame does with the kept map.
    struct Plan {
        bool cached = false;                  // the live map starts as a copy of the kept one
        bool redraw = false;                  // the kept map is drawn again inside the redraw box
        glm::ivec2 redrawLo{0}, redrawHi{0};  // texels of the kept map, hi exclusive
        glm::ivec2 size{0};                   // the kept map's texels
        glm::ivec2 copyFrom{0};               // the live map's corner in the kept map, texels
        glm::mat4 keptViewProj{1};            // world -> the kept map's clip box
        glm::mat4 liveViewProj{1};            // world -> the live map's (the view's box at the kept depth)
        float depthRange = 0;                 // metres from the live map's near to its far
        std::vector<uint8_t> kept;            // per candidate: 1 when the kept map holds it (not drawn live)
        std::vector<uint8_t> draw;            // per candidate: 1 when drawn into the kept map this frame
                                              // (and live too, when not cached: it is being built)
    };

    /// Plans a frame. `candidates` are the frame's casters that stand still unless they move
    /// (not characters or what they carry); one is kept once it stood where it is for two frames.
    /// `identity` names what the keys refer to (the model library and its version): a change
    /// drops the kept map. The kept map is at most maxSize texels a side. Where the light's
    /// picture changed since the last frame, the frame draws every caster live (a glide of
    /// the camera's zoom draws as before) and the kept map is built once the picture holds, a
    /// band a frame (drawing live until it is whole).
    const Plan& Next(const LightFrame& frame, const std::vector<StillCaster>& candidates, uint64_t identity,
                     int maxSize);
    /// Forgets the kept map (its GL storage was lost).
    void Drop();

private:
    struct Kept {
        uint64_t key;
        glm::ivec2 lo, hi;  // its footprint in the kept map, texels
        bool operator<(const Kept& o) const { return key < o.key; }
    };
    bool Footprint(const StillCaster& c, glm::ivec2* lo, glm::ivec2* hi) const;
    void Build(const LightFrame& frame, const std::vector<StillCaster>& candidates, int maxSize);

    Plan plan_;
    std::vector<uint64_t> lastKeys_;  // the last frame's candidates, sorted
    std::vector<uint8_t> still_;      // this frame's candidates that were there last frame
    std::vector<Kept> kept_, now_;    // what the kept map holds, sorted; this frame's still ones
    uint64_t lastPicture_ = 0;        // the light's picture and identity of the last frame
    uint64_t builtPicture_ = 0;
    bool built_ = false;
    int band_ = 0, bands_ = 0;  // the next band to build, of how many
    glm::mat4 view_{1};
    glm::vec2 texel_{1}, lo_{0};  // the kept map's corner in the light's x and y
    float near_ = 0, far_ = 0;
};

}  // namespace render
