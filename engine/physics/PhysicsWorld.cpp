// Trigger world on two of Bullet's dynamic AABB trees, one of triggers and one of solids. A
// collider that moved looks for partners only in the trees it can pair with (a solid among the
// triggers alone, so solid-solid pairs are never even looked at), every candidate gets an exact
// yes/no overlap test, and only answers that changed become events.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "engine/physics/Overlap.h"

namespace engine {
namespace {

// Tight boxes are padded a little so that shapes that just touch still meet in the trees.
constexpr float kBoundsPad = 0.001f;
// A tree leaf is reinserted only when the collider leaves it; the leaf is grown by this margin
// so that a walking character does not reinsert every step.
constexpr float kTreeMargin = 0.5f;
// A reinserted leaf also reaches ahead in the direction it moved, by this many half-sizes;
// walkers mostly keep going.
constexpr float kTreePrediction = 2.0f;
constexpr uint64_t kNever = ~0ull;
// Room for the pairs most colliders have at a time, so running steps do not allocate: a
// trigger meets every walker near it, a solid only the few triggers around it.
constexpr size_t kTriggerPairsKept = 64;
constexpr size_t kSolidPairsKept = 8;

btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

btDbvtVolume TreeVolume(const Bounds& b) { return btDbvtVolume::FromMM(ToBt(b.lo), ToBt(b.hi)); }

bool Touch(const Bounds& a, const Bounds& b) {
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
           b.lo.z <= a.hi.z;
}

// A collider's shape turned and scaled by its owner's transform (rotation of unit length),
// still without the owner's position: a collider that only walks keeps all of it. Scale: box
// size by |scale| per axis, sphere radius by the largest |scale|, capsule radius by the largest
// of the two cross axes and height by the capsule axis; the centre offset too.
struct Posed {
    Volume volume;          // its centre and capsule ends still to be set by Place
    glm::vec3 offset;       // from the owner's position to the volume's centre
    glm::vec3 reach{0.0f};  // Capsule: from the centre to one end of the core segment
};

Posed PoseShape(const ColliderDesc& d, glm::quat q, glm::vec3 scale) {
    const glm::vec3 absScale = glm::abs(scale);
    Posed p;
    p.offset = q * (scale * d.centre);
    switch (d.shape) {
        case ColliderShape::Box:
            p.volume = Volume::Box({}, glm::mat3_cast(q), 0.5f * d.size * absScale);
            break;
        case ColliderShape::Sphere:
            p.volume = Volume::Sphere({}, d.radius * std::max({absScale.x, absScale.y, absScale.z}));
            break;
        case ColliderShape::Capsule: {
            const int a = d.axis;
            const float radius = d.radius * std::max(absScale[(a + 1) % 3], absScale[(a + 2) % 3]);
            // The core segment runs between the cap centres.
            const float core = std::max(0.0f, d.height * absScale[a] - 2.0f * radius);
            glm::vec3 along(0.0f);
            along[a] = 0.5f * core;
            p.reach = q * along;
            p.volume = Volume::Capsule({}, {}, radius);
            break;
        }
    }
    return p;
}

// Moves a posed volume to the owner's position.
void MoveTo(Volume& v, glm::vec3 position, glm::vec3 offset, glm::vec3 reach) {
    v.centre = position + offset;
    if (v.kind == Volume::Kind::Capsule) {
        v.a = v.centre - reach;
        v.b = v.centre + reach;
    }
}

bool Contains(const Bounds& outer, const Bounds& inner) {
    return outer.lo.x <= inner.lo.x && outer.lo.y <= inner.lo.y && outer.lo.z <= inner.lo.z &&
           inner.hi.x <= outer.hi.x && inner.hi.y <= outer.hi.y && inner.hi.z <= outer.hi.z;
}

inline Bounds PaddedBounds(const Volume& v) {
    Bounds b = BoundsOf(v);
    b.lo -= kBoundsPad;
    b.hi += kBoundsPad;
    return b;
}

// Two colliders whose tree leaves meet, at least one of them a trigger; kept while the
// leaves meet, so a pair is looked up in the trees only when a leaf is reinserted.
struct Pair {
    std::array<uint32_t, 2> side;
    std::array<uint32_t, 2> at;  // where the pair sits in each side's list
    bool live = false;
};

// A pair as one side lists it, with what answering it again needs.
struct Link {
    uint32_t other;
    uint32_t pair;
    bool touching;  // the answer as of the last step, the same on both sides
};

// What a step reads of every collider near one that moved, packed on its own.
struct Hot {
    Bounds bounds;             // tight, padded
    Bounds fat;                // its tree leaf's box, while enabled
    uint64_t placed = kNever;  // the step count when it was last placed
    bool moved = false;        // listed for the next step's pass
    bool reinserted = false;   // its leaf changed: its pairs are looked up again
    bool inTree = false;       // enabled, with a leaf in its tree
};

// One collider; a freed slot keeps its list's memory for the next collider.
struct Slot {
    bool live = false;
    bool enabled = false;
    // Last transform given; owners may push theirs every step whether they moved or not.
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 offset{0.0f};  // see Posed
    glm::vec3 reach{0.0f};
    Volume volume;
    std::vector<Link> links;
    btDbvtNode* leaf = nullptr;  // in its tree while enabled
    uint64_t mark = 0;           // spares a lookup the pairs it already has
    ColliderDesc desc;
};

// One trigger side of an overlapping pair.
struct Overlap {
    uint64_t triggerKey;
    uint64_t otherKey;
    ColliderHandle trigger;
    ColliderHandle other;
};

bool Less(const Overlap& a, const Overlap& b) {
    return std::tie(a.triggerKey, a.otherKey) < std::tie(b.triggerKey, b.otherKey);
}

void SortByKeys(std::vector<Overlap>& v) { std::sort(v.begin(), v.end(), Less); }

// Gathers the slot indices of the leaves a volume meets.
struct Gather final : btDbvt::ICollide {
    std::vector<uint32_t>* out = nullptr;
    void Process(const btDbvtNode* leaf) override {
        out->push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(leaf->data)));
    }
};

