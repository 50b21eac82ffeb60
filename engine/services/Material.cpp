/*
 * Searches the colours by exact name from the front, so the first of two equal names wins and
 * SetColor adds an entry only when none matches.
 */
#include "engine/services/Material.h"

namespace engine {

bool Material::HasColor(const std::string& property) const {
    glm::vec4 unused;
    return TryGetColor(property, unused);
}

bool Material::TryGetColor(const std::string& property, glm::vec4& out) const {
    for (const auto& c : colors)
        if (c.name == property) {
            out = c.color;
            return true;
        }
    // The out value is left untouched here.
    return false;
}

void Material::SetColor(const std::string& property, const glm::vec4& color) {
    for (auto& c : colors)
        if (c.name == property) {
            c.color = color;
            return;
        }
    colors.push_back({property, color});
}

}  // namespace engine
