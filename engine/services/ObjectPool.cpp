/*
 * Lends out template instances using two tables: free_ lists the waiting ones by template address,
 * and owned_ remembers by object id which template made each and whether it is waiting. Return
 * needs that record to find the right list. Objects destroyed elsewhere may linger in both tables
 * until Take skips them or PruneOwned clears them.
 */
#include "engine/services/ObjectPool.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace engine {

GameObject* ObjectPool::Take(const ObjectTemplate& t, glm::vec3 position, GameObject* parent) {
    const glm::quat identity(1, 0, 0, 0);
    auto it = free_.find(&t);
    while (it != free_.end() && !it->second.empty()) {
        GameObject* o = it->second.back().Get();
        it->second.pop_back();
        if (!o || o->IsDestroying()) continue;  // gone while it waited
        auto owned = owned_.find(Key(o->Id()));
        // Without this the next Return would take the object for one already returned and ignore
        // it.
        if (owned != owned_.end()) owned->second.free = false;
        o->SetParent(parent, false);
        o->transform().SetPositionAndRotation(position, identity);
        // Activated last, so anything that reacts to activation finds the new parent and position.
        o->SetActive(true);
        ++reused_;
        return o;
    }
    GameObject* o = world_.Instantiate(t, position, identity, parent);
    if (!o) {
        Log::Get().Warning("ObjectPool: template \"" + t.TemplateName() + "\" could not be built");
        return nullptr;
    }
    if (!o->activeSelf()) o->SetActive(true);
    if (owned_.size() >= pruneAt_) PruneOwned();
    owned_[Key(o->Id())] = {&t, false};
    ++created_;
    return o;
}

void ObjectPool::Return(GameObject* object) {
    if (!object || object->IsDestroying()) return;
    auto it = owned_.find(Key(object->Id()));
    if (it == owned_.end()) {
        Log::Get().Warning("ObjectPool: \"" + object->Path() + "\" was not taken from the pool; deactivated only");
        object->SetActive(false);
        return;
    }
    if (it->second.free) return;  // returned twice: it must not be handed out twice
    // Marked before the deactivation, so a nested Return of the same object stops at the check
    // above.
    it->second.free = true;
    const ObjectTemplate* source = it->second.source;
    object->SetActive(false);
    object->SetParent(nullptr, true);
    free_[source].emplace_back(object);
    ++returned_;
}

size_t ObjectPool::FreeCount(const ObjectTemplate& t) const {
    auto it = free_.find(&t);
    if (it == free_.end()) return 0;
    size_t n = 0;
    for (const auto& r : it->second)
        if (r && !r->IsDestroying()) ++n;
    return n;
}

size_t ObjectPool::FreeCount() const {
    size_t n = 0;
    for (const auto& [t, list] : free_)
        for (const auto& r : list)
            if (r && !r->IsDestroying()) ++n;
    return n;
}

void ObjectPool::PruneOwned() {
    // Drop the records of instances destroyed elsewhere, so the table does not only grow.
    for (auto it = owned_.begin(); it != owned_.end();) {
        // Reverses Key: index 5 with generation 2 is stored as 0x200000005, the low half being the
        // index.
        const ObjectId id{static_cast<uint32_t>(it->first), static_cast<uint32_t>(it->first >> 32)};
        if (ObjectTable::Get().Resolve(id))
            ++it;
        else
            it = owned_.erase(it);
    }
    for (auto& [t, list] : free_) std::erase_if(list, [](const Ref<GameObject>& r) { return !r; });
    // Doubling keeps scans rare: 1000 surviving records put the next prune at 2000, and 100 put it
    // at the floor of 256.
    pruneAt_ = std::max<size_t>(256, owned_.size() * 2);
}

}  // namespace engine