void ValidateDesc(const ColliderDesc& d) {
    auto fail = [](const std::string& what) { throw std::invalid_argument("PhysicsWorld::Add: " + what); };
    if (d.layer < 0 || d.layer > 31) {
        fail("layer " + std::to_string(d.layer) + " is outside 0-31");
    }
    switch (d.shape) {
        case ColliderShape::Box:
            if (!IsFinite(d.size) || d.size.x < 0 || d.size.y < 0 || d.size.z < 0) {
                fail("box size must be finite and not negative");
            }
            break;
        case ColliderShape::Capsule:
            if (d.axis < 0 || d.axis > 2) {
                fail("capsule axis " + std::to_string(d.axis) + " is outside 0-2");
            }
            if (!std::isfinite(d.height) || d.height < 0) {
                fail("capsule height must be finite and not negative");
            }
            [[fallthrough]];
        case ColliderShape::Sphere:
            if (!std::isfinite(d.radius) || d.radius < 0) {
                fail("radius must be finite and not negative");
            }
            break;
        default:
            fail("unknown shape");
    }
    if (!IsFinite(d.centre)) {
        fail("centre must be finite");
    }
}

}  // namespace

struct PhysicsWorld::Impl {
    btDbvt triggers;
    btDbvt solids;
    std::array<uint32_t, 32> matrix{};
    bool matrixDirty = false;

    std::vector<Slot> slots;
    std::vector<Hot> hot;               // per slot
    std::vector<uint32_t> generations;  // per slot; the generation its current or next collider gets
    std::vector<uint32_t> freeSlots;
    std::set<uint64_t> keys;
    std::vector<uint32_t> moved;
    std::vector<Pair> pairs;
    std::vector<uint32_t> freePairs;
    uint64_t lookups = 0;
    uint64_t steps = 0;
    int overlapCount = 0;  // trigger sides of the touching pairs

