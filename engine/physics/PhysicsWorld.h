// Collision-only world: trigger volumes that report enter/exit, and sphere overlap queries.
// Nothing is simulated; colliders go where their owners' transforms put them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Kind of volume a collider has.
enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

// A collider in the local space of its owning object (lengths in metres, before scale).
struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 centre{0.0f};  // offset from the owner's origin
    glm::vec3 size{1.0f};    // Box: full extents
    float radius = 0.5f;     // Sphere, Capsule
    float height = 2.0f;     // Capsule: end to end, caps included; never less than 2 * radius
    int axis = 1;            // Capsule: 0 = x, 1 = y, 2 = z
    bool isTrigger = false;
    bool enabled = true;
    int layer = 0;          // 0-31
    uint64_t orderKey = 0;  // unique among live colliders; orders events and query results
    void* user = nullptr;   // opaque to the world
};

// Generational reference to a collider; a stale one is detected and ignored.
struct ColliderHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live collider

    friend bool operator==(ColliderHandle, ColliderHandle) = default;
};

// One trigger side of a pair that began (enter) or ended (exit) overlapping.
struct TriggerEvent {
    ColliderHandle trigger;
    ColliderHandle other;
    bool enter = false;

    friend bool operator==(const TriggerEvent&, const TriggerEvent&) = default;
};

// Broadphase + narrow phase over boxes, spheres and capsules; deterministic output order.
// Shapes that just touch count as overlapping. Not thread-safe; a moved-from world may only
// be destroyed or assigned to.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Adds a collider at the identity transform; a slot freed by Remove is reused with a new
    // generation. Throws std::invalid_argument for a layer outside 0-31, a capsule axis
    // outside 0-2, a negative or non-finite dimension, or an orderKey already in use.
    ColliderHandle Add(const ColliderDesc& desc);
    // Removes the collider; its pairs end without exit events. False for a stale handle.
    bool Remove(ColliderHandle h);
    // Disabling ends the collider's pairs without exit events; enabling while overlapping
    // reports enter at the next Step. False for a stale handle.
    bool SetEnabled(ColliderHandle h, bool enabled);
    // World transform of the owning object (metres). Scale applies to the shape (box size by
    // |scale| per axis, sphere radius by the largest |scale|, capsule radius by the largest of
    // the two cross axes and height by the capsule axis) and to the centre offset.
    // False, and the last transform kept, for a stale handle or a non-finite or zero rotation.
    bool SetTransform(ColliderHandle h, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

    // Symmetric 32x32 matrix of which layers may form trigger pairs; all collide by default.
    // Takes effect at the next Step: pairs it forbids end with exit events, pairs it allows
    // begin with enter events. Throws std::invalid_argument for a layer outside 0-31.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // Finds the overlaps of the current transforms and appends the changes since the last
    // Step to `out`. Only pairs with at least one trigger count; each trigger side gets its
    // own event. Order: every exit, then every enter, each group ascending by
    // (trigger orderKey, other orderKey). Allocates nothing once its lists have grown.
    void Step(std::vector<TriggerEvent>& out);

    // Enabled colliders (triggers and solids) on a layer in `layerMask` that touch the sphere
    // (metres). All hits are sorted by ascending orderKey, then the first buffer.size() are
    // written. Returns the number written; 0 for a negative or non-finite radius.
    int OverlapSphere(glm::vec3 centre, float radius, uint32_t layerMask, std::span<ColliderHandle> buffer);

    bool IsValid(ColliderHandle h) const;
    bool IsEnabled(ColliderHandle h) const;     // false for a stale handle
    void* User(ColliderHandle h) const;         // nullptr for a stale handle
    uint64_t OrderKey(ColliderHandle h) const;  // 0 for a stale handle

    int ColliderCount() const;
    // (trigger, other) overlaps known after the last Step; a trigger-trigger pair counts twice.
    int OverlapCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
