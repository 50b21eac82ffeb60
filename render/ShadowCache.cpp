#include "render/ShadowCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

namespace render {

namespace {

// Room around the view's box when the kept map is built, so a glide of the camera past the
// still casters' edge does not build it again at once.
constexpr float kMargin = 8;
// A kept map is built a band of about this many texels a frame (the whole store's at once cost
// a software renderer some three frames), the frames in between drawing every caster live.
constexpr int kBandTexels = 512 * 512;

uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

uint64_t HashFloats(uint64_t h, const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f[i], sizeof bits);
        h = Mix(h ^ bits);
    }
    return h;
}

}  // namespace

void ShadowCache::Drop() {
    built_ = false;
    lastPicture_ = 0;
    kept_.clear();
}

bool ShadowCache::Footprint(const StillCaster& c, glm::ivec2* lo, glm::ivec2* hi) const {
    const glm::vec3 q(view_ * glm::vec4(c.centre, 1));
    const glm::vec2 a = (glm::vec2(q) - c.radius - lo_) / texel_;
    const glm::vec2 b = (glm::vec2(q) + c.radius - lo_) / texel_;
    *lo = glm::max(glm::ivec2(glm::floor(a)) - 1, glm::ivec2(0));
    *hi = glm::min(glm::ivec2(glm::ceil(b)) + 1, plan_.size);
    return lo->x < hi->x && lo->y < hi->y;
}

void ShadowCache::Build(const LightFrame& frame, const std::vector<StillCaster>& candidates, int maxSize) {
    view_ = frame.view;
    texel_ = frame.texel;
    glm::vec2 lo = frame.lo - kMargin, hi = frame.hi + kMargin;
    float zn = frame.nearZ, zf = frame.farZ;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!still_[i]) continue;
        const StillCaster& c = candidates[i];
        const glm::vec3 q(view_ * glm::vec4(c.centre, 1));
        lo = glm::min(lo, glm::vec2(q) - c.radius);
        hi = glm::max(hi, glm::vec2(q) + c.radius);
        // The light looks down -z: depth is -z.
        zn = std::min(zn, -q.z - c.radius - 1);
        zf = std::max(zf, -q.z + c.radius + 1);
    }
    // Any view inside the box needs the depth of ground under any part of it: a point of the
    // light's picture at world height h lies at a depth linear in its x and y.
    const glm::mat4 toWorld = glm::inverse(view_);
    const glm::vec3 rowY(toWorld[0].y, toWorld[1].y, toWorld[2].y);  // world y of light x, y, z
    if (std::abs(rowY.z) > 1e-4f)
        for (float x : {lo.x, hi.x})
            for (float y : {lo.y, hi.y})
                for (float h : {-2.0f, 3.0f}) {
                    const float z = (h - toWorld[3].y - rowY.x * x - rowY.y * y) / rowY.z;
                    zn = std::min(zn, -z - 40);
                    zf = std::max(zf, -z + 10);
                }
    lo = glm::floor(lo / texel_) * texel_;
    glm::ivec2 size(glm::ceil((hi - lo) / texel_));
    // Too wide: centred on the view, which then stays inside it a while.
    const glm::vec2 mid = 0.5f * (frame.lo + frame.hi);
    for (int a = 0; a < 2; ++a)
        if (size[a] > maxSize) {
            size[a] = maxSize;
            lo[a] = std::floor((mid[a] - 0.5f * static_cast<float>(maxSize) * texel_[a]) / texel_[a]) * texel_[a];
        }
    lo_ = lo;
    plan_.size = size;
    near_ = zn;
    far_ = zf;
    built_ = true;
    kept_.clear();
    band_ = 0;
    const int64_t area = static_cast<int64_t>(size.x) * size.y;
    bands_ = static_cast<int>(std::clamp<int64_t>((area + kBandTexels - 1) / kBandTexels, 1, std::max(size.y, 1)));
}