    std::vector<Overlap> exits;
    std::vector<Overlap> enters;
    std::vector<uint32_t> candidates;
    std::vector<uint32_t> hits;

    Impl() { matrix.fill(~0u); }

    Slot* Resolve(ColliderHandle h) {
        if (h.generation == 0 || h.index >= slots.size() || generations[h.index] != h.generation) {
            return nullptr;
        }
        return &slots[h.index];
    }

    const Slot* Resolve(ColliderHandle h) const { return const_cast<Impl*>(this)->Resolve(h); }

    ColliderHandle HandleOf(uint32_t index) const { return {index, generations[index]}; }

    btDbvt& TreeOf(const Slot& s) { return s.desc.isTrigger ? triggers : solids; }

    bool LayersCollide(int a, int b) const {
        return ((matrix[static_cast<size_t>(a)] >> static_cast<uint32_t>(b)) & 1u) != 0;
    }

    void MarkMoved(uint32_t index) {
        Hot& h = hot[index];
        if (!h.moved) {
            h.moved = true;
            moved.push_back(index);
        }
    }

    // A collider goes in with its tight box: most never move again.
    void Insert(uint32_t index) {
        Slot& s = slots[index];
        Hot& h = hot[index];
        h.fat = h.bounds;
        s.leaf = TreeOf(s).insert(TreeVolume(h.fat), reinterpret_cast<void*>(static_cast<uintptr_t>(index)));
        h.reinserted = true;
        h.inTree = true;
        MarkMoved(index);
    }

    void TakeOut(uint32_t index) {
        Slot& s = slots[index];
        if (s.leaf != nullptr) {
            TreeOf(s).remove(s.leaf);
            s.leaf = nullptr;
        }
        hot[index].inTree = false;
    }

    // Puts a collider where its volume now is; its pairs are answered again at the next step.
    void Place(uint32_t index) {
        Slot& s = slots[index];
        Hot& h = hot[index];
        const Bounds b = PaddedBounds(s.volume);
        const glm::vec3 delta = b.lo - h.bounds.lo;
        h.bounds = b;
        if (!h.inTree) {
            if (s.enabled) {
                Insert(index);
            }
            return;
        }
        // Placed in the step before too: it walks, and gets room to walk on in its leaf.
        const bool walking = h.placed != kNever && h.placed + 1 == steps;
        h.placed = steps;
        if (!Contains(h.fat, b)) {
            h.fat = b;
            if (walking) {
                // Reaches ahead on the side it moved to, as walkers mostly keep going.
                const glm::vec3 ahead = 0.5f * kTreePrediction * (b.hi - b.lo);
                h.fat.lo -= kTreeMargin;
                h.fat.hi += kTreeMargin;
                for (int i = 0; i < 3; ++i) {
                    if (delta[i] < 0.0f) {
                        h.fat.lo[i] -= ahead[i];
                    } else {
                        h.fat.hi[i] += ahead[i];
                    }
                }
            }
            btDbvtVolume v = TreeVolume(h.fat);
            TreeOf(s).update(s.leaf, v);
            h.reinserted = true;
        }
        MarkMoved(index);
    }

    int TriggerSides(const Slot& a, const Slot& b) const {
        return (a.desc.isTrigger ? 1 : 0) + (b.desc.isTrigger ? 1 : 0);
    }

    // Queues the change of one pair for each of its trigger sides.
    void Change(const Pair& p, bool enter) {
        std::vector<Overlap>& to = enter ? enters : exits;
        const uint32_t ia = p.side[0];
        const uint32_t ib = p.side[1];
        const Slot& a = slots[ia];
        const Slot& b = slots[ib];
        if (a.desc.isTrigger) {
            to.push_back({a.desc.orderKey, b.desc.orderKey, HandleOf(ia), HandleOf(ib)});
        }
        if (b.desc.isTrigger) {
            to.push_back({b.desc.orderKey, a.desc.orderKey, HandleOf(ib), HandleOf(ia)});
        }
        overlapCount += enter ? TriggerSides(a, b) : -TriggerSides(a, b);
    }

