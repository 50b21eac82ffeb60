// Colliders: trigger volumes and solid shapes on scene objects, held in the physics
// service's collision world. Each physics step the world takes their objects' transforms
// and reports OnTriggerEnter / OnTriggerExit to the components of a trigger's object.
// Deactivating or destroying a collider ends its pairs without exit events.
#pragma once

#include <span>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class PhysicsService;

/// Base of the three collider shapes.
class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0};  // offset in the object's local space (metres)

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The collider's shape as the physics world needs it.
    virtual ColliderDesc Describe() const = 0;
    ColliderHandle handle() const { return handle_; }

private:
    friend class PhysicsService;
    ColliderHandle handle_{};
    bool registered_ = false;
};

/// A box of full extents `size` (metres, before scale).
class BoxCollider final : public Collider {
public:
    glm::vec3 size{1};
    ColliderDesc Describe() const override;
};

/// A sphere of `radius` (metres, before scale).
class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    ColliderDesc Describe() const override;
};

/// A capsule along `direction` (0 x, 1 y, 2 z) of total `height` (metres).
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    ColliderDesc Describe() const override;
};

/// The collision world of a World: world.Service<PhysicsService>().
class PhysicsService final : public WorldSystem {
public:
    explicit PhysicsService(World& world);
    ~PhysicsService() override;

    /// Colliders on layers in layerMask touching the sphere, in a stable order; writes at
    /// most buffer.size() and returns how many.
    int OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask, std::span<Collider*> buffer);
    void SetLayerCollision(int a, int b, bool collide) { physics_.SetLayerCollision(a, b, collide); }
    PhysicsWorld& physics() { return physics_; }
    /// One step: sync transforms, find pairs, deliver events (the world calls it).
    void Step();
    void FixedStep(World&, float) override { Step(); }

private:
    friend class Collider;
    // A registered collider with what the world holds of it, packed apart from the colliders
    // so that a step finds the few that changed without reading every object and transform.
    struct Synced {
        Collider* collider;
        ColliderDesc described;  // to notice changed fields
        uint32_t changeSlot;     // its transform's
        uint32_t placedAt;       // the transform's change stamp when the world last got it
    };

    void Enable(Collider* c);
    void Disable(Collider* c);
    void Remove(Collider* c);
    void SyncAll();
    void Sync(Synced& s);
    void Place(Synced& s);
    Synced* Find(const Collider* c);

    World& world_;
    PhysicsWorld physics_;
    std::vector<Synced> colliders_;  // registered, in registration order
    std::vector<TriggerEvent> events_;
    // The components an event goes to, kept between steps so a step allocates nothing; a
    // handler stepping again (nested) appends past its caller's part.
    std::vector<Ref<Component>> eventTargets_;
    std::vector<ColliderHandle> hits_;
    uint64_t nextKey_ = 1;
};

/// Registers the collider types for content (idempotent).
void RegisterPhysicsTypes();

}  // namespace engine
