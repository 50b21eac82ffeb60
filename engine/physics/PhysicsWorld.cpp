// Trigger world on Bullet's collision world: the dbvt broadphase keeps candidate pairs, the
// narrow phase confirms them, and only pairs whose answer changed become events.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

namespace engine {
namespace {

// A proxy's filter group carries the collider's layer and flags, so the pair filter
// never has to chase pointers.
constexpr int kLayerBits = 31;
constexpr int kTriggerBit = 1 << 5;
constexpr int kEnabledBit = 1 << 6;

// Broadphase boxes are padded so that shapes that just touch still reach the narrow phase.
constexpr float kAabbPad = 0.02f;
// Bullet reinserts a leaf whenever it moves past this margin; the default 0.05 makes walking
// characters reinsert almost every step.
constexpr float kDbvtMargin = 0.5f;
// A reinserted leaf also reaches ahead in the direction it moved, by this many half-sizes;
// walkers mostly keep going, so it saves about a third of the reinsertions.
constexpr float kDbvtPrediction = 2.0f;

btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Each capsule axis is its own Bullet class.
using ShapeStorage = std::variant<btBoxShape, btSphereShape, btCapsuleShapeX, btCapsuleShape, btCapsuleShapeZ>;

// One live collider. Heap-allocated on its own so Bullet's pointers into it stay valid.
struct Slot {
    explicit Slot(const ColliderDesc& d) : desc(d), shape(std::in_place_type<btSphereShape>, 0.0f) {}

    ColliderDesc desc;
    btCollisionObject object;
    ShapeStorage shape;
    glm::vec3 dims{-1.0f};  // what the shape was last built from, to skip needless rebuilds
    // Last transform given; owners push theirs every step whether they moved or not.
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool enabled = true;

    btCollisionShape* Shape() {
        return std::visit([](auto& s) -> btCollisionShape* { return &s; }, shape);
    }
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

void SortByKeys(std::vector<Overlap>& v) {
    std::sort(v.begin(), v.end(), [](const Overlap& a, const Overlap& b) { return Less(a, b); });
}

// A proxy's filter mask is ours (the pair filter never reads it): it flags colliders that
// moved since the last step, right next to the AABB the near callback reads.
bool Moved(const btBroadphaseProxy& p) { return p.m_collisionFilterMask != 0; }

bool Touching(const btPersistentManifold& m) {
    // Manifolds also keep near misses within the contact threshold.
    for (int i = 0; i < m.getNumContacts(); ++i) {
        if (m.getContactPoint(i).getDistance() <= 0.0f) {
            return true;
        }
    }
    return false;
}

// Keeps solid-solid, disabled and layer-masked pairs out of the pair cache altogether.
struct PairFilter final : btOverlapFilterCallback {
    const std::array<uint32_t, 32>* matrix = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const int ga = a->m_collisionFilterGroup;
        const int gb = b->m_collisionFilterGroup;
        if (((ga | gb) & kTriggerBit) == 0 || (ga & gb & kEnabledBit) == 0) {
            return false;
        }
        return (((*matrix)[static_cast<size_t>(ga & kLayerBits)] >> (gb & kLayerBits)) & 1u) != 0;
    }
};

// Drops cached pairs the filter no longer allows (after a layer matrix change).
struct PurgeFiltered final : btOverlapCallback {
    const PairFilter* filter = nullptr;

