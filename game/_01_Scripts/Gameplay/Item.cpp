/*
 * Learns which kind of item a template makes by building a throwaway object, reading the kind from
 * its Item and destroying it.
 */
#include "_01_Scripts/Gameplay/Item.h"

#include "engine/core/Asset.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts::Gameplay {

ItemType* Item::KindOfTemplate(engine::World& world, const engine::ObjectTemplate* itemTemplate) {
    if (!itemTemplate) return nullptr;
    engine::GameObject* probe = itemTemplate->Build(world, nullptr);
    if (!probe) return nullptr;
    const Item* item = probe->GetComponent<Item>();
    ItemType* kind = item ? item->myItemType : nullptr;
    // Destroyed only after the kind is read from it.
    world.DestroyNowQuiet(probe);
    return kind;
}

}  // namespace farm::_01_Scripts::Gameplay
