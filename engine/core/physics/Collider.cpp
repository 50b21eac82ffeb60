/*
 * Mirrors collider components into a collision world and brings its trigger events back to them.
 * The first Enable registers a collider; from then on a sync compares its fields and its
 * transform's change stamp with its Synced record and passes on what differs. Step and
 * OverlapSphere both sync before they ask the collision world anything. Disabling just switches
 * the entry off, and Remove gives it up when the collider is destroyed. The user pointer stored
 * with each entry leads from a handle back to its collider.
 */
#include "engine/core/physics/Collider.h"

#include <algorithm>

#include "engine/base/Prefetch.h"
#include "engine/core/content/TypeRegistry.h"

namespace engine {

void Collider::OnEnable() { world().Service<PhysicsService>().Enable(this); }
void Collider::OnDisable() {
    if (auto* p = world().FindService<PhysicsService>()) p->Disable(this);
}
void Collider::OnDestroy() {
    if (auto* p = world().FindService<PhysicsService>()) p->Remove(this);
}

// The Describe methods fill in the shape alone; layer, order key and user pointer are added by the
// service in Enable and Sync.
ColliderDesc BoxCollider::Describe() const {
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    d.centre = center;
    d.size = size;
    d.isTrigger = isTrigger;
    return d;
}

ColliderDesc SphereCollider::Describe() const {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.centre = center;
    d.radius = radius;
    d.isTrigger = isTrigger;
    return d;
}

ColliderDesc CapsuleCollider::Describe() const {
    ColliderDesc d;
    d.shape = ColliderShape::Capsule;
    d.centre = center;
    d.radius = radius;
    // A capsule is never shorter than its two round ends: radius 0.5 with height 0.6 becomes 1.0,
    // which is a sphere.
    d.height = std::max(height, 2 * radius);
    // The field is registered without a range, so content may hold any number: 7 becomes 2 and -1
    // becomes 0.
    d.axis = std::clamp(direction, 0, 2);
    d.isTrigger = isTrigger;
    return d;
}

PhysicsService::PhysicsService(World& world) : world_(world) { world_.AddSystem(this, SystemOrder::Physics); }

PhysicsService::~PhysicsService() {
    world_.RemoveSystem(this);
    // A collider may outlive the service, and its handle means nothing once physics_ is gone. With
    // the flag cleared, a later Enable would register it afresh.
    for (Synced& s : colliders_) s.collider->registered_ = false;
}

// Order key and user pointer are left out, since Sync carries them over unchanged. Floats are
// compared exactly, so even a tiny change counts as a new shape.
static bool SameShape(const ColliderDesc& a, const ColliderDesc& b) {
    return a.shape == b.shape && a.centre == b.centre && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.axis == b.axis && a.isTrigger == b.isTrigger && a.layer == b.layer;
}

// The pointer is into colliders_ and holds only until an entry is added or erased.
PhysicsService::Synced* PhysicsService::Find(const Collider* c) {
    for (Synced& s : colliders_)
        if (s.collider == c) return &s;
    return nullptr;
}

void PhysicsService::Enable(Collider* c) {
    if (!c->registered_) {
        ColliderDesc d = c->Describe();
        d.layer = c->gameObject()->layer();
        d.orderKey = nextKey_++;
        d.user = c;
        c->handle_ = physics_.Add(d);
        c->registered_ = true;
        // The 0 is overwritten at once by Place, which needs the handle set above.
        colliders_.push_back({c, d, c->transform().ChangeSlot(), 0});
        Place(colliders_.back());
        return;
    }
    physics_.SetEnabled(c->handle_, true);
    // SyncAll passes over disabled colliders, so moves made in the meantime have not reached the
    // collision world yet.
    if (Synced* s = Find(c)) Place(*s);
}

void PhysicsService::Place(Synced& s) {
    const Transform& t = s.collider->transform();
    // Keeps the stamp that goes with the transform handed over here; Sync places the collider
    // again once the two differ.
    s.placedAt = Transform::ChangeStamp(s.changeSlot);
    physics_.SetTransform(s.collider->handle_, t.position(), t.rotation(), t.lossyScale());
}

void PhysicsService::Sync(Synced& s) {
    Collider* c = s.collider;
    // Its object's layer is read only when the object changed: setting a layer moves the stamp.
    const bool moved = Transform::ChangeStamp(s.changeSlot) != s.placedAt;
    // Fields set after the collider went live (code, not content) take effect here; the
    // collider is re-added under its old order key, so its pairs start afresh.
    ColliderDesc d = c->Describe();
    d.layer = moved ? c->gameObject()->layer() : s.described.layer;
    d.orderKey = s.described.orderKey;
    d.user = c;
    // Setting a sphere's radius from 0.5 to 0.7, for example, ends up here. The new entry has no
    // transform yet, so it is placed whether or not the object moved. The handle changes too, so
    // one taken earlier through handle() no longer fits.
    if (!SameShape(d, s.described)) {
        physics_.Remove(c->handle_);
        c->handle_ = physics_.Add(d);
        s.described = d;
        Place(s);
        return;
    }
    // Most colliders stand still: their transform has not changed since the world got it.
    if (moved) Place(s);
}

void PhysicsService::SyncAll() {
    // Each sync reads the collider's fields; its object and transform only when they changed.
    for (const Synced& s : colliders_) Prefetch(s.collider, 128);
    for (Synced& s : colliders_)
        if (s.collider->isActiveAndEnabled()) Sync(s);
}

// The handle and the Synced record are kept, so enabling again needs no new registration and the
// order key stays.
void PhysicsService::Disable(Collider* c) {
    if (c->registered_) physics_.SetEnabled(c->handle_, false);
}

void PhysicsService::Remove(Collider* c) {
    // A collider that was never enabled has no entry to give up.
    if (!c->registered_) return;
    physics_.Remove(c->handle_);
    c->registered_ = false;
    std::erase_if(colliders_, [c](const Synced& s) { return s.collider == c; });
}

void PhysicsService::Step() {
    SyncAll();
    events_.clear();
    physics_.Step(events_);
    for (const TriggerEvent& e : events_) {
        // A handler may have destroyed either side; the Refs tell.
        auto* triggerRaw = static_cast<Collider*>(physics_.User(e.trigger));
        auto* otherRaw = static_cast<Collider*>(physics_.User(e.other));
        // An event whose collider can no longer be found on either side is dropped.
        if (!triggerRaw || !otherRaw) continue;
        Ref<Collider> trigger = triggerRaw, other = otherRaw;
        GameObject* o = triggerRaw->gameObject();
        const size_t first = eventTargets_.size();
        // The list is taken before the first handler runs, so a component that a handler adds does
        // not receive this event.
        for (const auto& comp : o->components()) eventTargets_.emplace_back(comp.get());
        const size_t end = eventTargets_.size();
        for (size_t i = first; i < end; ++i) {
            Component* comp = eventTargets_[i].Get();
            if (!comp || !trigger || !other) break;
            // A handler may have deactivated the object; its remaining components then hear
            // nothing of this event.
            if (!o->activeInHierarchy()) break;
            if (e.enter)
                comp->OnTriggerEnter(*other);
            else
                comp->OnTriggerExit(*other);
        }
        // Drops this event's part of the list but keeps the memory for the next one.
        eventTargets_.resize(first);
    }
}

int PhysicsService::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                  std::span<Collider*> buffer) {
    // The room in hits_ equals the caller's buffer, which is what bounds the result. Entries of
    // the buffer past the returned count are left as they were.
    hits_.resize(buffer.size());
    // Transforms may have moved since the last step.
    SyncAll();
    const int n = physics_.OverlapSphere(centre, radius, layerMask, hits_);
    for (int i = 0; i < n; ++i)
        buffer[static_cast<size_t>(i)] = static_cast<Collider*>(physics_.User(hits_[static_cast<size_t>(i)]));
    return n;
}

void RegisterPhysicsTypes() {
    // isTrigger and center are registered once here, and the three shapes name Collider as their
    // base.
    Register<Collider>("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    Register<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size, FieldRange::AtLeast(0));
    Register<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("radius", &SphereCollider::radius, FieldRange::AtLeast(0));
    Register<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius, FieldRange::AtLeast(0))
        .Field("height", &CapsuleCollider::height, FieldRange::AtLeast(0))
        .Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
