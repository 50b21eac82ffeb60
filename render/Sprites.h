// Sprites: the UI has no image files; a UIImage's sprite name picks a shape drawn in code.
//
// Names are split into words (camelCase, digits, '_', '-', ' ', '/', '.') and matched
// case-insensitively, first rule first, so a name with a holder's word and an item's word
// ("MoneyPanel", "TomatoBubble") is the holder:
//   handle, knob, thumb ............ joystick handle (solid disc)
//   joystick ....................... joystick background (translucent disc with a rim)
//   ring, radial, progress, timer, loading ... ring, filled clockwise
//   bar, slider .................... bar, filled left to right
//   panel, bubble, bg, background, frame, box, button, square, rect, board, ""
//                                    rounded panel
//   circle, dot, round, disc ....... solid disc
//   arrow, marker, pointer, hint ... bobbing arrow pointing down (tutorial markers)
//   tomato / apple / carrot / corn / pumpkin / cabbage, lettuce ... item icons
//   coin, money, cash, dollar ...... coin
//   anything else .................. neutral rounded square with the name's initial
// Bars and panels fill left to right; every other shape fills clockwise from the top.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

/// The style for a sprite name (see the table above).
SpriteStyle ClassifySprite(std::string_view name);

/// Stable name of a shape ("tomato", "joystickBase"), for tools and messages.
const char* SpriteShapeName(SpriteShape shape);

}  // namespace render
