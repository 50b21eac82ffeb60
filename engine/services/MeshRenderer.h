// MeshRenderer: what a scene object looks like — a primitive shape, its size and its
// colours. The renderer only reads it; headless it just keeps the state.
//
// Colours: a property's colour is the renderer's own instance colour when one was set
// (SetColor, colour tweens), else its shared material's, else — for "_BaseColor" only —
// the renderer's `color`, else white. So a tween on one renderer never changes another
// that shares its material; Material::SetColor changes all of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/services/Material.h"

namespace engine {

/// Shapes the renderer can draw, centred on the object, `size` in metres.
enum class PrimitiveShape : uint8_t { Box, Cylinder, Sphere, Cone, Capsule, Plane };

/// A renderer's whole material state (shared asset and instance colours), to keep and
/// put back later: a material swap that is undone restores the colours too.
struct MaterialRecord {
    Material* material = nullptr;
    std::vector<MaterialColor> instanceColors;
};

/// Draws a primitive shape with a material.
class MeshRenderer : public Component {
public:
    static constexpr const char* kBaseColor = "_BaseColor";

    PrimitiveShape shape = PrimitiveShape::Box;
    glm::vec3 size{1};
    /// Base colour used when the material has no "_BaseColor" (or there is no material).
    glm::vec4 color{1};
    Material* material = nullptr;  // shared; may be null
    bool visible = true;
    /// Off for things that should not darken the ground under them (floating markers).
    bool castShadows = true;
    /// A model (content/models/<model>.glb) drawn in place of the shape, at its own size,
    /// standing on the bottom of the shape's box (a plane's: its origin); empty: the shape.
    /// "<prefix>*" names a family of looks (every <prefix>*.glb), one picked per character.
    /// Only the renderer reads it; headless it is kept and nothing is loaded.
    std::string model;

    /// A model name content may give: letters, digits, '_' and '-', and a '*' last for a
    /// family (a name, never a path).
    static bool IsModelName(const std::string& name);

    // ---- colours ---------------------------------------------------------------------
    glm::vec4 GetColor(const std::string& property) const;
    /// Sets an instance colour on this renderer only.
    void SetColor(const std::string& property, const glm::vec4& value);
    /// The property exists on the material or as an instance colour ("_BaseColor" always does).
    bool HasColor(const std::string& property) const;
    glm::vec4 BaseColor() const { return GetColor(kBaseColor); }
    void SetBaseColor(const glm::vec4& value) { SetColor(kBaseColor, value); }

    // ---- material swaps --------------------------------------------------------------
    Material* SharedMaterial() const { return material; }
    /// Swaps to a shared material (null = none); instance colours are dropped.
    void SetMaterial(Material* shared);
    /// Swaps to the material asset of that name; false (and a warning) when none exists.
    bool SetMaterial(const std::string& assetName);
    /// The current material state, and putting one back.
    MaterialRecord GetMaterial() const { return {material, instanceColors_}; }
    void SetMaterial(const MaterialRecord& record);

    void SetVisible(bool v) { visible = v; }

private:
    std::vector<MaterialColor> instanceColors_;
};

}  // namespace engine