    Link& LinkOf(const Pair& p, size_t k) { return slots[p.side[k]].links[p.at[k]]; }

    // A pair's new answer, on both sides, with its events.
    void SetTouching(uint32_t id, bool touching) {
        const Pair& p = pairs[id];
        LinkOf(p, 0).touching = touching;
        LinkOf(p, 1).touching = touching;
        Change(p, touching);
    }

    void AddPair(uint32_t a, uint32_t b) {
        uint32_t id = 0;
        if (!freePairs.empty()) {
            id = freePairs.back();
            freePairs.pop_back();
        } else {
            id = static_cast<uint32_t>(pairs.size());
            pairs.emplace_back();
        }
        Pair& p = pairs[id];
        p.side = {a, b};
        p.live = true;
        for (size_t k = 0; k < 2; ++k) {
            std::vector<Link>& list = slots[p.side[k]].links;
            p.at[k] = static_cast<uint32_t>(list.size());
            list.push_back({p.side[1 - k], id, false});
        }
    }

    // Unlinks a pair from both sides; with `exit`, a touching pair ends with its events.
    void DropPair(uint32_t id, bool exit) {
        Pair& p = pairs[id];
        if (LinkOf(p, 0).touching) {
            if (exit) {
                Change(p, false);
            } else {
                overlapCount -= TriggerSides(slots[p.side[0]], slots[p.side[1]]);
            }
        }
        for (size_t k = 0; k < 2; ++k) {
            std::vector<Link>& list = slots[p.side[k]].links;
            const Link last = list.back();
            list[p.at[k]] = last;
            list.pop_back();
            if (last.pair != id) {
                Pair& q = pairs[last.pair];
                q.at[q.side[0] == p.side[k] ? 0 : 1] = p.at[k];
            }
        }
        p.live = false;
        freePairs.push_back(id);
    }

    // Ends every pair of a collider that is going away or being disabled, without events.
    void Forget(Slot& s) {
        while (!s.links.empty()) {
            DropPair(s.links.back().pair, false);
        }
    }

    // Ends, with exits, the pairs the layer matrix no longer allows; everything enabled is
    // then looked up again, so the pairs it now allows begin.
    void ApplyMatrix() {
        matrixDirty = false;
        for (uint32_t id = 0; id < pairs.size(); ++id) {
            const Pair& p = pairs[id];
            if (p.live && !LayersCollide(slots[p.side[0]].desc.layer, slots[p.side[1]].desc.layer)) {
                DropPair(id, true);
            }
        }
        for (uint32_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            if (s.live && s.enabled) {
                hot[i].reinserted = true;
                MarkMoved(i);
            }
        }
    }

    void Gather(const btDbvtVolume& v, bool solidsToo) {
        candidates.clear();
        engine::Gather g;
        g.out = &candidates;
        triggers.collideTV(triggers.m_root, v, g);
        if (solidsToo) {
            solids.collideTV(solids.m_root, v, g);
        }
    }

    // New pairs of a collider whose leaf was reinserted: a solid looks among the triggers only.
    void LookUp(uint32_t index) {
        Slot& s = slots[index];
        const uint64_t tag = ++lookups;
        s.mark = tag;
        for (const Link& l : s.links) {
            slots[l.other].mark = tag;
        }
        Gather(TreeVolume(hot[index].fat), s.desc.isTrigger);
        for (uint32_t o : candidates) {
            Slot& other = slots[o];
            if (other.mark != tag && LayersCollide(s.desc.layer, other.desc.layer)) {
                other.mark = tag;
                AddPair(index, o);
            }
        }
    }

