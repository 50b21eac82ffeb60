/*
 * Runs the game's window: SDL gives the window and input, OpenGL draws the 3D picture and Dear
 * ImGui lays the UI over it. Open builds these in stages and Close undoes whatever stages were
 * reached. A frame is PumpEvents and then Draw: the first runs the hooks queued by the previous
 * Draw and turns SDL events into the one pointer of engine::Input, the second collects a snapshot
 * of the world, renders it into the letterbox, draws the UI and queues the hooks of any controls
 * clicked. HUD panel positions travel the other way, from one Draw into the HUD reading of the
 * next. The Simulate calls only push SDL events, so they take effect at the next PumpEvents, by
 * the same route as real input.
 */
#include "render/Window.h"

#include <SDL.h>

// Must come before glext.h is included: it makes that header declare the newer GL functions, such
// as glGenFramebuffers, which are then called directly, without a loader.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "engine/services/Input.h"
#include "render/AudioOut.h"
#include "render/ModelLibrary.h"
#include "render/PointerMapping.h"
#include "render/SceneRenderer.h"
#include "render/SceneSnapshot.h"
#include "render/UiRenderer.h"

namespace render {

namespace {

constexpr glm::vec4 kBarColor{0.09f, 0.1f, 0.11f, 1};
// Marks mouse events pushed by SimulateMouse. While a simulated press is held it owns the
// pointer: the real mouse (under a virtual display, wherever it happens to be) is ignored.
constexpr Uint32 kSimulatedMouse = 0x5EED;

// SDL_GetError gives an empty string when no error is set, so that case gets words of its own and
// a message never ends in empty brackets.
std::string SdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown SDL error";
}

// The controller haptics go to; shared with the world's haptics sink, which may outlive
// the window.
struct Rumble {
    // Owned here: opened by OpenController and closed by CloseController. Null means no
    // controller, and Play then does nothing.
    SDL_GameController* pad = nullptr;

    // Strengths are fractions from 0 to 1, scaled to SDL's 16-bit range for the low and high
    // frequency motors. MediumImpact, for instance, becomes 26214 and 32767 for 45 ms.
    void Play(engine::HapticPreset preset) const {
        if (!pad) return;
        struct Pulse {
            float low, high;
            Uint32 ms;
        };
        Pulse p{0, 0, 0};
        using P = engine::HapticPreset;
        switch (preset) {
            // Returns instead of sending a zero pulse, because a rumble call replaces the one
            // still playing and zero strength would stop it.
            case P::None:
                return;
            case P::Selection:
                p = {0.10f, 0.20f, 20};
                break;
            case P::LightImpact:
                p = {0.20f, 0.30f, 30};
                break;
            case P::MediumImpact:
                p = {0.40f, 0.50f, 45};
                break;
            case P::HeavyImpact:
                p = {0.80f, 0.90f, 60};
                break;
            case P::RigidImpact:
                p = {0.60f, 1.00f, 30};
                break;
            case P::SoftImpact:
                p = {0.50f, 0.30f, 60};
                break;
            case P::Success:
                p = {0.30f, 0.60f, 80};
                break;
            case P::Warning:
                p = {0.50f, 0.50f, 120};
                break;
            case P::Failure:
                p = {0.80f, 0.60f, 180};
                break;
        }
        SDL_GameControllerRumble(pad, static_cast<Uint16>(p.low * 65535), static_cast<Uint16>(p.high * 65535), p.ms);
    }
};

}  // namespace

