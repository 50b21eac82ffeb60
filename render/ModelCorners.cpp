#include "render/ModelCorners.h"

#include <array>
#include <cstring>
#include <map>

namespace render {

namespace {

// Compared as bytes: corners are shared only where they are exactly the same.
template <size_t N>
struct Key {
    std::array<float, N> v{};
    bool operator<(const Key& o) const { return std::memcmp(v.data(), o.v.data(), sizeof v) < 0; }
};

// Water's corners move in its vertex shader; nothing else's do.
bool Moves(const ModelVertex& c) { return c.role >= static_cast<float>(MaterialRole::Water); }

using Place = Key<12>;  // position, joints, weights, whether the water moves it
using Face = Key<8>;    // normal, colour, role

Place PlaceOf(const ModelVertex& c) {
    return {{c.position.x, c.position.y, c.position.z, c.joints.x, c.joints.y, c.joints.z, c.joints.w, c.weights.x,
             c.weights.y, c.weights.z, c.weights.w, Moves(c) ? 1.0f : 0.0f}};
}

Face FaceOf(const ModelVertex& c) {
    return {{c.normal.x, c.normal.y, c.normal.z, c.color.r, c.color.g, c.color.b, c.color.a, c.role}};
}

}  // namespace

SharedCorners ShareCorners(const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices,
                           bool skinned) {
    SharedCorners out;
    out.indices.reserve(indices.size());
    std::map<Place, uint32_t> places;                     // a place's id
    std::vector<uint32_t> anyAt;                          // per place: some vertex there
    std::map<std::pair<uint32_t, Face>, uint32_t> exact;  // a vertex at a place with a face's attributes
    const auto placeId = [&](const ModelVertex& c) {
        auto [it, added] = places.try_emplace(PlaceOf(c), static_cast<uint32_t>(anyAt.size()));
        if (added) anyAt.push_back(~0u);
        return it->second;
    };
    // The vertex at place p carrying face f's attributes, made from `like` if there is none.
    const auto with = [&](uint32_t p, const Face& f, const ModelVertex& like) {
        auto [it, added] = exact.try_emplace({p, f}, static_cast<uint32_t>(out.vertices.size()));
        if (added) {
            out.vertices.push_back(like);
            if (anyAt[p] == ~0u) anyAt[p] = it->second;
        }
        return it->second;
    };
    const auto any = [&](uint32_t p, const ModelVertex& c) {
        return anyAt[p] != ~0u ? anyAt[p] : with(p, FaceOf(c), c);
    };

    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::array<const ModelVertex*, 3> c{&vertices[indices[t]], &vertices[indices[t + 1]],
                                                  &vertices[indices[t + 2]]};
        const std::array<uint32_t, 3> p{placeId(*c[0]), placeId(*c[1]), placeId(*c[2])};
        const Face face = FaceOf(*c[2]);
        // Which corner ends the triangle: its own last one, else (static) one that already
        // carries this face's attributes, else one not taken yet.
        int last = 2;
        if (!skinned && !exact.count({p[2], face})) {
            int fresh = -1;
            for (int k : {0, 1}) {
                if (exact.count({p[static_cast<size_t>(k)], face})) {
                    last = k;
                    fresh = -2;
                    break;
                }
                if (fresh == -1 && anyAt[p[static_cast<size_t>(k)]] == ~0u) fresh = k;
            }
            if (fresh >= 0 && anyAt[p[2]] != ~0u) last = fresh;
        }
        // The corners in their turn, ending on `last`: the winding stays.
        for (int k = 1; k <= 3; ++k) {
            const auto i = static_cast<size_t>((last + k) % 3);
            if (k < 3) {
                out.indices.push_back(any(p[i], *c[i]));
            } else {
                ModelVertex like = *c[i];
                like.normal = c[2]->normal;
                like.color = c[2]->color;
                like.role = c[2]->role;
                out.indices.push_back(with(p[i], face, like));
            }
        }
    }
    return out;
}

}  // namespace render
