// One scene object that several components share at run time.
#pragma once

#include "engine/base/Object.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Holds a weak reference, so it reads null once the object is gone.
class SceneObjectInRuntimeUseSO : public engine::DataAsset {
public:
    engine::Ref<engine::GameObject> sceneObjectReference;
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
