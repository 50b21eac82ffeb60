// Material: a data asset of named colour properties ("_BaseColor", ...) that several mesh
// renderers can share. Changing it changes every renderer that uses it; a renderer's own
// colour changes go to the renderer instead (see MeshRenderer).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/content/TypeRegistry.h"

namespace engine {

/// One named colour of a material (RGBA, 0–1).
struct MaterialColor {
    std::string name;
    glm::vec4 color{1};
};

/// A shared material asset. In content: {"name": "Grass", "type": "Material",
/// "colors": [{"name": "_BaseColor", "color": [r, g, b, a]}]}.
class Material final : public DataAsset {
public:
    std::vector<MaterialColor> colors;

    bool HasColor(const std::string& property) const;
    /// The property's colour, or false when the material has none of that name.
    bool TryGetColor(const std::string& property, glm::vec4& out) const;
    /// Sets (or adds) a property on the shared asset.
    void SetColor(const std::string& property, const glm::vec4& color);
};

}  // namespace engine

ENGINE_RECORD(engine::MaterialColor);
