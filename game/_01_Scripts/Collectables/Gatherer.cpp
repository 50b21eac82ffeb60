/*
 * Resolves the taker role once at start and supplies a default gather that ends immediately.
 */
#include "_01_Scripts/Collectables/Gatherer.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include "_01_Scripts/Interfaces/IRawItemTaker.h"

namespace farm::_01_Scripts::Collectables {

void Gatherer::Start() {
    engine::GameObject* taker = itemTakerObj.Get();
    // Looked up once, so a role added to the object later is not noticed.
    itemTaker = taker ? taker->GetComponent<Interfaces::IRawItemTaker>() : nullptr;
    if (!itemTaker)
        engine::Log::Get().Warning(gameObject()->Path() + ": " + TypeName() +
                                   " has no itemTakerObj with a raw item taker; gathered items go nowhere");
}

void Gatherer::GatherGatherable(Interfaces::IGatherable*, std::function<void()> callback) {
    // Ending at once frees the waiting checker.
    if (callback) callback();
}

}  // namespace farm::_01_Scripts::Collectables