// All the state behind Window. The handles and the flags beside them record how far Open got, so
// Close can take down a window that was only half built.
struct Window::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // The SDL subsystems this window started, as SDL_INIT_ bits. SDL counts their users, so Close
    // gives back exactly these and leaves others running.
    Uint32 sdlSystems = 0;
    ImGuiContext* imgui = nullptr;
    bool imguiSdl = false, imguiGl = false;
    bool sceneUp = false;

    SceneRenderer scene;
    UiRenderer ui;
    SceneCollector collector;
    ModelLibrary models;
    SceneSnapshot snapshot;
    HudWorld hud;
    std::vector<HudRect> panelsOnScreen;  // the HUD's panels as last drawn, screen pixels (origin top-left)

    // Render targets: `final` holds the finished picture (what screenshots read) in a window
    // that keeps its frames; other windows draw into their own back buffer (`Out` is 0).
    // With multisampling the scene is drawn into its own target and resolved into the
    // output; without, straight into it (the window's back buffer has a depth buffer).
    bool keep = false;
    // Zero means not made. The depth buffer is attached to whichever of the two framebuffers the
    // scene is drawn into.
    GLuint msaaFbo = 0, msaaColor = 0, depth = 0, finalFbo = 0, finalColor = 0;
    // Zero when there are no targets. EnsureTargets asks for at least 1 x 1, so zero never matches
    // and always leads to a rebuild.
    glm::ivec2 targetSize{0};
    int samples = 0;
    glm::ivec4 pictureRect{0};  // the game's picture in the last frame (pixels, origin bottom-left)
    bool hasFrame = false;

    // Pointer sources: at most one holds the game's pointer at a time.
    KeyDrag keys;
    // True for a simulated press as well as a real one; simulatedHeld is only set together with it
    // and tells the two apart.
    bool mouseHeld = false;
    bool simulatedHeld = false;
    // The simulated mouse as the window's UI sees it: its backend reads the real mouse's state,
    // which simulated events never change.
    bool simulatedSeen = false, simulatedDown = false;
    glm::vec2 simulatedAt{0};
    bool fingerHeld = false;
    SDL_FingerID finger = 0;
    std::array<bool, 8> moveKeys{};  // up, down, left, right, w, s, a, d
    bool inspector = false;
    // A request for one frame: the next Draw takes it and sets it back to false.
    bool openSettings = false;
    bool touchOverlay = true;
    std::vector<std::function<void()>> pending;  // hooks clicked in the last Draw

    std::shared_ptr<Rumble> rumble = std::make_shared<Rumble>();
    // Shared with the world's audio service, which may outlive the window.
    std::shared_ptr<AudioOut> audio = std::make_shared<AudioOut>();
    std::string rendererName;

    // The window's size in points, the unit of mouse events and ImGui. On a high-density display
    // it is smaller than Drawable: 400 points may be 800 pixels.
    glm::vec2 WindowPoints() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    // The size in real pixels, which GL targets, viewports and scissors need.
    glm::ivec2 Drawable() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {w, h};
    }

    // Needs the window's GL context current. Names and size go back to zero, so a second call does
    // nothing and the next EnsureTargets builds afresh.
    void FreeTargets() {
        if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
        if (finalFbo) glDeleteFramebuffers(1, &finalFbo);
        if (msaaColor) glDeleteRenderbuffers(1, &msaaColor);
        if (depth) glDeleteRenderbuffers(1, &depth);
        if (finalColor) glDeleteTextures(1, &finalColor);
        msaaFbo = finalFbo = msaaColor = depth = finalColor = 0;
        targetSize = glm::ivec2(0);
    }

    GLuint Out() const { return keep ? finalFbo : 0; }
    GLuint SceneTarget() const { return msaaFbo ? msaaFbo : Out(); }

    // Replaces the render targets. `targetSize` and `samples` change only on success: after a
    // failure the size stays zero from FreeTargets, the partly made objects wait for the next
    // FreeTargets, and `samples` still holds the old wish for EnsureTargets to report.
    bool MakeTargets(glm::ivec2 size, int wantSamples) {
        FreeTargets();
        bool ok = true;
        // There is nothing to allocate here, but the size must still be noted, as Draw takes its
        // framebuffer size from `targetSize`.
        if (!keep && wantSamples == 0) {  // all in the window's own buffers
            targetSize = size;
            samples = 0;
            return true;
        }
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // With 0 samples this is ordinary single-sample storage. Otherwise the count must equal
        // that of the colour buffer below, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wantSamples, GL_DEPTH_COMPONENT24, size.x, size.y);
        if (wantSamples > 0) {
            glGenRenderbuffers(1, &msaaColor);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, wantSamples, GL_RGBA8, size.x, size.y);
            glGenFramebuffers(1, &msaaFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (keep) {  // a copy the screenshot reads back
            glGenTextures(1, &finalColor);
            glBindTexture(GL_TEXTURE_2D, finalColor);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The default minifying filter expects mipmaps, and this texture has only its base
            // level.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            glGenFramebuffers(1, &finalFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, finalColor, 0);
            // Without multisampling the scene is drawn straight into this framebuffer, so it needs
            // the depth buffer. With it, this one only receives resolved colour.
            if (wantSamples == 0)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            // Keeps an earlier failure of the multisampled framebuffer from being hidden by
            // success here.
            ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        if (ok) {
            targetSize = size;
            samples = wantSamples;
        }
        return ok;
    }

    // Makes the targets follow the window's size; cheap when nothing changed. If the retry without
    // multisampling works, MakeTargets stores 0 in `samples`, so later resizes don't try
    // multisampling again. If everything fails, `targetSize` is left zero and the next Draw tries
    // once more.
    bool EnsureTargets() {
        // A window can report a zero size, which GL can't make a complete framebuffer from.
        const glm::ivec2 size = glm::max(Drawable(), glm::ivec2(1));
        if (size == targetSize) return true;
        if (MakeTargets(size, samples)) return true;
        // Some drivers refuse multisampling at some sizes; a sharp-edged picture beats none.
        if (samples > 0) {
            std::fprintf(stderr, "render: %d x MSAA unavailable at %d x %d; drawing without it\n", samples, size.x,
                         size.y);
            if (MakeTargets(size, 0)) return true;
        }
        return false;
    }

    // Lets go of everything held, so the game never keeps a drag whose release won't come. Mouse
    // and finger share one PointerUp, since only one of them holds the pointer. With the flags
    // cleared, a late real release is ignored, and with the keys cleared PumpEvents doesn't start
    // the movement again.
    void ReleasePointer(engine::Input& input) {
        if (mouseHeld || fingerHeld) input.PointerUp();
        mouseHeld = fingerHeld = simulatedHeld = false;
        keys.Cancel(input);
        moveKeys.fill(false);
    }

    // The first controller that opens is kept and others are ignored. The check on `pad` also
    // matters because SDL can announce a controller as added after Open has already opened it.
    void OpenController(int index) {
        if (rumble->pad || !SDL_IsGameController(index)) return;
        rumble->pad = SDL_GameControllerOpen(index);
    }
    // The haptics sink may hold this same Rumble after the window is gone, so the pointer has to
    // be nulled: Play then does nothing instead of using a closed controller.
    void CloseController() {
        if (rumble->pad) SDL_GameControllerClose(rumble->pad);
        rumble->pad = nullptr;
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { Close(); }

bool Window::IsOpen() const { return impl_->window != nullptr; }

// Starts by closing, so it can be called on an open window. Each failure leaves through `fail`,
// which undoes the finished stages. Missing controllers or sound don't count as failures; the game
// runs without them.
bool Window::Open(const WindowOptions& options, std::string* error) {
    Close();
    Impl& d = *impl_;
    d.options = options;
    // The text is put together by the caller before Close runs, so SDL's message is still the one
    // from the step that failed.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Close();
        return false;
    };

    // Without a Wayland session, probing for one only prints noise; leave SDL's own choice
    // alone when the user made one.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, options.allowOffscreen ? "x11,kmsdrm,offscreen" : "x11,kmsdrm");
    // A busy X server now and then refuses a connection for a moment: try again shortly.
    const char* display = std::getenv("DISPLAY");
    // With DISPLAY set there are three tries, with waits of 100 ms and 200 ms between them.
    // Without it, waiting can't help and the first failure is final.
    for (int attempt = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++attempt) {
        if (!display || !*display || attempt == 3) return fail("no display to open a window on (" + SdlError() + ")");
        SDL_Delay(100 * static_cast<Uint32>(attempt));
    }
    d.sdlSystems |= SDL_INIT_VIDEO;
    // With no display SDL quietly falls back to drawing offscreen; a player would see nothing.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Naming the driver in the environment counts as asking for it: SDL_VIDEODRIVER=offscreen is
    // accepted even when the options don't allow offscreen. The whole value must match the driver
    // in use.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool askedFor = asked && driver == asked;
    if ((driver == "offscreen" || driver == "dummy") && !options.allowOffscreen && !askedFor)
        return fail("no display to open a window on (set DISPLAY, or run under xvfb-run)");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) d.sdlSystems |= SDL_INIT_GAMECONTROLLER;
    if (options.audio) {
        std::string why;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            d.sdlSystems |= SDL_INIT_AUDIO;
            d.audio->Open(&why);
        } else {
            why = SdlError();
        }
        // Once per run: a player without speakers needs telling only once.
        static bool told = false;
        if (!d.audio->IsOpen() && !told) {
            told = true;
            std::fprintf(stderr, "farmstore: no audio device (%s); playing without sound\n", why.c_str());
        }
    }

    // These attributes only affect windows and contexts created afterwards, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Samples live in our own targets; the window's back buffer needs depth only when the
    // scene is drawn straight into it.
    d.keep = options.keepFrames > 0 || (options.keepFrames < 0 && options.hidden);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, d.keep ? 0 : 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    // Keep the phone shape but fit the display's usable area.
    int w = std::max(options.width, 64), h = std::max(options.height, 64);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // One factor for both sides keeps the shape, and the 1.0 keeps a small window from being
        // enlarged. 720 x 1280 on a usable 1920 x 960 gives min(1, 2.67, 0.75) = 0.75, so the
        // window is 540 x 960.
        const double k = std::min({1.0, static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h});
        w = static_cast<int>(w * k);
        h = static_cast<int>(h * k);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    d.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!d.window) return fail("cannot open a window (" + SdlError() + ")");
    d.gl = SDL_GL_CreateContext(d.window);
    if (!d.gl) return fail("cannot get an OpenGL 3.3 core context (" + SdlError() + ")");
    SDL_GL_MakeCurrent(d.window, d.gl);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Version 3.2 counts as 32 and is refused, 4.0 counts as 40 and passes. If the driver doesn't
    // know these queries, both stay 0 and it is refused too.
    if (major * 10 + minor < 33)
        return fail("OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " found; 3.3 is needed");
    const auto* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    d.rendererName = glRenderer ? glRenderer : "";
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);  // refused on some displays; then we just run free

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int samples = options.msaaSamples;
    // A negative setting means choose here: none for renderers whose name shows they run on the
    // CPU, where each extra sample is costly, and 4 for the rest.
    if (samples < 0) {
        std::string name = d.rendererName;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool software = name.find("llvmpipe") != std::string::npos ||
                              name.find("softpipe") != std::string::npos || name.find("swrast") != std::string::npos ||
                              name.find("software") != std::string::npos ||
                              name.find("swiftshader") != std::string::npos;
        samples = software ? 0 : 4;
    }
    // Only the starting count: 8 asked for with a driver limit of 4 gives 4, and EnsureTargets may
    // still drop it to 0.
    d.samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
    std::string why;
    if (!d.scene.Init(&why)) return fail("OpenGL: " + why);
    // Set only after Init succeeded, so Close shuts down the scene renderer only if it started.
    d.sceneUp = true;

    IMGUI_CHECKVERSION();
    d.imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(d.imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written into the player's working folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = style.PopupRounding = style.FrameRounding = 6;
    const glm::vec2 points = d.WindowPoints();
    // Pixels per point, so fonts are made sharp for the display: 800 pixels across 400 points
    // gives 2. A zero width falls back to 1 instead of dividing by zero.
    const float pixelScale = points.x > 0 ? static_cast<float>(d.Drawable().x) / points.x : 1.0f;
    d.ui.LoadFonts(pixelScale);
    // The two results are kept apart because Close must shut down only the backend that started.
    d.imguiSdl = ImGui_ImplSDL2_InitForOpenGL(d.window, d.gl);
    d.imguiGl = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!d.imguiSdl || !d.imguiGl) return fail("cannot start the UI on this OpenGL context");

    // Covers controllers plugged in before the window opened. The ones that come later arrive as
    // events in PumpEvents.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) d.OpenController(i);
    // Made now rather than in the first Draw, so a refusal is reported as an error of Open.
    if (!d.EnsureTargets()) return fail("OpenGL: cannot make the window's render targets");
    d.hasFrame = false;
    return true;
}