    bool processOverlap(btBroadphasePair& pair) override {
        return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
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

// Rebuilds the shape in place (same address, so the collision object keeps pointing at it)
// when the scaled dimensions changed.
void BuildShape(Slot& s, glm::vec3 absScale) {
    const ColliderDesc& d = s.desc;
    glm::vec3 dims{0.0f};
    switch (d.shape) {
        case ColliderShape::Box:
            dims = 0.5f * d.size * absScale;
            break;
        case ColliderShape::Sphere:
            dims.x = d.radius * std::max({absScale.x, absScale.y, absScale.z});
            break;
        case ColliderShape::Capsule: {
            const int a = d.axis;
            const float cross = std::max(absScale[(a + 1) % 3], absScale[(a + 2) % 3]);
            dims.x = d.radius * cross;
            // Bullet's height is the core segment between the cap centres.
            dims.y = std::max(0.0f, d.height * absScale[a] - 2.0f * dims.x);
            break;
        }
    }
    if (dims == s.dims) {
        return;
    }
    s.dims = dims;
    switch (d.shape) {
        case ColliderShape::Box: {
            auto& box = s.shape.emplace<btBoxShape>(ToBt(dims));
            // Rounded corners would disagree with the exact box; restate the extents exactly
            // since the margin juggling in Bullet's constructor rounds them.
            box.setMargin(0.0f);
            box.setImplicitShapeDimensions(ToBt(dims));
            break;
        }
        case ColliderShape::Sphere:
            s.shape.emplace<btSphereShape>(dims.x);
            break;
        case ColliderShape::Capsule:
            if (d.axis == 0) {
                s.shape.emplace<btCapsuleShapeX>(dims.x, dims.y);
            } else if (d.axis == 1) {
                s.shape.emplace<btCapsuleShape>(dims.x, dims.y);
            } else {
                s.shape.emplace<btCapsuleShapeZ>(dims.x, dims.y);
            }
            break;
    }
    s.object.setCollisionShape(s.Shape());
}

}  // namespace

struct PhysicsWorld::Impl {
    // Lets the near callback find its world.
    struct Dispatcher final : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        Impl* impl = nullptr;
    };

    // Hears every pair leaving the cache, so an overlap that ends that way still exits.
    struct RemovalWatcher final : btOverlappingPairCallback {
        Impl* impl = nullptr;

        btBroadphasePair* addOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*) override { return nullptr; }
        void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) override {
            impl->PairLeftCache(*a, *b);
            return nullptr;
        }
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
    };

    // Sphere/box is not registered by default; the general convex path costs far more per pair.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    PairFilter filter;
    RemovalWatcher watcher;
    std::array<uint32_t, 32> matrix{};
    bool matrixDirty = false;
    bool silent = false;  // pairs leaving the cache now end without exit events

    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<uint32_t> generations;  // per slot; the generation its current or next collider gets
    std::vector<uint32_t> freeSlots;
    std::set<uint64_t> keys;
    std::vector<uint32_t> moved;

    // Overlaps as of the last step, sorted by keys. A cached pair's spare word says whether it
    // is among them, so pairs that did not change cost nothing to carry over.
    std::vector<Overlap> overlaps;
    std::vector<Overlap> exits;
    std::vector<Overlap> enters;
    std::vector<Overlap> scratch;
    std::vector<uint32_t> hits;
    btManifoldArray pairManifolds;

    btSphereShape queryShape{1.0f};
    btCollisionObject queryObject;

