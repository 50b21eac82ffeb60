// HudLayout: where the window's own HUD pieces go (settings button, notices, the floating
// joystick, arrows at the screen's edge), worked out from the picture's rectangle alone so
// every screen size and orientation gets the same proportions. Pure functions: the UI pass
// draws with them and the tests check them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "render/PointerMapping.h"

namespace engine {
class GameObject;
}

namespace render {

struct CanvasGroup;
class SpriteTable;

/// An axis-aligned rectangle in window points (origin top-left).
struct HudRect {
    glm::vec2 min{0}, max{0};
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Centre() const { return (min + max) * 0.5f; }
    bool Inside(const HudRect& outer) const {
        return min.x >= outer.min.x - 0.01f && min.y >= outer.min.y - 0.01f && max.x <= outer.max.x + 0.01f &&
               max.y <= outer.max.y + 0.01f;
    }
    bool Overlaps(const HudRect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

/// The window's HUD for one frame.
struct HudLayout {
    float scale = 1;       // the screen canvases' UiScale
    float pointScale = 1;  // window points per screen pixel
    HudRect picture;       // the game's picture
    HudRect safe;          // the picture less the margins kept clear (notches, rounded corners)
    HudRect settingsButton;
    HudRect notices;        // notices stack down from its top
    float fontSize = 20;    // window points, for the settings panel and notices
    float edgeMargin = 40;  // how far in from the picture's edge an edge arrow sits
};

/// The layout for a picture at `box` showing a screen of `screenSize` pixels.
HudLayout LayoutHud(const Letterbox& box, glm::vec2 screenSize);

/// What the world's labels, markers and edge arrows keep clear of: the screen canvases' panels
/// (the money's) and the settings button, in window points for the picture at `box`.
std::vector<HudRect> HudPanels(const std::vector<CanvasGroup>& canvases, const SpriteTable& sprites,
                               const Letterbox& box, glm::vec2 screenSize);

/// Where the floating joystick is drawn: only while the pointer is held, its base centred
/// where the pointer went down and its handle as far from there as the game has moved it
/// from its rest position.
struct JoystickDraw {
    bool visible = false;
    glm::vec2 base{0}, handle{0};  // screen pixels (origin bottom-left)
};
JoystickDraw FloatJoystick(bool held, glm::vec2 pressAt, glm::vec2 restBase, glm::vec2 handleAt);

/// An arrow at the picture's edge toward a point that is off it.
struct EdgeArrow {
    glm::vec2 at{0};  // window points
    float angle = 0;  // radians, screen-clockwise from +x (window y down), pointing toward the target
};
/// `target` is the point's window position; `behind` says it is behind the camera (its
/// projection then points the wrong way); `cut` that what is drawn there is partly off the
/// picture (and so not drawn), though the point itself lies inside. Nothing when the point is
/// inside the picture and not cut. An arrow that would lie on one of `panels` (within `radius`,
/// its badge's reach) comes in along its line toward the centre until clear, so it still
/// points the same way.
std::optional<EdgeArrow> PlaceEdgeArrow(glm::vec2 target, bool behind, const HudLayout& hud, bool cut = false,
                                        const std::vector<HudRect>& panels = {}, float radius = 0);

/// Moves a box of `size` centred at `centre` the least needed to lie inside `area`
/// (centred on it when it is larger).
glm::vec2 KeepInside(glm::vec2 centre, glm::vec2 size, const HudRect& area);

/// Where the carried stack's "n/max" badge of half size `half` goes, its stack's top at `top`
/// (window points): beside it on the right, `side` points off, or else on the left, whichever
/// comes within `gap` of none of `avoid` (a queued customer's wish, a shelf's count); where both
/// do, raised on the right over what it meets, `gap` apart. Always inside `picture`.
glm::vec2 PlaceBadge(glm::vec2 top, glm::vec2 half, float side, float gap, const std::vector<HudRect>& avoid,
                     const HudRect& picture);

/// Whether the stack's badge of half size `half` is drawn at all: while its stack's top `top`
/// lies in the picture or within a badge of its edge (then pulled inside). Farther out, as when
/// a showcase has the camera away from the player, it is left out rather than pinned to the edge.
bool BadgeShows(glm::vec2 top, glm::vec2 half, const HudRect& picture);

/// Where a floating "+N" of text size `text` goes, given the point it is placed at (window
/// points): its bottom there, so a player standing on the spot keeps his head in view; its
/// middle there where that would lie on one of `labels` (the world's) and the middle would
/// not. `box` is what must stay inside `picture`.
glm::vec2 PlacePop(glm::vec2 at, glm::vec2 text, glm::vec2 box, const std::vector<HudRect>& labels,
                   const HudRect& picture);

/// A world label's text height in window points: its size in metres (`fontSize` hundredths of a
/// metre times `scaleY`) at `perMetre` points a metre, but never below 1.7 % of the picture's
/// long side (~16 px at 960, in portrait and landscape alike): the play camera sees ~18 m across,
/// where a hint sized in metres would be a few pixels.
/// Both the edge pull and the drawing use it, so what is pulled inside is what is drawn.
float WorldLabelSize(float fontSize, float scaleY, float perMetre, float pictureLongSide);

/// How a floating "+N" / "-N" (or an upgrade's "Level 2") is drawn: it pops in past full size
/// and settles (`sinceStart` seconds after it appeared), gives a small kick for each unit that
/// joins it, and once no more come (`sinceLast` seconds after the last) rises and fades over
/// `life`. Its text is at least 4.2 % of the picture's long side (~40 px at 960): a metric size
/// would be ~16 px at the play camera's 18 m view, too small to read over a busy store.
struct PopLook {
    float size = 0;   // text height, window points
    float rise = 0;   // metres above where it started
    float alpha = 0;  // 0..1
};
PopLook PopAt(float sinceStart, float sinceLast, float life, float perMetre, float pictureLongSide);

}  // namespace render

#include <string>
#include <utility>
#include <vector>

namespace render {

/// A line the game wants the player to read (a save that is not being kept, say).
struct HudNotice {
    std::string id, text;
};

/// A place the game points the player at: a tutorial marker, or the next goal.
struct HudGuide {
    glm::vec3 position{0};  // world metres: where it is drawn (a marker's cone)
    bool goal = false;      // the gentle next-goal pointer (drawn over the place too)
    bool cut = false;       // a marker that would not be wholly in the picture: not drawn, pointed at
};

/// A thing just bought or upgraded: the UI celebrates it where it is.
struct HudCelebration {
    glm::vec3 position{0};
    std::string text;  // "Level 2" for an upgrade; empty for an unlock
    float age = 0;     // seconds since it happened
    /// Drawn scaled for a moment (never moved): the tile bounces, what it opened grows in.
    std::vector<const engine::GameObject*> objects;
    bool grow = false;  // objects grow in from small (what opened) rather than bounce
};

/// A "+N" / "-N" rising over a place in the world (money collected at a pile, paid into a tile).
struct HudPop {
    glm::vec3 position{0};
    int amount = 0;
    float age = 0;    // seconds since the last unit joined it
    float since = 0;  // seconds since it appeared
};

/// What the app reads from the game for the HUD each frame (the window never asks the game).
struct HudWorld {
    /// Given by the window before the read: its HUD's panels as last drawn (HudPanels for a
    /// 1:1 picture: screen pixels, origin top-left), for markers to keep out from under.
    std::vector<HudRect> panels;
    bool hasPlayer = false;
    glm::vec3 player{0};  // the player's feet
    int money = 0;
    bool hasMoney = false;
    int carried = 0, carryMax = 0;
    glm::vec3 stackTop{0};  // over the carried stack, world metres
    std::vector<HudGuide> guides;
    std::vector<HudCelebration> celebrations;
    std::vector<HudPop> pops;
    /// Presentation only: objects drawn moved by this much (world metres) this frame, so the
    /// things at one spot read apart (a tile's price on the tile, its marker over it).
    std::vector<std::pair<const engine::GameObject*, glm::vec3>> drawMoves;
    /// Presentation only: objects drawn scaled by this much this frame (an item landing on
    /// the stack punches out and back).
    std::vector<std::pair<const engine::GameObject*, float>> drawScales;
    /// Presentation only: objects not drawn this frame (a marker the edge arrow points at).
    std::vector<const engine::GameObject*> drawHidden;
    /// Plants of a poisoned field: drawn withered while it lasts.
    std::vector<const engine::GameObject*> sickPlants;
};

}  // namespace render
