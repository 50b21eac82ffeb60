// ObjectPool: reuses instances of templates instead of building and destroying them
// (small pieces that come and go by the hundred).
//
// Take gives an active instance, built only when the pool holds no free one of that
// template; Return deactivates it, moves it to the scene root (so the death of its last
// parent does not take it) and keeps it. Instances destroyed by anyone else simply drop
// out of the pool.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Object.h"

namespace engine {

class World;
class GameObject;
class ObjectTemplate;

/// Free lists of template instances. A world service.
class ObjectPool {
public:
    explicit ObjectPool(World& world) : world_(world) {}

    /// An active instance of t at a world position (metres), identity rotation, under
    /// parent (null = scene root). Null only when the template cannot be built.
    GameObject* Take(const ObjectTemplate& t, glm::vec3 position, GameObject* parent = nullptr);
    /// Deactivates an instance and keeps it for reuse. An instance already returned is
    /// left alone; an object the pool did not make is deactivated with a warning.
    void Return(GameObject* object);

    /// Free instances of t (or of all templates) that are still alive.
    size_t FreeCount(const ObjectTemplate& t) const;
    size_t FreeCount() const;
    /// Instances built, takes served from the free list, returns accepted.
    uint64_t CreatedCount() const { return created_; }
    uint64_t ReusedCount() const { return reused_; }
    uint64_t ReturnedCount() const { return returned_; }

private:
    struct Owned {
        const ObjectTemplate* source;
        bool free;
    };
    static uint64_t Key(ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }
    void PruneOwned();

    World& world_;
    std::map<const ObjectTemplate*, std::vector<Ref<GameObject>>> free_;
    std::unordered_map<uint64_t, Owned> owned_;  // lookups only; never iterated into output
    size_t pruneAt_ = 256;
    uint64_t created_ = 0, reused_ = 0, returned_ = 0;
};

}  // namespace engine