    Impl() {
        gDbvtMargin = kDbvtMargin;  // process-wide in Bullet; every world sets the same value
        broadphase.m_prediction = kDbvtPrediction;
        boxSphere.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        dispatcher.registerClosestPointsCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerClosestPointsCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        dispatcher.impl = this;
        dispatcher.setNearCallback(NearCallback);
        matrix.fill(~0u);
        filter.matrix = &matrix;
        watcher.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&watcher);
        queryObject.setCollisionShape(&queryShape);
    }

    ~Impl() {
        // The world touches its objects when it goes, and they are destroyed first.
        silent = true;
        for (auto& s : slots) {
            if (s) {
                world.removeCollisionObject(&s->object);
            }
        }
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Slot* Resolve(ColliderHandle h) const {
        if (h.generation == 0 || h.index >= slots.size() || generations[h.index] != h.generation) {
            return nullptr;
        }
        return slots[h.index].get();
    }

    ColliderHandle HandleOf(uint32_t index) const { return {index, generations[index]}; }

    static uint32_t IndexOf(const btBroadphaseProxy& p) {
        return static_cast<uint32_t>(static_cast<const btCollisionObject*>(p.m_clientObject)->getUserIndex());
    }

    static int FilterGroup(const Slot& s) {
        return s.desc.layer | (s.desc.isTrigger ? kTriggerBit : 0) | (s.enabled ? kEnabledBit : 0);
    }

    void MarkMoved(Slot& s) {
        btBroadphaseProxy& proxy = *s.object.getBroadphaseHandle();
        if (!Moved(proxy)) {
            proxy.m_collisionFilterMask = 1;
            moved.push_back(static_cast<uint32_t>(s.object.getUserIndex()));
        }
    }

    void UpdateAabb(Slot& s, bool force) {
        MarkMoved(s);
        btVector3 lo;
        btVector3 hi;
        s.Shape()->getAabb(s.object.getWorldTransform(), lo, hi);
        const btVector3 pad(kAabbPad, kAabbPad, kAabbPad);
        lo -= pad;
        hi += pad;
        if (force) {
            // Also collides the proxy against both trees, so pairs a filter change now allows appear.
            broadphase.setAabbForceUpdate(s.object.getBroadphaseHandle(), lo, hi, &dispatcher);
        } else {
            broadphase.setAabb(s.object.getBroadphaseHandle(), lo, hi, &dispatcher);
        }
    }

    void ApplyMatrix() {
        matrixDirty = false;
        PurgeFiltered purge;
        purge.filter = &filter;
        broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&purge, &dispatcher);
        for (auto& s : slots) {
            if (s && s->enabled) {
                UpdateAabb(*s, true);
            }
        }
    }

    // Silently forgets every overlap of a collider that is going away or being disabled.
    void ForgetOverlaps(ColliderHandle h) {
        std::erase_if(overlaps, [h](const Overlap& o) { return o.trigger == h || o.other == h; });
    }

    // Queues the change of one pair for each of its trigger sides.
    void Change(uint32_t ia, uint32_t ib, bool enter) {
        std::vector<Overlap>& to = enter ? enters : exits;
        const Slot& a = *slots[ia];
        const Slot& b = *slots[ib];
        if (a.desc.isTrigger) {
            to.push_back({a.desc.orderKey, b.desc.orderKey, HandleOf(ia), HandleOf(ib)});
        }
        if (b.desc.isTrigger) {
            to.push_back({b.desc.orderKey, a.desc.orderKey, HandleOf(ib), HandleOf(ia)});
        }
    }

    void PairLeftCache(const btBroadphaseProxy& pa, const btBroadphaseProxy& pb) {
        if (silent) {
            return;
        }
        // The pair itself is already unhashed here, so ask the overlap list instead.
        const uint32_t ia = IndexOf(pa);
        const uint32_t ib = IndexOf(pb);
        const Slot& a = *slots[ia];
        const Slot& b = *slots[ib];
        const Overlap probe{a.desc.isTrigger ? a.desc.orderKey : b.desc.orderKey,
                            a.desc.isTrigger ? b.desc.orderKey : a.desc.orderKey,
                            {},
                            {}};
        if (std::binary_search(overlaps.begin(), overlaps.end(), probe, Less)) {
            Change(ia, ib, false);
        }
    }

    // Narrow phase of one cached pair; the pair filter already ruled out solid-solid,
    // disabled and masked pairs.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        const btBroadphaseProxy& pa = *pair.m_pProxy0;
        const btBroadphaseProxy& pb = *pair.m_pProxy1;
        // A pair that kept still since the last step keeps its answer, which spares standing
        // triggers their narrow phase every step. The answer lives in the pair's spare word,
        // which neither the dbvt broadphase nor the hashed pair cache uses.
        if (pair.m_algorithm != nullptr && !Moved(pa) && !Moved(pb)) {
            return;
        }
        // The cache holds pairs by their margin-grown leaves; the tight boxes rule out most
        // of them before the narrow phase.
        const bool near = TestAabbAgainstAabb2(pa.m_aabbMin, pa.m_aabbMax, pb.m_aabbMin, pb.m_aabbMax);
        const int touching = near && NarrowPhase(pair, d, info) ? 1 : 0;
        if (touching != pair.m_internalTmpValue) {
            pair.m_internalTmpValue = touching;
            // Bullet orders a pair as it likes; the user index says which side is which.
            static_cast<Dispatcher&>(d).impl->Change(IndexOf(pa), IndexOf(pb), touching != 0);
        }
    }

    static bool NarrowPhase(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
        const bool fresh = pair.m_algorithm == nullptr;
        if (fresh) {
            pair.m_algorithm = d.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
            if (pair.m_algorithm == nullptr) {
                return false;
            }
        }

        // Sphere/box, the common case, asks the registered algorithm for the distance alone;
        // the manifold bookkeeping would cost more than the test.
        const int ta = a->getCollisionShape()->getShapeType();
        const int tb = b->getCollisionShape()->getShapeType();
        if ((ta == SPHERE_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE) ||
            (ta == BOX_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE)) {
            const bool sphereFirst = ta == SPHERE_SHAPE_PROXYTYPE;
            const btCollisionObject* sphere = sphereFirst ? a : b;
            const btCollisionObjectWrapper& box = sphereFirst ? wb : wa;
            const float radius = static_cast<const btSphereShape*>(sphere->getCollisionShape())->getRadius();
            btVector3 point;
            btVector3 normal;
            btScalar depth = 0;
            auto* algorithm = static_cast<btSphereBoxCollisionAlgorithm*>(pair.m_algorithm);
            return algorithm->getSphereDistance(&box, point, normal, depth, sphere->getWorldTransform().getOrigin(),
                                                radius, 0.0f) &&
                   depth <= 0.0f;
        }

        btManifoldArray& manifolds = static_cast<Dispatcher&>(d).impl->pairManifolds;
        manifolds.resize(0);
        if (!fresh) {
            // Only this step's contacts may count, not points a manifold carried over.
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) {
                manifolds[i]->clearManifold();
            }
        }
        btManifoldResult result(&wa, &wb);
        pair.m_algorithm->processCollision(&wa, &wb, info, &result);
        if (manifolds.size() == 0) {
            pair.m_algorithm->getAllContactManifolds(manifolds);  // made on first use
        }
        for (int i = 0; i < manifolds.size(); ++i) {
            if (Touching(*manifolds[i])) {
                return true;
            }
        }
        return false;
    }

    void Step(std::vector<TriggerEvent>& out) {
        if (matrixDirty) {
            ApplyMatrix();
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
        dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(),
                                             &dispatcher);
        for (uint32_t index : moved) {
            if (Slot* s = slots[index].get()) {
                s->object.getBroadphaseHandle()->m_collisionFilterMask = 0;
            }
        }
        moved.clear();
        if (exits.empty() && enters.empty()) {
            return;
        }

        SortByKeys(exits);
        SortByKeys(enters);
        for (const Overlap& o : exits) {
            out.push_back({o.trigger, o.other, false});
        }
        for (const Overlap& o : enters) {
            out.push_back({o.trigger, o.other, true});
        }
        // New list = old minus exits plus enters; all three are sorted, exits are a subset
        // of the old list and enters are not in it.
        scratch.clear();
        size_t x = 0;
        size_t e = 0;
        for (const Overlap& o : overlaps) {
            if (x < exits.size() && !Less(o, exits[x]) && !Less(exits[x], o)) {
                ++x;
                continue;
            }
            while (e < enters.size() && Less(enters[e], o)) {
                scratch.push_back(enters[e++]);
            }
            scratch.push_back(o);
        }
        scratch.insert(scratch.end(), enters.begin() + static_cast<std::ptrdiff_t>(e), enters.end());
        overlaps.swap(scratch);
        exits.clear();
        enters.clear();
    }
};