// Works on a window that is open, half open or never opened, and may be called again. The order is
// the reverse of Open: users of the GL context go before the context, and the context before the
// window.
void Window::Close() {
    Impl& d = *impl_;
    // The GL deletions below act on the current context, which may be another one by now.
    if (d.window && d.gl) SDL_GL_MakeCurrent(d.window, d.gl);
    if (d.imgui) {
        ImGui::SetCurrentContext(d.imgui);
        // The backends keep their data with the ImGui context, so they are shut down before it is
        // destroyed.
        if (d.imguiGl) ImGui_ImplOpenGL3_Shutdown();
        if (d.imguiSdl) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(d.imgui);
        d.imgui = nullptr;
        d.imguiGl = d.imguiSdl = false;
    }
    if (d.gl) {
        if (d.sceneUp) d.scene.Shutdown();
        d.FreeTargets();
        SDL_GL_DeleteContext(d.gl);
        d.gl = nullptr;
    }
    d.sceneUp = false;
    // The world may still hold this object as its sink, so it is closed rather than freed, and
    // closed before its SDL subsystem goes.
    d.audio->Close();
    d.CloseController();
    if (d.window) SDL_DestroyWindow(d.window);
    d.window = nullptr;
    if (d.sdlSystems) SDL_QuitSubSystem(d.sdlSystems);
    d.sdlSystems = 0;
    // Ends SDL entirely only when no subsystem is left in use, so other users of SDL in the
    // process aren't cut off.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    d.hasFrame = false;
    d.mouseHeld = d.fingerHeld = d.simulatedHeld = false;
    d.keys = KeyDrag();
    d.moveKeys.fill(false);
    // Hooks still waiting from the last Draw are dropped without being called.
    d.pending.clear();
}

