// UiRenderer: the UI pass, drawn with Dear ImGui over the 3D picture — world canvases at
// their objects' projected positions, screen canvases at their anchors, sprites drawn in
// code (item icons, joystick, rings, bars, arrows), particle bursts, the settings button
// with the haptics toggle, reload and new game, the notices, the guides and the feedback
// (pops, confetti, counts), and the F1 inspector. It reads the scene only;
// clicks on the game's controls come back as UiActions for the window to pass on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/services/Audio.h"
#include "render/HudLayout.h"
#include "render/PointerMapping.h"
#include "render/SceneSnapshot.h"
#include "render/Sprites.h"

struct ImFont;
struct ImDrawList;

namespace engine {
class GameObject;
class World;
class UIImage;
class TextLabel;
}  // namespace engine

namespace render {

/// Where the game's picture is in the window this frame.
struct UiFrame {
    const SceneSnapshot* scene = nullptr;
    Letterbox box;            // window points
    glm::vec2 screenSize{1};  // the game's screen, pixels
    bool pointerHeld = false;
    glm::vec2 pressAt{0};           // screen pixels, where the pointer last went down
    const HudWorld* hud = nullptr;  // what the app read from the game, if anything
    std::vector<HudNotice> notices;
};

/// What the player asked of the game through the window's own controls.
struct UiActions {
    bool toggleHaptics = false;
    bool reload = false;
    bool newGame = false;
    std::vector<std::string> dismissed;  // notices the player closed
    /// The sound settings changed to `sound`.
    bool soundChanged = false;
    engine::AudioSettings sound;
    /// A button was pressed (its click sound).
    bool clicked = false;
};

/// The game's controls the app wired up (a control without a hook is not shown).
struct UiControls {
    bool hasHaptics = false;
    bool hapticsOn = false;
    bool hasReload = false;
    bool hasNewGame = false;
    bool hasSound = false;
    engine::AudioSettings sound;
    /// Opens the settings panel as if its button were pressed.
    bool openSettings = false;
};

/// Draws the UI with ImGui; needs a current ImGui context.
class UiRenderer {
public:
    /// Adds the UI fonts to the current ImGui context's atlas (before the backend builds it).
    /// pixelScale is drawable pixels per window point. Missing font files fall back to
    /// ImGui's own font, with a message on stderr.
    void LoadFonts(float pixelScale);

    /// Canvases and particles, under any ImGui window.
    void DrawScene(const UiFrame& frame);
    /// The HUD's panels and settings button as last drawn (window points).
    const std::vector<HudRect>& Panels() const { return panels_; }
    /// The settings button and its popup.
    UiActions DrawControls(const UiFrame& frame, const UiControls& controls);
    /// The live inspector; *open goes false when its window is closed.
    void DrawInspector(engine::World& world, bool* open);
    /// The sprite styles content declares.
    void SetSprites(SpriteTable sprites) { sprites_ = std::move(sprites); }

private:
    struct Burst {
        int playCount = -1;
        double start = 0;
        uint64_t seen = 0;
    };
    void DrawImage(ImDrawList* dl, const engine::UIImage& image, glm::vec2 centre, glm::vec2 size, uint32_t key) const;
    void DrawLabel(ImDrawList* dl, const engine::TextLabel& label, glm::vec2 centre, float size) const;
    void DrawParticles(ImDrawList* dl, const UiFrame& frame);
    void DrawObjectTree(engine::GameObject& o);
    void DrawGuides(ImDrawList* dl, const UiFrame& frame, const HudLayout& hud);
    void DrawFeedback(ImDrawList* dl, const UiFrame& frame, const HudLayout& hud);
    void DrawNotices(const UiFrame& frame, const HudLayout& hud, UiActions& actions);
    std::vector<HudRect> panels_;      // this frame's HUD panels and settings button, window points
    std::vector<HudRect> worldBoxes_;  // this frame's world labels and icons, window points
    /// A screen label's number changed: how much, and when (for its bump and its "+N").
    struct Change {
        long long value = 0;
        bool known = false;
        long long delta = 0;
        double at = -1e9;
        glm::vec2 where{0};  // window points, where it was last drawn
        float size = 0;
        bool world = false;
        uint64_t seen = 0;
    };
    /// Notes the label's number and gives the bump scale to draw it at.
    float TrackNumber(uint32_t key, const std::string& text, glm::vec2 at, float size, bool world);

    ImFont* uiFont_ = nullptr;
    ImFont* labelFont_ = nullptr;
    SpriteTable sprites_;
    double time_ = 0;
    std::map<uint64_t, Burst> bursts_;
    uint64_t stamp_ = 0;
    engine::Ref<engine::GameObject> selected_;
    bool confirmRestart_ = false;
    bool confirmNewGame_ = false;
    ImFont* hudFont_ = nullptr;
    std::map<uint32_t, Change> changes_;
    uint64_t labelStamp_ = 0;
};

}  // namespace render