const ShadowCache::Plan& ShadowCache::Next(const LightFrame& frame, const std::vector<StillCaster>& candidates,
                                           uint64_t identity, int maxSize) {
    Plan& p = plan_;
    const size_t n = candidates.size();
    p.cached = p.redraw = false;
    p.kept.assign(n, 0);
    p.draw.assign(n, 0);

    // Still: there, just so, in the last frame too.
    still_.resize(n);
    for (size_t i = 0; i < n; ++i)
        still_[i] = std::binary_search(lastKeys_.begin(), lastKeys_.end(), candidates[i].key) ? 1 : 0;
    lastKeys_.resize(n);
    for (size_t i = 0; i < n; ++i) lastKeys_[i] = candidates[i].key;
    std::sort(lastKeys_.begin(), lastKeys_.end());

    uint64_t picture = Mix(identity + 1);
    picture = HashFloats(picture, &frame.view[0][0], 16);
    picture = HashFloats(picture, &frame.texel[0], 2);
    const bool steady = picture == lastPicture_;
    lastPicture_ = picture;
    const glm::vec2 top = lo_ + glm::vec2(p.size) * texel_;
    const bool fits = built_ && picture == builtPicture_ && frame.lo.x >= lo_.x && frame.lo.y >= lo_.y &&
                      frame.hi.x <= top.x && frame.hi.y <= top.y && frame.nearZ >= near_ && frame.farZ <= far_;
    if (!fits) {
        if (!steady) return p;  // the picture is changing: all live, as without a kept map
        Build(frame, candidates, maxSize);
        builtPicture_ = picture;
    }

    // This frame's still casters on the kept map, in the order of their keys.
    now_.clear();
    for (size_t i = 0; i < n; ++i) {
        Kept k{candidates[i].key, {}, {}};
        if (still_[i] && Footprint(candidates[i], &k.lo, &k.hi)) {
            now_.push_back(k);
            p.kept[i] = 1;
        }
    }
    std::sort(now_.begin(), now_.end());

    if (band_ < bands_) {
        // Being built: this frame's band of rows, every caster live meanwhile. The map is taken
        // to hold what stood still as the build began; what changed since differs from that
        // and is drawn again once it is used.
        if (band_ == 0) kept_ = now_;
        const int y0 = static_cast<int>(static_cast<int64_t>(p.size.y) * band_ / bands_);
        const int y1 = static_cast<int>(static_cast<int64_t>(p.size.y) * (band_ + 1) / bands_);
        ++band_;
        p.redraw = true;
        p.redrawLo = {0, y0};
        p.redrawHi = {p.size.x, y1};
        for (size_t i = 0; i < n; ++i) {
            glm::ivec2 lo, hi;
            p.draw[i] = p.kept[i] && Footprint(candidates[i], &lo, &hi) && lo.y < y1 && hi.y > y0 ? 1 : 0;
            p.kept[i] = 0;
        }
        const glm::vec2 keptTop = lo_ + glm::vec2(p.size) * texel_;
        p.keptViewProj = glm::ortho(lo_.x, keptTop.x, lo_.y, keptTop.y, near_, far_) * view_;
        return p;
    }

    // What differs from what the map holds (both sorted; the same key, the same footprint).
    glm::ivec2 dirtyLo(p.size), dirtyHi(0);
    const auto dirty = [&](const Kept& k) {
        dirtyLo = glm::min(dirtyLo, k.lo);
        dirtyHi = glm::max(dirtyHi, k.hi);
    };
    {
        size_t a = 0, b = 0;
        while (a < kept_.size() || b < now_.size()) {
            if (b == now_.size() || (a < kept_.size() && kept_[a].key < now_[b].key)) {
                dirty(kept_[a++]);
            } else if (a == kept_.size() || now_[b].key < kept_[a].key) {
                dirty(now_[b++]);
            } else {
                ++a;
                ++b;
            }
        }
    }
    if (dirtyLo.x < dirtyHi.x && dirtyLo.y < dirtyHi.y) {
        p.redraw = true;
        p.redrawLo = dirtyLo;
        p.redrawHi = dirtyHi;
        for (size_t i = 0; i < n; ++i) {
            glm::ivec2 lo, hi;
            if (p.kept[i] && Footprint(candidates[i], &lo, &hi) && lo.x < dirtyHi.x && lo.y < dirtyHi.y &&
                hi.x > dirtyLo.x && hi.y > dirtyLo.y)
                p.draw[i] = 1;
        }
        kept_.swap(now_);
    }

    p.cached = true;
    const glm::vec2 keptTop = lo_ + glm::vec2(p.size) * texel_;
    p.keptViewProj = glm::ortho(lo_.x, keptTop.x, lo_.y, keptTop.y, near_, far_) * view_;
    p.liveViewProj = glm::ortho(frame.lo.x, frame.hi.x, frame.lo.y, frame.hi.y, near_, far_) * view_;
    p.copyFrom = glm::ivec2(glm::round((frame.lo - lo_) / texel_));
    p.depthRange = far_ - near_;
    return p;
}

}  // namespace render
