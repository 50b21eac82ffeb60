// Trigger world on Bullet's collision world: dbvt broadphase, narrow phase to confirm, and
// a sorted set difference of overlaps from one step to the next.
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

btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(glm::quat q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Each capsule axis is its own Bullet class.
using ShapeStorage =
    std::variant<btBoxShape, btSphereShape, btCapsuleShapeX, btCapsuleShape, btCapsuleShapeZ>;

// One live collider. Heap-allocated on its own so Bullet's pointers into it stay valid.
struct Slot {
    explicit Slot(const ColliderDesc& d) : desc(d), shape(std::in_place_type<btSphereShape>, 0.0f) {}

    ColliderDesc desc;
    btCollisionObject object;
    ShapeStorage shape;
    glm::vec3 dims{-1.0f};  // what the shape was last built from, to skip needless rebuilds
    bool enabled = true;
    bool dirty = false;     // broadphase box lags the transform

    btCollisionShape* Shape()
    {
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

bool Less(const Overlap& a, const Overlap& b)
{
    return std::tie(a.triggerKey, a.otherKey) < std::tie(b.triggerKey, b.otherKey);
}

bool SameKeys(const Overlap& a, const Overlap& b)
{
    return a.triggerKey == b.triggerKey && a.otherKey == b.otherKey;
}

// Keeps solid-solid, disabled and layer-masked pairs out of the pair cache altogether.
struct PairFilter final : btOverlapFilterCallback {
    const std::array<uint32_t, 32>* matrix = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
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

    bool processOverlap(btBroadphasePair& pair) override
    {
        return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
    }
};

// A pair whose colliders kept still since the last step keeps that step's contacts; this
// spares every pair of standing triggers its narrow phase each step.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (pair.m_algorithm != nullptr && a->getUserIndex2() == 0 && b->getUserIndex2() == 0) {
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool Moved(const btCollisionObject* o) { return o->getUserIndex2() != 0; }

void ValidateDesc(const ColliderDesc& d)
{
    auto fail = [](const std::string& what) {
        throw std::invalid_argument("PhysicsWorld::Add: " + what);
    };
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
void BuildShape(Slot& s, glm::vec3 absScale)
{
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

} // namespace

struct PhysicsWorld::Impl {
    // Sphere/box is not registered by default; the general convex path costs far more per pair.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    PairFilter filter;
    std::array<uint32_t, 32> matrix{};
    bool matrixDirty = false;

    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<uint32_t> generations;  // per slot; the generation its current or next collider gets
    std::vector<uint32_t> freeSlots;
    std::set<uint64_t> keys;
    std::vector<uint32_t> dirty;
    std::vector<uint32_t> moved;  // colliders whose pairs need the narrow phase at the next step

    // Overlaps after the last step and scratch for the next, both sorted by keys.
    std::vector<Overlap> previous;
    std::vector<Overlap> current;
    std::vector<uint32_t> hits;

    btSphereShape queryShape{1.0f};
    btCollisionObject queryObject;

    Impl()
    {
        gDbvtMargin = kDbvtMargin;
        boxSphere.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        dispatcher.registerClosestPointsCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerClosestPointsCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        matrix.fill(~0u);
        dispatcher.setNearCallback(NearCallback);
        filter.matrix = &matrix;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        queryObject.setCollisionShape(&queryShape);
    }

    ~Impl()
    {
        // The world touches its objects when it goes, and they are destroyed first.
        for (auto& s : slots) {
            if (s) {
                world.removeCollisionObject(&s->object);
            }
        }
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Slot* Resolve(ColliderHandle h) const
    {
        if (h.generation == 0 || h.index >= slots.size() || generations[h.index] != h.generation) {
            return nullptr;
        }
        return slots[h.index].get();
    }

    ColliderHandle HandleOf(uint32_t index) const { return {index, generations[index]}; }

    static int FilterGroup(const Slot& s)
    {
        return s.desc.layer | (s.desc.isTrigger ? kTriggerBit : 0) | (s.enabled ? kEnabledBit : 0);
    }

    void MarkDirty(uint32_t index)
    {
        Slot& s = *slots[index];
        if (!s.dirty) {
            s.dirty = true;
            dirty.push_back(index);
        }
    }

    void MarkMoved(Slot& s)
    {
        if (s.object.getUserIndex2() == 0) {
            s.object.setUserIndex2(1);
            moved.push_back(static_cast<uint32_t>(s.object.getUserIndex()));
        }
    }

    void UpdateAabb(Slot& s, bool force)
    {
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

    void FlushDirty()
    {
        for (uint32_t index : dirty) {
            Slot* s = slots[index].get();
            if (s == nullptr || !s->dirty) {
                continue;
            }
            s->dirty = false;
            if (s->enabled) {
                UpdateAabb(*s, false);
            }
        }
        dirty.clear();
    }

    void ApplyMatrix()
    {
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
    void ForgetOverlaps(ColliderHandle h)
    {
        std::erase_if(previous, [h](const Overlap& o) { return o.trigger == h || o.other == h; });
    }

    static bool Touching(const btPersistentManifold& m)
    {
        // Manifolds also keep near misses within the contact threshold.
        for (int i = 0; i < m.getNumContacts(); ++i) {
            if (m.getContactPoint(i).getDistance() <= 0.0f) {
                return true;
            }
        }
        return false;
    }

    void GatherOverlaps()
    {
        current.clear();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
            if (!Touching(m)) {
                continue;
            }
            // Bullet orders a manifold's bodies as it likes; the user index says which is which.
            const auto ia = static_cast<uint32_t>(m.getBody0()->getUserIndex());
            const auto ib = static_cast<uint32_t>(m.getBody1()->getUserIndex());
            const Slot& a = *slots[ia];
            const Slot& b = *slots[ib];
            if (a.desc.isTrigger) {
                current.push_back({a.desc.orderKey, b.desc.orderKey, HandleOf(ia), HandleOf(ib)});
            }
            if (b.desc.isTrigger) {
                current.push_back({b.desc.orderKey, a.desc.orderKey, HandleOf(ib), HandleOf(ia)});
            }
        }
        std::sort(current.begin(), current.end(), Less);
        current.erase(std::unique(current.begin(), current.end(), SameKeys), current.end());
    }

    void Step(std::vector<TriggerEvent>& out)
    {
        FlushDirty();
        if (matrixDirty) {
            ApplyMatrix();
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
        // Pairs that moved must count only this step's contacts, not points a manifold
        // carried over; the others keep theirs (see NearCallback).
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (Moved(m->getBody0()) || Moved(m->getBody1())) {
                m->clearManifold();
            }
        }
        dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(),
                                             world.getDispatchInfo(), &dispatcher);
        for (uint32_t index : moved) {
            if (Slot* s = slots[index].get()) {
                s->object.setUserIndex2(0);
            }
        }
        moved.clear();
        GatherOverlaps();

        // Both lists are sorted by keys: walk them together, exits first, then enters.
        for (size_t i = 0, j = 0; i < previous.size();) {
            if (j == current.size() || Less(previous[i], current[j])) {
                out.push_back({previous[i].trigger, previous[i].other, false});
                ++i;
            } else if (Less(current[j], previous[i])) {
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        for (size_t i = 0, j = 0; j < current.size();) {
            if (i == previous.size() || Less(current[j], previous[i])) {
                out.push_back({current[j].trigger, current[j].other, true});
                ++j;
            } else if (Less(previous[i], current[j])) {
                ++i;
            } else {
                ++i;
                ++j;
            }
        }
        previous.swap(current);
    }
};

// Collects the colliders a query sphere touches.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query = nullptr;
    uint32_t layerMask = 0;
    std::vector<uint32_t>* hits = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const int g = proxy->m_collisionFilterGroup;
        return (g & kEnabledBit) != 0 && ((layerMask >> (g & kLayerBits)) & 1u) != 0;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override
    {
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

ColliderHandle PhysicsWorld::Add(const ColliderDesc& desc)
{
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
        slot->object.setCollisionFlags(slot->object.getCollisionFlags() |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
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
    slot->object.setUserIndex2(0);  // the moved flag; Bullet starts it at -1
    w.keys.insert(desc.orderKey);
    Slot& s = *slot;
    w.slots[index] = std::move(slot);
    w.world.addCollisionObject(&s.object, Impl::FilterGroup(s), -1);
    w.MarkDirty(index);
    return w.HandleOf(index);
}

bool PhysicsWorld::Remove(ColliderHandle h)
{
    Impl& w = *impl_;
    Slot* s = w.Resolve(h);
    if (s == nullptr) {
        return false;
    }
    w.ForgetOverlaps(h);
    w.world.removeCollisionObject(&s->object);
    w.keys.erase(s->desc.orderKey);
    w.slots[h.index].reset();
    uint32_t& gen = w.generations[h.index];
    gen = gen + 1 == 0 ? 1 : gen + 1;
    w.freeSlots.push_back(h.index);
    return true;
}

bool PhysicsWorld::SetEnabled(ColliderHandle h, bool enabled)
{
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
        s->dirty = false;
        w.UpdateAabb(*s, true);
    } else {
        w.broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &w.dispatcher);
        w.ForgetOverlaps(h);
    }
    return true;
}

bool PhysicsWorld::SetTransform(ColliderHandle h, glm::vec3 position, glm::quat rotation, glm::vec3 scale)
{
    Impl& w = *impl_;
    Slot* s = w.Resolve(h);
    if (s == nullptr || !IsFinite(position) || !IsFinite(scale) || !IsFinite(rotation)) {
        return false;
    }
    const float len = glm::length(rotation);
    if (!(len > 1e-6f)) {
        return false;
    }
    const glm::quat q = rotation / len;
    BuildShape(*s, glm::abs(scale));
    const glm::vec3 centre = position + q * (scale * s->desc.centre);
    s->object.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(centre)));
    w.MarkDirty(h.index);
    return true;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide)
{
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        throw std::invalid_argument("PhysicsWorld::SetLayerCollision: layers " + std::to_string(a) +
                                    ", " + std::to_string(b) + " must be in 0-31");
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

bool PhysicsWorld::LayersCollide(int a, int b) const
{
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        return false;
    }
    return ((impl_->matrix[static_cast<size_t>(a)] >> b) & 1u) != 0;
}

void PhysicsWorld::Step(std::vector<TriggerEvent>& out) { impl_->Step(out); }

int PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius, uint32_t layerMask,
                                std::span<ColliderHandle> buffer)
{
    Impl& w = *impl_;
    if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0.0f) {
        return 0;
    }
    // Queries see the latest transforms, not those of the last step.
    w.FlushDirty();
    w.queryShape.setUnscaledRadius(radius);
    w.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    w.hits.clear();
    OverlapCollector collector;
    collector.query = &w.queryObject;
    collector.layerMask = layerMask;
    collector.hits = &w.hits;
    w.world.contactTest(&w.queryObject, collector);

    std::sort(w.hits.begin(), w.hits.end(), [&w](uint32_t a, uint32_t b) {
        return w.slots[a]->desc.orderKey < w.slots[b]->desc.orderKey;
    });
    w.hits.erase(std::unique(w.hits.begin(), w.hits.end()), w.hits.end());
    const size_t n = std::min(w.hits.size(), buffer.size());
    for (size_t i = 0; i < n; ++i) {
        buffer[i] = w.HandleOf(w.hits[i]);
    }
    return static_cast<int>(n);
}

bool PhysicsWorld::IsValid(ColliderHandle h) const { return impl_->Resolve(h) != nullptr; }

bool PhysicsWorld::IsEnabled(ColliderHandle h) const
{
    const Slot* s = impl_->Resolve(h);
    return s != nullptr && s->enabled;
}

void* PhysicsWorld::User(ColliderHandle h) const
{
    const Slot* s = impl_->Resolve(h);
    return s != nullptr ? s->desc.user : nullptr;
}

uint64_t PhysicsWorld::OrderKey(ColliderHandle h) const
{
    const Slot* s = impl_->Resolve(h);
    return s != nullptr ? s->desc.orderKey : 0;
}

int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->keys.size()); }

int PhysicsWorld::OverlapCount() const { return static_cast<int>(impl_->previous.size()); }

} // namespace engine
