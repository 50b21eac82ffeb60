/*
 * Hands out table slots and reuses freed ones, raising the generation on release so that ids of
 * the former holder stop matching. Slot 0 is taken from the start, so no object gets index 0.
 */
#include "engine/base/Object.h"

namespace engine {

ObjectTable& ObjectTable::Get() {
    static ObjectTable table;
    return table;
}

ObjectId ObjectTable::Register(Object* object) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = object;
    ++live_;
    return ObjectId{index, slots_[index].generation};
}

void ObjectTable::Unregister(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // An id already given up no longer matches, so releasing it twice counts once.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    // A wrapped generation would revive old handles: retire the slot instead.
    if (++s.generation != 0) free_.push_back(id.index);
    --live_;
}

}  // namespace engine