// Call before Draw in each frame. Returns false if the window isn't open or the player asked to
// quit; the rest of the queue is still handled in that case. Mouse, finger and keys compete for
// one game pointer, and the first to take it keeps it until released.
bool Window::PumpEvents(engine::World& world) {
    Impl& d = *impl_;
    if (!d.window) return false;
    ImGui::SetCurrentContext(d.imgui);

    // Hooks clicked during the last Draw run here, outside drawing, before the frame.
    std::vector<std::function<void()>> calls;
    // Moved to a local list first, so each hook runs once and the loop doesn't depend on what
    // happens to `pending` meanwhile.
    calls.swap(d.pending);
    for (auto& call : calls)
        if (call) call();

    engine::Input& input = world.Service<engine::Input>();
    const glm::vec2 screen = input.ScreenSize();
    // Events come in window points while the game works in its own screen pixels, so positions
    // pass through the letterbox of the current window size.
    const Letterbox box = FitLetterbox(d.WindowPoints(), screen);
    const auto toScreen = [&](float x, float y) { return WindowToScreen({x, y}, box, screen); };
    // The sink captures this shared copy, not the window, so it stays valid if the world outlives
    // the window. It is set on each pump, so a different world passed in gets connected as well.
    std::shared_ptr<Rumble> rumble = d.rumble;
    world.Service<engine::Haptics>().SetSink([rumble](engine::HapticPreset p) { rumble->Play(p); });
    if (d.audio->IsOpen()) world.Service<engine::Audio>().SetSink(d.audio);

    // Whether ImGui's own windows were under the pointer at the last frame.
    const bool uiHasMouse = ImGui::GetIO().WantCaptureMouse;
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // ImGui sees each event first, including those the game goes on to ignore.
        ImGui_ImplSDL2_ProcessEvent(&e);
        if ((e.type == SDL_MOUSEMOTION && e.motion.which == kSimulatedMouse) ||
            ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.which == kSimulatedMouse)) {
            // Stays true from the first simulated event on; from then Draw gives ImGui the
            // position and button noted here.
            d.simulatedSeen = true;
            if (e.type == SDL_MOUSEMOTION) {
                d.simulatedAt = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            } else {
                d.simulatedAt = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                d.simulatedDown = e.type == SDL_MOUSEBUTTONDOWN;
            }
        }
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
                // A key or button released while away would never arrive.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !d.simulatedHeld) d.ReleasePointer(input);
                // Sound stops while the player is elsewhere and comes back with them.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) d.audio->SetPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) d.audio->SetPaused(false);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                // Index into `moveKeys`, or -1 for a key that doesn't move. Arrow and letter have
                // separate slots, so letting go of W while Up is still down doesn't stop the
                // movement.
                int slot = -1;
                switch (e.key.keysym.sym) {
                    case SDLK_UP:
                        slot = 0;
                        break;
                    case SDLK_DOWN:
                        slot = 1;
                        break;
                    case SDLK_LEFT:
                        slot = 2;
                        break;
                    case SDLK_RIGHT:
                        slot = 3;
                        break;
                    case SDLK_w:
                        slot = 4;
                        break;
                    case SDLK_s:
                        slot = 5;
                        break;
                    case SDLK_a:
                        slot = 6;
                        break;
                    case SDLK_d:
                        slot = 7;
                        break;
                    case SDLK_ESCAPE:
                        if (down) quit = true;
                        break;
                    case SDLK_F1:
                        // Auto-repeat is skipped, or holding F1 would make the inspector flicker.
                        if (down && !e.key.repeat) d.inspector = !d.inspector;
                        break;
                    default:
                        break;
                }
                if (slot >= 0) d.moveKeys[static_cast<size_t>(slot)] = down;
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches. The finger cases handle those, so
                // taking them here would count a touch twice.
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
                if (d.simulatedHeld && e.button.which != kSimulatedMouse) break;
                // A press over an ImGui window belongs to the UI, and one made while another
                // source holds the pointer is dropped, simulated presses included.
                if (uiHasMouse || d.keys.Active() || d.fingerHeld || d.mouseHeld) break;
                d.mouseHeld = true;
                d.simulatedHeld = e.button.which == kSimulatedMouse;
                {
                    const glm::vec2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    input.PointerDown(p.x, p.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (d.simulatedHeld && e.motion.which != kSimulatedMouse) break;
                // The game hears of movement only during a press; hovering isn't passed on.
                if (d.mouseHeld && e.motion.which != SDL_TOUCH_MOUSEID) {
                    const glm::vec2 p = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                    input.PointerMove(p.x, p.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (d.simulatedHeld && e.button.which != kSimulatedMouse) break;
                // Unlike the press, the release isn't checked against the UI: a drag that ends
                // over an ImGui window must still end for the game.
                if (e.button.button == SDL_BUTTON_LEFT && d.mouseHeld && e.button.which != SDL_TOUCH_MOUSEID) {
                    const glm::vec2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    input.PointerUp(p.x, p.y);
                    d.mouseHeld = d.simulatedHeld = false;
                }
                break;
            case SDL_FINGERDOWN:
                if (uiHasMouse || d.keys.Active() || d.fingerHeld || d.mouseHeld) break;
                d.fingerHeld = true;
                d.finger = e.tfinger.fingerId;
                {
                    // Finger positions are fractions of the window, so they are turned into points
                    // first: 0.5 in a window 400 points wide is 200.
                    const glm::vec2 win = d.WindowPoints();
                    const glm::vec2 p = toScreen(e.tfinger.x * win.x, e.tfinger.y * win.y);
                    input.PointerDown(p.x, p.y);
                }
                break;
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                // Only the finger that made the press counts; others neither move nor release the
                // pointer.
                if (d.fingerHeld && e.tfinger.fingerId == d.finger) {
                    const glm::vec2 win = d.WindowPoints();
                    const glm::vec2 p = toScreen(e.tfinger.x * win.x, e.tfinger.y * win.y);
                    if (e.type == SDL_FINGERMOTION) {
                        input.PointerMove(p.x, p.y);
                    } else {
                        input.PointerUp(p.x, p.y);
                        d.fingerHeld = false;
                    }
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                d.OpenController(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // On removal `which` is an instance id, whereas on arrival it was a device index,
                // so the open controller's instance id is what gets compared.
                if (d.rumble->pad &&
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(d.rumble->pad)) == e.cdevice.which)
                    d.CloseController();
                break;
            default:
                break;
        }
    }

    // Done after the whole queue, so a mouse or finger press from this batch comes before the
    // keys.
    if (!d.mouseHeld && !d.fingerHeld) {
        const auto& k = d.moveKeys;
        // Opposite keys cancel and up is positive y: D with Up gives (1, 1), Left with Right gives
        // 0 across.
        const glm::ivec2 dir((k[3] || k[7] ? 1 : 0) - (k[2] || k[6] ? 1 : 0),
                             (k[0] || k[4] ? 1 : 0) - (k[1] || k[5] ? 1 : 0));
        d.keys.Update(dir, input);
    }
    return !quit;
}

// If loading fails, the function leaves before the collector and the renderer are pointed at the
// library.
bool Window::LoadModels(const std::string& dir, const std::set<std::string>& names, std::string* error) {
    Impl& d = *impl_;
    if (!d.models.Load(dir, names, error)) return false;
    d.collector.SetModels(&d.models);
    d.scene.SetModels(&d.models);
    return true;
}

void Window::SetSprites(SpriteTable sprites) { impl_->ui.SetSprites(std::move(sprites)); }

void Window::SetTouchOverlay(bool shown) { impl_->touchOverlay = shown; }

// Both sides are switched together so the snapshot and the renderer agree. The library stays
// loaded, so turning models back on reads no files.
void Window::SetDrawModels(bool on) {
    Impl& d = *impl_;
    d.collector.SetModels(on ? &d.models : nullptr);
    d.scene.SetModels(on ? &d.models : nullptr);
}

// Returns early, leaving the last picture on show, if the window isn't open or no render targets
// can be made. Hooks are never called with a click here, only queued, so a reload or new game
// can't change the world halfway through drawing it.
void Window::Draw(engine::World& world) {
    Impl& d = *impl_;
    if (!d.window) return;
    SDL_GL_MakeCurrent(d.window, d.gl);
    ImGui::SetCurrentContext(d.imgui);

    d.hud = HudWorld{};
    // These are the panels of the previous frame, since this frame's aren't laid out yet; on the
    // first frame the list is empty.
    d.hud.panels = d.panelsOnScreen;
    if (readHud) readHud(d.hud);
    // Presentation only: a bought tile bounces and what it opened grows in, drawn scaled.
    d.collector.drawScale.clear();
    for (const HudCelebration& c : d.hud.celebrations)
        for (const engine::GameObject* o : c.objects) {
            const float t = c.age;
            float k = 1;
            if (t < 0.45f) {
                const float u = t / 0.45f;  // out-back: from 0.2 past 1 and back
                const float s = 1.70158f * 1.3f;
                const float e = 1 + (s + 1) * std::pow(u - 1, 3.0f) + s * std::pow(u - 1, 2.0f);
                // `u` runs from 0 to 1 over 0.45 seconds. Something growing in starts at 0.2, is
                // about 1.12 halfway and settles at 1. A bounce is 1 + 0.25 * 1 * 0.5 = 1.125
                // halfway and is back at 1 by the end.
                k = c.grow ? 0.2f + 0.8f * e : 1 + 0.25f * std::sin(u * 3.14159265f) * (1 - u);
            }
            if (k != 1) d.collector.drawScale[o] = k;
        }
    // Later writes win: a scale given here replaces a celebration's, and a hidden object's 0 below
    // replaces both.
    for (const auto& [o, k] : d.hud.drawScales) d.collector.drawScale[o] = k;
    d.collector.drawOffset.clear();
    for (const auto& [o, by] : d.hud.drawMoves) d.collector.drawOffset[o] = by;
    for (const engine::GameObject* o : d.hud.drawHidden) d.collector.drawScale[o] = 0;
    d.collector.drawModel.clear();
    for (const engine::GameObject* o : d.hud.sickPlants) d.collector.drawModel[o] = "field_sick";
    // Must follow the overrides above, which the collector uses for this frame's snapshot.
    d.collector.Collect(world, d.snapshot);
    if (!d.EnsureTargets()) return;  // the window was resized to something the GPU refuses
    const glm::ivec2 fb = d.targetSize;
    const glm::vec2 points = d.WindowPoints();
    const glm::vec2 screen = world.Service<engine::Input>().ScreenSize();
    const Letterbox box = FitLetterbox(points, screen);
    // Framebuffer pixels per window point, used to bring the letterbox into pixels. With 800
    // pixels for 400 points it is 2, so an origin at 50 points lands on pixel 100.
    const glm::vec2 k = glm::vec2(fb) / glm::max(points, glm::vec2(1));
    const glm::ivec2 lo(static_cast<int>(std::lround(box.origin.x * k.x)),
                        static_cast<int>(std::lround(box.origin.y * k.y)));
    const glm::ivec2 size(static_cast<int>(std::lround(box.size.x * k.x)),
                          static_cast<int>(std::lround(box.size.y * k.y)));
    // The letterbox is measured from the top, GL from the bottom. With a framebuffer 1600 high, a
    // picture starting at 100 and 1400 high gets y = 1600 - 100 - 1400 = 100. Width and height
    // stay at least 1 so the rectangle is never empty.
    d.pictureRect = {lo.x, fb.y - lo.y - size.y, std::max(size.x, 1), std::max(size.y, 1)};

    // The scene in the letterbox. Only the picture is cleared and resolved: under a
    // software renderer every byte touched costs.
    const glm::ivec4 r = d.pictureRect;
    // If the picture fills the whole output there are no bars, and this extra clear is saved.
    const bool bars = r != glm::ivec4(0, 0, fb.x, fb.y);
    if (bars) {
        glBindFramebuffer(GL_FRAMEBUFFER, d.Out());
        glClearColor(kBarColor.r, kBarColor.g, kBarColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d.SceneTarget());
    // glClear ignores the viewport but obeys the scissor, which is what limits it to the picture.
    // It is turned off again so it doesn't clip later drawing.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.z, r.w);
    const glm::vec4 bg = d.snapshot.view.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    d.scene.Render(d.snapshot, r);
    if (d.msaaFbo) {
        // Resolves the samples into one colour per pixel. A multisampled blit can't stretch, so
        // source and target rectangles are the same.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.Out());
        glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }

    // The UI over the resolved picture.
    glBindFramebuffer(GL_FRAMEBUFFER, d.Out());
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // Has to sit between the SDL backend's NewFrame, which writes the real mouse into these
    // fields, and ImGui::NewFrame, which reads them.
    if (d.simulatedSeen) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(d.simulatedAt.x, d.simulatedAt.y);
        io.MouseDown[0] = d.simulatedDown;
    }
    ImGui::NewFrame();
    const engine::Input& input = world.Service<engine::Input>();
    UiFrame frame;
    frame.scene = &d.snapshot;
    frame.box = box;
    frame.screenSize = screen;
    // With the touch overlay off the UI is told that nothing is held, while the game's own input
    // goes on unchanged.
    frame.pointerHeld = d.touchOverlay && input.PointerHeld();
    frame.pressAt = input.PressPosition();
    frame.hud = &d.hud;
    if (notices) frame.notices = notices();
    d.ui.DrawScene(frame);
    // Kept for the next frame's HUD reading, turned from window points into game screen pixels.
    // With a screen 1080 wide in a box 540 wide the factor is 2, so a panel edge at 100 with the
    // box starting at 30 becomes 140.
    d.panelsOnScreen.clear();
    const glm::vec2 toScreen = screen / glm::max(box.size, glm::vec2(1));
    for (const HudRect& p : d.ui.Panels())
        d.panelsOnScreen.push_back({(p.min - box.origin) * toScreen, (p.max - box.origin) * toScreen});
    UiControls controls;
    controls.hasHaptics = static_cast<bool>(onToggleHaptics);
    // Counts as on when the app gave no way to ask.
    controls.hapticsOn = isHapticsOn ? isHapticsOn() : true;
    controls.hasReload = static_cast<bool>(onReload);
    controls.hasNewGame = static_cast<bool>(onNewGame);
    controls.hasSound = static_cast<bool>(onSoundSettings);
    if (controls.hasSound) controls.sound = world.Service<engine::Audio>().settings();
    // Takes the request and clears it, so one OpenSettings call opens the panel once.
    controls.openSettings = std::exchange(d.openSettings, false);
    const UiActions actions = d.ui.DrawControls(frame, controls);
    if (d.inspector) d.ui.DrawInspector(world, &d.inspector);
    ImGui::Render();
    glViewport(0, 0, fb.x, fb.y);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // From here on clicks become queued calls, which the next PumpEvents runs in this order. A
    // copy of the hook is stored, so it still works if the member is replaced before then.
    if (actions.toggleHaptics && onToggleHaptics) d.pending.push_back(onToggleHaptics);
    if (actions.reload && onReload) d.pending.push_back(onReload);
    if (actions.newGame && onNewGame) d.pending.push_back(onNewGame);
    // The id is captured by value because `actions` is gone when the call runs.
    if (onDismissNotice)
        for (const std::string& id : actions.dismissed) d.pending.push_back([this, id] { onDismissNotice(id); });
    if (actions.soundChanged && onSoundSettings)
        d.pending.push_back([hook = onSoundSettings, s = actions.sound] { hook(s); });
    if (actions.clicked && onButton) d.pending.push_back(onButton);

    // A back buffer's content is undefined after a swap, so the finished picture stays in
    // `finalFbo` for Screenshot and the window is shown a copy.
    if (d.keep) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.finalFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, fb.x, fb.y, 0, 0, fb.x, fb.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(d.window);
    d.hasFrame = true;
}

// Blocks until the GPU has carried out all commands given so far, which SwapWindow alone doesn't
// promise. Does nothing when the window isn't open.
void Window::Finish() {
    if (impl_->window) glFinish();
}

// Saves the last drawn picture as a PNG, without the letterbox bars. It needs an open window, at
// least one finished Draw and a window that keeps its frames.
bool Window::Screenshot(const std::string& pngPath, std::string* error) {
    Impl& d = *impl_;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!d.window) return fail("cannot take a screenshot: the window is not open");
    if (!d.hasFrame) return fail("cannot take a screenshot: nothing has been drawn yet");
    // Open decided this: keepFrames above 0 keeps them, 0 doesn't, and a negative value keeps them
    // only for a hidden window.
    if (!d.keep) return fail("cannot take a screenshot: the window keeps no frames (open it with keepFrames)");
    SDL_GL_MakeCurrent(d.window, d.gl);
    const glm::ivec4 r = d.pictureRect;
    std::vector<unsigned char> pixels(static_cast<size_t>(r.z) * static_cast<size_t>(r.w) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.finalFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x, r.y, r.z, r.w, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; PNG rows top-down. The picture is opaque.
    const size_t row = static_cast<size_t>(r.z) * 4;
    // Swaps rows from both ends towards the middle. With 5 rows, 0 trades with 4 and 1 with 3,
    // while row 2 is already in place.
    for (size_t y = 0; y < static_cast<size_t>(r.w) / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(r.w) - 1 - y) * row));
    // Blending can leave other alpha values in the target, which would show as see-through areas
    // in the PNG.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;

    // Written beside the target and renamed, so a failed write never leaves half a picture.
    const std::string tmp = pngPath + ".part";
    if (!stbi_write_png(tmp.c_str(), r.z, r.w, 4, pixels.data(), static_cast<int>(row))) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return fail("cannot write the screenshot to " + pngPath);
    }
    std::error_code ec;
    // Replaces an existing file of that name. The error_code form reports failure without
    // throwing, so the temporary file can be removed below.
    std::filesystem::rename(tmp, pngPath, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return fail("cannot write the screenshot to " + pngPath + " (" + ec.message() + ")");
    }
    return true;
}

