/*
 * Resolves a renderer's colours and swaps its material. Colour writes touch only the instance
 * list, and every SetMaterial overload that succeeds goes through the pointer one, which sets the
 * material and empties that list.
 */
#include "engine/services/MeshRenderer.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace engine {

bool MeshRenderer::IsModelName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // A '*' passes only in last place and after another character: "tree*" is accepted, "*" and
    // "a*b" are refused. Dots and slashes fail too.
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool last = i + 1 == name.size();
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              (c == '*' && last && i > 0)))
            return false;
    }
    return true;
}

glm::vec4 MeshRenderer::GetColor(const std::string& property) const {
    for (const auto& c : instanceColors_)
        if (c.name == property) return c.color;
    glm::vec4 out;
    if (material && material->TryGetColor(property, out)) return out;
    if (property == kBaseColor) return color;
    return glm::vec4(1);
}

void MeshRenderer::SetColor(const std::string& property, const glm::vec4& value) {
    for (auto& c : instanceColors_)
        if (c.name == property) {
            c.color = value;
            return;
        }
    instanceColors_.push_back({property, value});
}

bool MeshRenderer::HasColor(const std::string& property) const {
    if (property == kBaseColor) return true;
    for (const auto& c : instanceColors_)
        if (c.name == property) return true;
    return material && material->HasColor(property);
}

void MeshRenderer::SetMaterial(Material* shared) {
    // The world is reached only through a game object; a detached renderer just stores the
    // pointer.
    if (shared && gameObject()) world().assets().Use(shared);
    material = shared;
    instanceColors_.clear();
}

bool MeshRenderer::SetMaterial(const std::string& assetName) {
    // A detached renderer has no assets to search, so it ends in the warning with its material
    // unchanged.
    Material* m = gameObject() ? world().assets().Find<Material>(assetName) : nullptr;
    if (!m) {
        Log::Get().Warning("MeshRenderer" + (gameObject() ? " on " + gameObject()->Path() : std::string()) +
                           ": no material named \"" + assetName + "\"");
        return false;
    }
    SetMaterial(m);
    return true;
}

void MeshRenderer::SetMaterial(const MaterialRecord& record) {
    // This clears the instance colours, so the recorded ones are copied in afterwards.
    SetMaterial(record.material);
    instanceColors_ = record.instanceColors;
}

}  // namespace engine
