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
    d.height = std::max(height, 2 * radius);
    d.axis = std::clamp(direction, 0, 2);
    d.isTrigger = isTrigger;
    return d;
}

PhysicsService::PhysicsService(World& world) : world_(world) { world_.AddSystem(this, SystemOrder::Physics); }

PhysicsService::~PhysicsService() {
    world_.RemoveSystem(this);
    for (Collider* c : colliders_) c->registered_ = false;
}

static bool SameShape(const ColliderDesc& a, const ColliderDesc& b) {
    return a.shape == b.shape && a.centre == b.centre && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.axis == b.axis && a.isTrigger == b.isTrigger && a.layer == b.layer;
}

void PhysicsService::Enable(Collider* c) {
    if (!c->registered_) {
        ColliderDesc d = c->Describe();
        d.layer = c->gameObject()->layer();
        d.orderKey = nextKey_++;
        d.user = c;
        c->handle_ = physics_.Add(d);
        c->described_ = d;
        c->registered_ = true;
        colliders_.push_back(c);
    } else {
        physics_.SetEnabled(c->handle_, true);
    }
    Place(c);
}

void PhysicsService::Place(Collider* c) {
    const Transform& t = c->transform();
    c->placed_ = t.worldVersion();
    physics_.SetTransform(c->handle_, t.position(), t.rotation(), t.lossyScale());
}

void PhysicsService::Sync(Collider* c) {
    // Fields set after the collider went live (code, not content) take effect here; the
    // collider is re-added under its old order key, so its pairs start afresh.
    ColliderDesc d = c->Describe();
    d.layer = c->gameObject()->layer();
    d.orderKey = c->described_.orderKey;
    d.user = c;
    if (!SameShape(d, c->described_)) {
        physics_.Remove(c->handle_);
        c->handle_ = physics_.Add(d);
        c->described_ = d;
        Place(c);
        return;
    }
    // Most colliders stand still: their transform has not changed since the world got it.
    if (c->transform().worldVersion() != c->placed_) Place(c);
}

void PhysicsService::Disable(Collider* c) {
    if (c->registered_) physics_.SetEnabled(c->handle_, false);
}

void PhysicsService::Remove(Collider* c) {
    if (!c->registered_) return;
    physics_.Remove(c->handle_);
    c->registered_ = false;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

void PhysicsService::Step() {
    // Each sync reads the collider (fields and what the world holds), then its object's flags
    // and transform, which come first in it.
    for (Collider* c : colliders_) Prefetch(c, 192);
    for (Collider* c : colliders_) Prefetch(c->gameObject(), 128);
    for (Collider* c : colliders_)
        if (c->isActiveAndEnabled()) Sync(c);
    events_.clear();
    physics_.Step(events_);
    for (const TriggerEvent& e : events_) {
        // A handler may have destroyed either side; the Refs tell.
        auto* triggerRaw = static_cast<Collider*>(physics_.User(e.trigger));
        auto* otherRaw = static_cast<Collider*>(physics_.User(e.other));
        if (!triggerRaw || !otherRaw) continue;
        Ref<Collider> trigger = triggerRaw, other = otherRaw;
        GameObject* o = triggerRaw->gameObject();
        const size_t first = eventTargets_.size();
        for (const auto& comp : o->components()) eventTargets_.emplace_back(comp.get());
        const size_t end = eventTargets_.size();
        for (size_t i = first; i < end; ++i) {
            Component* comp = eventTargets_[i].Get();
            if (!comp || !trigger || !other) break;
            if (!o->activeInHierarchy()) break;
            if (e.enter)
                comp->OnTriggerEnter(*other);
            else
                comp->OnTriggerExit(*other);
        }
        eventTargets_.resize(first);
    }
}

int PhysicsService::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                  std::span<Collider*> buffer) {
    hits_.resize(buffer.size());
    // Transforms may have moved since the last step.
    for (Collider* c : colliders_)
        if (c->isActiveAndEnabled()) Sync(c);
    const int n = physics_.OverlapSphere(centre, radius, layerMask, hits_);
    for (int i = 0; i < n; ++i)
        buffer[static_cast<size_t>(i)] = static_cast<Collider*>(physics_.User(hits_[static_cast<size_t>(i)]));
    return n;
}

void RegisterPhysicsTypes() {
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
