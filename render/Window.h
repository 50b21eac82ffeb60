// Window: the game as a player sees and touches it. An SDL2 window with an OpenGL 3.3 core
// context that draws a world's scene and UI, and feeds the world's Input service from the
// mouse, touch and keyboard. It only reads game state; controls that act on the game (the
// haptics toggle, reload, new game, notices) call the hooks the app sets.
//
// Typical use (see PumpEvents for what each frame does):
//   render::Window window;
//   if (!window.Open({}, &error)) -> run headless
//   while (window.PumpEvents(world)) { world.Frame(dt); window.Draw(world); }
//   window.Screenshot("shot.png", &error);
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <glm/glm.hpp>

#include "engine/services/Audio.h"
#include "render/HudLayout.h"
#include "render/Sprites.h"

namespace engine {
class World;
}

namespace render {

/// How the window opens.
struct WindowOptions {
    std::string title = "Farm Store";
    /// Window size in points (portrait by default); shrunk to fit the display if needed.
    int width = 540;
    int height = 960;
    /// Multisample anti-aliasing samples (0 = off), clamped to what the GPU offers.
    /// -1 picks: 4 on a graphics card, none on a software renderer (llvmpipe), where
    /// multisampling multiplies the cost of every pixel.
    int msaaSamples = -1;
    bool vsync = true;
    /// Opens the window hidden (tests, screenshots).
    bool hidden = false;
    /// Keeps each finished frame in a picture of its own, which Screenshot reads after the
    /// frame is shown. -1: in hidden windows only; a shown window draws straight into
    /// itself, which saves a full-window copy every frame.
    int keepFrames = -1;
    /// Accept SDL's offscreen driver when there is no display (screenshots, benchmarks).
    /// Off by default: a player without a display wants the headless fallback instead.
    bool allowOffscreen = false;
    /// Opens the sound device and plays the world's sounds (the game's own window; pictures
    /// and tests leave it off). Without a device the window plays silently, saying so once.
    bool audio = false;

    /// Gives the window the screen's shape with its long side `longSide` points: the default
    /// 1080 x 1920 screen keeps 540 x 960, and a landscape screen gets a landscape window (and
    /// picture) instead of a strip letterboxed inside a portrait one.
    void FitToScreen(int screenWidth, int screenHeight, int longSide = 960) {
        if (screenWidth <= 0 || screenHeight <= 0) return;
        const double k = static_cast<double>(longSide) / std::max(screenWidth, screenHeight);
        width = std::max(1, static_cast<int>(screenWidth * k + 0.5));
        height = std::max(1, static_cast<int>(screenHeight * k + 0.5));
    }
};

/// Pointer actions a test can push through the window's own event queue.
enum class MouseAction { Down, Move, Up };
/// Keys a test can push: the virtual joystick's, Esc, F1.
enum class Key { Up, Down, Left, Right, W, A, S, D, Escape, F1 };

/// A game window: events in, scene and UI out.
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window and its GL context. False with one line in *error when there is no
    /// display or no OpenGL 3.3; the window is then closed and may be opened again.
    bool Open(const WindowOptions& options, std::string* error);
    bool IsOpen() const;
    void Close();

    /// Handles the window's events and feeds world's Input service:
    ///  - the left mouse button and the first finger are the pointer (press and drag);
    ///  - WASD and the arrow keys drag a virtual joystick (see KeyDrag);
    ///  - F1 toggles the inspector; Esc or closing the window returns false (quit).
    /// Presses on the window's own controls (settings, inspector) do not reach the game.
    /// Also runs the hooks clicked in the last Draw and makes a connected game controller
    /// the world's haptics sink (rumble).
    bool PumpEvents(engine::World& world);

    /// Loads the named models from dir (content/models) for drawing, each once; false with
    /// one line in *error naming the file at the first missing or broken one.
    bool LoadModels(const std::string& dir, const std::set<std::string>& names, std::string* error);
    /// Draws the loaded models (the default) or only the primitives beneath them, so a
    /// benchmark can weigh the models' cost frame by frame under the same load.
    void SetDrawModels(bool on);
    /// Draws the floating joystick under a held pointer (the default), or never: a picture
    /// for the store's page shows the store, not the finger that plays it.
    void SetTouchOverlay(bool shown);
    /// How the UI draws each sprite name (content's sprite table).
    void SetSprites(SpriteTable sprites);

    /// Draws the scene and its UI and shows the frame.
    void Draw(engine::World& world);
    /// Waits until the GPU has finished the last frame (benchmarks).
    void Finish();

    /// Writes the last frame drawn (the game's picture, without letterbox bars) to a PNG;
    /// only a window that keeps its frames can (see WindowOptions::keepFrames).
    bool Screenshot(const std::string& pngPath, std::string* error);

    /// Drawable size in pixels (larger than the window's points on high-DPI screens).
    glm::ivec2 DrawableSize() const;
    /// Window size in points (the unit of mouse positions).
    glm::ivec2 WindowSize() const;
    bool InspectorVisible() const;
    void SetInspectorVisible(bool visible);
    /// Short description of the GL renderer ("llvmpipe (LLVM 15.0.6, 256 bits)").
    std::string RendererName() const;
    /// Multisample anti-aliasing samples in use (0 = off).
    int MsaaSamples() const;

    /// Pushes a mouse event (window points, origin top-left) into the window's event queue;
    /// PumpEvents then handles it exactly like a real one.
    void SimulateMouse(MouseAction action, float x, float y);
    void SimulateKey(Key key, bool down);
    /// Opens the settings panel at the next Draw, as a press of its button would.
    void OpenSettings();
    /// Pushes a focus change of the window (sound pauses while it is away).
    void SimulateFocus(bool gained);

    /// The sound driver playing the world's sounds ("pulseaudio", "disk", ...), or "" when
    /// the window plays none.
    std::string AudioDriver() const;
    bool AudioPaused() const;

    // ---- hooks into the game (set by the app; a null hook hides its control) -----------
    /// Reads whether haptics are on, for the toggle's state.
    std::function<bool()> isHapticsOn;
    /// Called when the player flips the haptics toggle.
    std::function<void()> onToggleHaptics;
    /// Called when the player confirms "Reload" (the store's scene loaded again).
    std::function<void()> onReload;
    /// Called when the player confirms "New game" (progress set aside, settings kept).
    std::function<void()> onNewGame;
    /// Reads what the HUD shows of the game this frame (money, guides, celebrations).
    std::function<void(HudWorld&)> readHud;
    /// The notices to show, and what to do when the player closes one.
    std::function<std::vector<HudNotice>()> notices;
    std::function<void(const std::string&)> onDismissNotice;
    /// Called with the sound settings the player chose in the panel.
    std::function<void(const engine::AudioSettings&)> onSoundSettings;
    /// Called when the player presses one of the window's buttons (its click sound).
    std::function<void()> onButton;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