// Collects the colliders a query sphere touches.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query = nullptr;
    uint32_t layerMask = 0;
    std::vector<uint32_t>* hits = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const int g = proxy->m_collisionFilterGroup;
        return (g & kEnabledBit) != 0 && ((layerMask >> (g & kLayerBits)) & 1u) != 0;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0.0f) {
            return 0;
        }
        const btCollisionObject* hit =
            w0->getCollisionObject() == query ? w1->getCollisionObject() : w0->getCollisionObject();
        const auto index = static_cast<uint32_t>(hit->getUserIndex());
        if (hits->empty() || hits->back() != index) {
            hits->push_back(index);
        }
        return 0;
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
    auto slot = std::make_unique<Slot>(desc);
    slot->enabled = desc.enabled;
    BuildShape(*slot, glm::vec3(1.0f));
    slot->object.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(desc.centre)));
    if (desc.isTrigger) {
        slot->object.setCollisionFlags(slot->object.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }

    uint32_t index = 0;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
        w.generations.push_back(1);
    }
    slot->object.setUserIndex(static_cast<int>(index));
    w.keys.insert(desc.orderKey);
    Slot& s = *slot;
    w.slots[index] = std::move(slot);
    w.world.addCollisionObject(&s.object, Impl::FilterGroup(s), 0);
    if (s.enabled) {
        w.UpdateAabb(s, false);
    }
    return w.HandleOf(index);
}