    // Answers again every pair of a collider that moved.
    void Refresh(uint32_t index) {
        Slot& s = slots[index];
        const Hot& h = hot[index];
        // Downwards, so a pair dropped here only swaps in one already seen.
        for (size_t k = s.links.size(); k-- > 0;) {
            const Link& l = s.links[k];
            const Hot& other = hot[l.other];
            // A pair of two movers is answered once, by the lower index.
            if (other.moved && l.other < index) {
                continue;
            }
            // Leaves change only when reinserted.
            if ((h.reinserted || other.reinserted) && !Touch(h.fat, other.fat)) {
                DropPair(l.pair, true);
                continue;
            }
            const bool touching = Touch(h.bounds, other.bounds) && Overlaps(s.volume, slots[l.other].volume);
            if (touching != l.touching) {
                SetTouching(l.pair, touching);
            }
        }
    }

    void Step(std::vector<TriggerEvent>& out) {
        ++steps;
        if (matrixDirty) {
            ApplyMatrix();
        }
        for (uint32_t index : moved) {
            const Slot& s = slots[index];
            if (hot[index].reinserted && s.live && s.enabled) {
                LookUp(index);
            }
        }
        for (uint32_t index : moved) {
            const Slot& s = slots[index];
            if (s.live && s.enabled) {
                Refresh(index);
            }
        }
        for (uint32_t index : moved) {
            hot[index].moved = false;
            hot[index].reinserted = false;
        }
        moved.clear();
        // Keeps the trees balanced as leaves come and go, a little every step.
        triggers.optimizeIncremental(1);
        solids.optimizeIncremental(1);

        SortByKeys(exits);
        SortByKeys(enters);
        for (const Overlap& o : exits) {
            out.push_back({o.trigger, o.other, false});
        }
        for (const Overlap& o : enters) {
            out.push_back({o.trigger, o.other, true});
        }
        exits.clear();
        enters.clear();
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

ColliderHandle PhysicsWorld::Add(const ColliderDesc& desc) {
    Impl& w = *impl_;
    ValidateDesc(desc);
    if (w.keys.contains(desc.orderKey)) {
        throw std::invalid_argument("PhysicsWorld::Add: orderKey " + std::to_string(desc.orderKey) +
                                    " is already in use");
    }
    uint32_t index = 0;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
        w.hot.emplace_back();
        w.generations.push_back(1);
    }
    w.keys.insert(desc.orderKey);
    Slot& s = w.slots[index];
    s.desc = desc;
    s.live = true;
    s.enabled = desc.enabled;
    s.position = glm::vec3(0.0f);
    s.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    s.scale = glm::vec3(1.0f);
    s.leaf = nullptr;
    w.hot[index].placed = kNever;
    w.hot[index].inTree = false;
    s.links.reserve(desc.isTrigger ? kTriggerPairsKept : kSolidPairsKept);
    const Posed posed = PoseShape(desc, s.rotation, s.scale);
    s.offset = posed.offset;
    s.reach = posed.reach;
    s.volume = posed.volume;
    MoveTo(s.volume, s.position, s.offset, s.reach);
    w.hot[index].bounds = PaddedBounds(s.volume);
    w.Place(index);
    return w.HandleOf(index);
}

bool PhysicsWorld::Remove(ColliderHandle h) {
    Impl& w = *impl_;
    Slot* s = w.Resolve(h);
    if (s == nullptr) {
        return false;
    }
    w.Forget(*s);
    w.TakeOut(h.index);
    s->live = false;
    s->enabled = false;
    w.keys.erase(s->desc.orderKey);
    uint32_t& gen = w.generations[h.index];
    gen = gen + 1 == 0 ? 1 : gen + 1;
    w.freeSlots.push_back(h.index);
    return true;
}

bool PhysicsWorld::SetEnabled(ColliderHandle h, bool enabled) {
    Impl& w = *impl_;
    Slot* s = w.Resolve(h);
    if (s == nullptr) {
        return false;
    }
    if (s->enabled == enabled) {
        return true;
    }
    s->enabled = enabled;
    if (enabled) {
        w.Insert(h.index);
    } else {
        w.Forget(*s);
        w.TakeOut(h.index);
    }
    return true;
}

bool PhysicsWorld::SetTransform(ColliderHandle h, const glm::vec3& position, const glm::quat& rotation,
                                const glm::vec3& scale) {
    Impl& w = *impl_;
    Slot* s = w.Resolve(h);
    if (s == nullptr || !IsFinite(position) || !IsFinite(scale) || !IsFinite(rotation)) {
        return false;
    }
    if (position == s->position && rotation == s->rotation && scale == s->scale) {
        return true;  // a collider that kept still keeps its pairs' answers
    }
    if (rotation == s->rotation && scale == s->scale) {
        // Only walked: the turned and scaled shape stays as it was.
        s->position = position;
        MoveTo(s->volume, position, s->offset, s->reach);
        w.Place(h.index);
        return true;
    }
    const float len = glm::length(rotation);
    if (!(len > 1e-6f)) {
        return false;
    }
    s->position = position;
    s->rotation = rotation;
    s->scale = scale;
    const Posed posed = PoseShape(s->desc, rotation / len, scale);
    s->offset = posed.offset;
    s->reach = posed.reach;
    s->volume = posed.volume;
    MoveTo(s->volume, position, s->offset, s->reach);
    w.Place(h.index);
    return true;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        throw std::invalid_argument("PhysicsWorld::SetLayerCollision: layers " + std::to_string(a) + ", " +
                                    std::to_string(b) + " must be in 0-31");
    }
    Impl& w = *impl_;
    if (LayersCollide(a, b) == collide) {
        return;
    }
    const auto ua = static_cast<size_t>(a);
    const auto ub = static_cast<size_t>(b);
    if (collide) {
        w.matrix[ua] |= 1u << b;
        w.matrix[ub] |= 1u << a;
    } else {
        w.matrix[ua] &= ~(1u << b);
        w.matrix[ub] &= ~(1u << a);
    }
    w.matrixDirty = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        return false;
    }
    return impl_->LayersCollide(a, b);
}

