// Picture: a PNG read back as 8-bit RGB, for tests that look at what the renderer drew.
// The test program links stb_image (Debian's libstb).
#pragma once

#include <stb_image.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace testutil {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // rows from the top, 3 bytes a pixel

    /// The colour at (x, y), 0-255 each.
    glm::ivec3 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }

    /// The picture in that file; empty (0 x 0) when it cannot be read.
    static Picture Load(const std::string& png) {
        Picture p;
        int n = 0;
        unsigned char* data = stbi_load(png.c_str(), &p.w, &p.h, &n, 3);
        if (!data) return Picture{};
        p.rgb.assign(data, data + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
        stbi_image_free(data);
        return p;
    }
};

/// Clearly different colours that each cover a visible patch (at least 0.05% of the
/// picture): colours binned 8 levels a channel, bins nearer than 80 to one already
/// counted taken as the same colour.
inline int DistinctColours(const Picture& p) {
    std::map<int, long> bins;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        ++bins[(p.rgb[i] / 32) * 64 + (p.rgb[i + 1] / 32) * 8 + p.rgb[i + 2] / 32];
    const long minimum = static_cast<long>(p.w) * p.h / 2000;
    std::vector<glm::vec3> picked;
    for (const auto& [bin, count] : bins) {
        if (count < minimum) continue;
        const glm::vec3 c(static_cast<float>(bin / 64) * 32 + 16, static_cast<float>((bin / 8) % 8) * 32 + 16,
                          static_cast<float>(bin % 8) * 32 + 16);
        bool near = false;
        for (const auto& q : picked) near = near || glm::length(c - q) < 80;
        if (!near) picked.push_back(c);
    }
    return static_cast<int>(picked.size());
}

}  // namespace testutil