bool PhysicsWorld::Remove(ColliderHandle h) {
    Impl& w = *impl_;
    Slot* s = w.Resolve(h);
    if (s == nullptr) {
        return false;
    }
    w.ForgetOverlaps(h);
    w.silent = true;
    w.world.removeCollisionObject(&s->object);
    w.silent = false;
    w.keys.erase(s->desc.orderKey);
    w.slots[h.index].reset();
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
    btBroadphaseProxy* proxy = s->object.getBroadphaseHandle();
    proxy->m_collisionFilterGroup = Impl::FilterGroup(*s);
    if (enabled) {
        w.UpdateAabb(*s, true);
    } else {
        w.ForgetOverlaps(h);
        w.silent = true;
        w.broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &w.dispatcher);
        w.silent = false;
    }
    return true;
}

bool PhysicsWorld::SetTransform(ColliderHandle h, glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    Impl& w = *impl_;
    Slot* s = w.Resolve(h);
    if (s == nullptr || !IsFinite(position) || !IsFinite(scale) || !IsFinite(rotation)) {
        return false;
    }
    if (position == s->position && rotation == s->rotation && scale == s->scale) {
        return true;  // a collider that kept still keeps its pairs' answers
    }
    const float len = glm::length(rotation);
    if (!(len > 1e-6f)) {
        return false;
    }
    s->position = position;
    s->rotation = rotation;
    s->scale = scale;
    const glm::quat q = rotation / len;
    BuildShape(*s, glm::abs(scale));
    const glm::vec3 centre = position + q * (scale * s->desc.centre);
    s->object.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(centre)));
    // The broadphase follows at once: one pass over the collider's memory instead of two.
    if (s->enabled) {
        w.UpdateAabb(*s, false);
    }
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
    return ((impl_->matrix[static_cast<size_t>(a)] >> b) & 1u) != 0;
}

void PhysicsWorld::Step(std::vector<TriggerEvent>& out) { impl_->Step(out); }

int PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius, uint32_t layerMask, std::span<ColliderHandle> buffer) {
    Impl& w = *impl_;
    if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0.0f) {
        return 0;
    }
    w.queryShape.setUnscaledRadius(radius);
    w.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    w.hits.clear();
    OverlapCollector collector;
    collector.query = &w.queryObject;
    collector.layerMask = layerMask;
    collector.hits = &w.hits;
    w.world.contactTest(&w.queryObject, collector);

    std::sort(w.hits.begin(), w.hits.end(),
              [&w](uint32_t a, uint32_t b) { return w.slots[a]->desc.orderKey < w.slots[b]->desc.orderKey; });
    w.hits.erase(std::unique(w.hits.begin(), w.hits.end()), w.hits.end());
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

int PhysicsWorld::OverlapCount() const { return static_cast<int>(impl_->overlaps.size()); }

}  // namespace engine