std::string Window::AudioDriver() const { return impl_->audio->IsOpen() ? impl_->audio->driver() : ""; }
bool Window::AudioPaused() const { return impl_->audio->paused(); }

void Window::OpenSettings() { impl_->openSettings = true; }

// Queues a focus event that PumpEvents treats like a real one: losing focus pauses sound and
// releases the pointer unless a simulated press holds it, gaining it resumes sound.
void Window::SimulateFocus(bool gained) {
    Impl& d = *impl_;
    if (!d.window) return;
    SDL_Event e;
    // SDL_Event is a union, so zeroing it leaves no stray values in the fields not set below.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(d.window);
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

glm::ivec2 Window::DrawableSize() const { return impl_->window ? impl_->Drawable() : glm::ivec2(0); }

glm::ivec2 Window::WindowSize() const { return impl_->window ? glm::ivec2(impl_->WindowPoints()) : glm::ivec2(0); }

bool Window::InspectorVisible() const { return impl_->inspector; }
void Window::SetInspectorVisible(bool visible) { impl_->inspector = visible; }
std::string Window::RendererName() const { return impl_->rendererName; }
// The count in use after the driver's limit and any fallback, not the one asked for; 0 when the
// window is closed.
int Window::MsaaSamples() const { return impl_->window ? impl_->samples : 0; }

// Takes a position in window points, rounded to whole ones because SDL's mouse events hold
// integers: 100.6 becomes 101. The event is marked with kSimulatedMouse so PumpEvents can tell it
// from the real mouse.
void Window::SimulateMouse(MouseAction action, float x, float y) {
    Impl& d = *impl_;
    if (!d.window) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    const Uint32 id = SDL_GetWindowID(d.window);
    const auto ix = static_cast<Sint32>(std::lround(x)), iy = static_cast<Sint32>(std::lround(y));
    if (action == MouseAction::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.which = kSimulatedMouse;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = ix;
        e.motion.y = iy;
    } else {
        e.type = action == MouseAction::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.which = kSimulatedMouse;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = action == MouseAction::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = ix;
        e.button.y = iy;
    }
    SDL_PushEvent(&e);
}

// Queues a key event for the next PumpEvents. A key pressed here counts as held until it is sent
// again with `down` false or the pointer is released by a loss of focus. The repeat field stays
// zero, so each F1 press toggles the inspector.
void Window::SimulateKey(Key key, bool down) {
    Impl& d = *impl_;
    if (!d.window) return;
    SDL_Keycode sym = SDLK_UNKNOWN;
    switch (key) {
        case Key::Up:
            sym = SDLK_UP;
            break;
        case Key::Down:
            sym = SDLK_DOWN;
            break;
        case Key::Left:
            sym = SDLK_LEFT;
            break;
        case Key::Right:
            sym = SDLK_RIGHT;
            break;
        case Key::W:
            sym = SDLK_w;
            break;
        case Key::A:
            sym = SDLK_a;
            break;
        case Key::S:
            sym = SDLK_s;
            break;
        case Key::D:
            sym = SDLK_d;
            break;
        case Key::Escape:
            sym = SDLK_ESCAPE;
            break;
        case Key::F1:
            sym = SDLK_F1;
            break;
    }
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(d.window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    // PumpEvents looks only at `sym`; the scancode is filled in to match for anything that reads
    // that instead.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_PushEvent(&e);
}

}  // namespace render