void PhysicsWorld::Step(std::vector<TriggerEvent>& out) { impl_->Step(out); }

int PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius, uint32_t layerMask, std::span<ColliderHandle> buffer) {
    Impl& w = *impl_;
    if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0.0f) {
        return 0;
    }
    const Volume query = Volume::Sphere(centre, radius);
    const Bounds bounds = PaddedBounds(query);
    w.Gather(TreeVolume(bounds), true);
    w.hits.clear();
    for (uint32_t index : w.candidates) {
        const Slot& s = w.slots[index];
        if (((layerMask >> static_cast<uint32_t>(s.desc.layer)) & 1u) != 0 && Touch(bounds, w.hot[index].bounds) &&
            Overlaps(query, s.volume)) {
            w.hits.push_back(index);
        }
    }
    std::sort(w.hits.begin(), w.hits.end(),
              [&w](uint32_t a, uint32_t b) { return w.slots[a].desc.orderKey < w.slots[b].desc.orderKey; });
    const size_t n = std::min(w.hits.size(), buffer.size());
    for (size_t i = 0; i < n; ++i) {
        buffer[i] = w.HandleOf(w.hits[i]);
    }
    return static_cast<int>(n);
}

bool PhysicsWorld::IsValid(ColliderHandle h) const { return impl_->Resolve(h) != nullptr; }

bool PhysicsWorld::IsEnabled(ColliderHandle h) const {
    const Slot* s = impl_->Resolve(h);
    return s != nullptr && s->enabled;
}

void* PhysicsWorld::User(ColliderHandle h) const {
    const Slot* s = impl_->Resolve(h);
    return s != nullptr ? s->desc.user : nullptr;
}

uint64_t PhysicsWorld::OrderKey(ColliderHandle h) const {
    const Slot* s = impl_->Resolve(h);
    return s != nullptr ? s->desc.orderKey : 0;
}

int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->keys.size()); }

int PhysicsWorld::OverlapCount() const { return impl_->overlapCount; }

}  // namespace engine
