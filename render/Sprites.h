// Sprites: the UI has no image files; a UIImage's sprite name picks a shape drawn in code.
//
// Content declares the shape and fill of every sprite name it uses in ui/sprites.json:
//   {"sprites": {"coin": {"shape": "coin", "fill": "radial"}, ...}}
// shape is a SpriteShapeName ("panel", "joystickBase", ...), fill "radial" (clockwise from
// the top) or "horizontal" (left to right). An image with no sprite name is a plain panel;
// a name missing from the table is a neutral rounded square with the name's initial.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/content/TypeRegistry.h"

namespace render {

/// The shape a sprite name is drawn as.
enum class SpriteShape : uint8_t {
    Panel,
    Disc,
    Ring,
    Bar,
    Arrow,
    Coin,
    JoystickBase,
    JoystickHandle,
    Tomato,
    Apple,
    Carrot,
    Corn,
    Pumpkin,
    Cabbage,
    Unknown
};

/// How a partly filled image shows its fill.
enum class FillStyle : uint8_t { Radial, Horizontal };

/// What to draw for one sprite name.
struct SpriteStyle {
    SpriteShape shape = SpriteShape::Panel;
    FillStyle fill = FillStyle::Horizontal;
    /// Unknown names: the first letter or digit of the name, upper-cased ('?' if none).
    char initial = '?';
};

/// Stable name of a shape ("tomato", "joystickBase"), for content, tools and messages.
const char* SpriteShapeName(SpriteShape shape);

/// The sprite styles content declares.
class SpriteTable {
public:
    /// Reads a table; false with one line naming the file and the key on a bad entry.
    bool Load(const engine::Json& j, const std::string& file, std::string* error);
    /// Reads a table file (comments allowed).
    bool LoadFile(const std::string& path, std::string* error);
    /// Declares one name (tables built in code).
    void Set(const std::string& name, SpriteShape shape, FillStyle fill);

    /// The style of a name; a name not in the table is reported on stderr the first time.
    SpriteStyle Style(std::string_view name) const;
    bool Has(std::string_view name) const { return styles_.find(name) != styles_.end(); }

private:
    std::map<std::string, SpriteStyle, std::less<>> styles_;
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace render
