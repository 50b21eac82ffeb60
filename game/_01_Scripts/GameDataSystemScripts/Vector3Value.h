// A shared point (the customers' roaming centre); held in memory only.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/base/Event.h"
#include "engine/core/Asset.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Shared 3-vector value asset. savable only keeps the authored Value when enabled.
class Vector3Value : public engine::DataAsset {
public:
    std::string Name;
    glm::vec3 Value{0};
    engine::Event<glm::vec3> MyValueChanged;
    bool savable = false;
    glm::vec3 defaultValue{0};  // authored only

    const glm::vec3& MyValue() const { return Value; }
    /// Sets Value and raises MyValueChanged.
    void SetMyValue(glm::vec3 value);
    /// Name = the asset's own name.
    void SetName();

    void OnEnable() override;
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
