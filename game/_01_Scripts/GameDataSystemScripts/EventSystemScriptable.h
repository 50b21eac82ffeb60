// A global event hub kept for content that references it.
#pragma once

#include "engine/base/Event.h"
#include "engine/core/Asset.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Event hub asset; nothing in the game raises OnWallDownSoreMultiplier.
class EventSystemScriptable : public engine::DataAsset {
public:
    static EventSystemScriptable* aInstance() { return _aInstance; }
    engine::Event<int, int> OnWallDownSoreMultiplier;
    static void Init() {}

private:
    static inline EventSystemScriptable* _aInstance = nullptr;
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
