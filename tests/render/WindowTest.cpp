// The window under a display (a virtual one under xvfb-run): pictures, input, screenshots.
// Without any display these tests skip, saying so; the no-display error path always runs.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "tests/common/Picture.h"

#include "engine/base/Math.h"
#include "engine/core/World.h"
#include "engine/core/content/StateDump.h"
#include "engine/services/Animator.h"
#include "engine/services/Camera.h"
#include "engine/services/Canvas.h"
#include "engine/services/Input.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/ServiceTypes.h"
#include "engine/services/TextLabel.h"
#include "render/HudLayout.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/SceneRenderer.h"
#include "render/SceneSnapshot.h"
#include "render/TestScene.h"
#include "render/Window.h"
#include "tests/render/ModelFixture.h"

namespace {

namespace fs = std::filesystem;

// The GL driver and D-Bus keep a few allocations for the life of the process. They are
// unloaded at SDL_Quit, after which leak reports can no longer name them; keeping them
// loaded lets render/lsan.supp suppress them by library name alone.
[[maybe_unused]] const bool kDriversPinned = [] {
    for (const char* lib : {"libdbus-1.so.3", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();

fs::path TempDir() {
    const fs::path dir = fs::temp_directory_path() / ("farm_render_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

using testutil::Picture;

bool GroundLike(glm::ivec3 c) { return c.g > c.r + 30 && c.g > c.b + 40; }
bool LandmarkLike(glm::ivec3 c) { return c.r > 120 && c.b > 110 && c.g < c.r / 2 && c.g < c.b / 2; }

// Centre of the landmark's pixels (image rows go down), or nothing when it is out of view.
std::optional<glm::vec2> LandmarkCentre(const Picture& p) {
    glm::dvec2 sum(0);
    long n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (LandmarkLike(p.At(x, y))) {
                sum += glm::dvec2(x, y);
                ++n;
            }
    if (n < 50) return std::nullopt;
    return glm::vec2(sum / static_cast<double>(n));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterServiceTypes();
        window = std::make_unique<render::Window>();
        render::WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.msaaSamples = 4;  // the graphics-card path, multisampled and resolved
        std::string error;
        if (!window->Open(o, &error))
            GTEST_SKIP() << "no display for window tests (" << error << "); run under xvfb-run";
        scene = render::BuildTestScene(world);
        window->SetSprites(render::TestSceneSprites());
        dir = TempDir();
    }
    void TearDown() override {
        if (window) window->Close();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    bool Frame() {
        const bool running = window->PumpEvents(world);
        world.Frame(engine::World::kHeadlessFrame);
        window->Draw(world);
        return running;
    }
    Picture Shot(const std::string& name) {
        std::string error;
        const fs::path png = dir / name;
        EXPECT_TRUE(window->Screenshot(png.string(), &error)) << error;
        return Picture::Load(png.string());
    }

    engine::World world;
    std::unique_ptr<render::Window> window;
    render::TestScene scene;
    fs::path dir;
};

TEST_F(WindowTest, ScreenshotShowsTheSceneNotABlankPicture) {
    struct Case {
        const char* what;
        int msaa;
        glm::ivec2 screen;  // the game's screen; a square one is letterboxed in the window
    };
    const Case cases[] = {
        {"multisampled, screen fills the window", 4, {1080, 1920}},
        {"no multisampling, letterboxed", 0, {1080, 1080}},
    };
    for (const Case& c : cases) {
        render::WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.msaaSamples = c.msaa;
        std::string error;
        ASSERT_TRUE(window->Open(o, &error)) << error;
        world.Service<engine::Input>().SetScreenSize(c.screen.x, c.screen.y);
        Frame();
        Frame();
        const Picture p = Shot("start.png");
        ASSERT_GT(p.w, 0) << c.what << ", " << window->RendererName();
        EXPECT_NEAR(static_cast<double>(p.w) / p.h, static_cast<double>(c.screen.x) / c.screen.y, 0.01)
            << c.what << ": the picture has the screen's shape, without the bars";

        long ground = 0, total = 0;
        for (int y = p.h / 4; y < p.h * 3 / 4; ++y)
            for (int x = p.w / 4; x < p.w * 3 / 4; ++x, ++total) ground += GroundLike(p.At(x, y)) ? 1 : 0;
        EXPECT_GT(ground, total * 6 / 10) << c.what << ": the ground should fill most of the middle";
        EXPECT_GE(testutil::DistinctColours(p), 5) << c.what;
        EXPECT_TRUE(LandmarkCentre(p).has_value()) << c.what << ": the magenta landmark is in view at the start";
    }
}

TEST_F(WindowTest, ModelsAreDrawnInTheirColoursInPlaceOfShapes) {
    // A yellow-painted prop whose `Base` half takes its renderer's cyan, and a skinned
    // character with a wooden part beside the player, walking.
    testutil::StaticProp(0.95f, 0.85f, 0.10f).Write((dir / "sign.glb").string());
    testutil::Character().Write((dir / "farmer.glb").string());
    auto place = [&](const char* name, const char* model, glm::vec3 at, float scale, glm::vec4 color) {
        engine::GameObject* o = world.CreateObject(name);
        o->transform().SetPosition(scene.player->transform().position() + at);
        o->transform().SetLocalScale(glm::vec3(scale));
        o->transform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));  // face the camera
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->model = model;
        r->shape = engine::PrimitiveShape::Sphere;  // a small fallback before the models load
        r->size = glm::vec3(0.05f);                 // (a model keeps its own size)
        r->color = color;
        return o;
    };
    place("Sign", "sign", {1.8f, 0, 1.5f}, 2.5f, {0.10f, 0.85f, 0.95f, 1});
    engine::GameObject* walker = place("Walker", "farmer", {-1.8f, 0, 1.5f}, 4, {0.95f, 0.15f, 0.10f, 1});
    walker->AddComponent<engine::Animator>()->SetBool("IsMoving", true);

    auto count = [](const Picture& p, auto like) {
        long n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) n += like(p.At(x, y)) ? 1 : 0;
        return n;
    };
    auto yellow = [](glm::ivec3 c) { return c.r > 150 && c.g > 130 && c.b < 80 && c.r - c.g < 60; };
    auto cyan = [](glm::ivec3 c) { return c.b > 140 && c.g > 120 && c.r < 80; };
    auto wood = [](glm::ivec3 c) { return c.r > 100 && c.g > 40 && c.g < 100 && c.b < 45; };

    Frame();
    const Picture shapes = Shot("shapes.png");

    std::string error;
    ASSERT_TRUE(window->LoadModels(dir.string(), {"sign", "farmer"}, &error)) << error;
    for (int i = 0; i < 10; ++i) Frame();
    const Picture models = Shot("models.png");
    const long area = static_cast<long>(models.w) * models.h;
    EXPECT_GT(count(models, yellow), count(shapes, yellow) + area / 500) << "the prop's authored paint";
    EXPECT_GT(count(models, cyan), area / 500) << "the prop's Base half in its renderer's colour";
    EXPECT_GT(count(models, wood), count(shapes, wood) + area / 3000) << "the skinned character's wooden part";

    EXPECT_FALSE(window->LoadModels(dir.string(), {"barrel"}, &error));
    EXPECT_NE(error.find("barrel.glb"), std::string::npos) << error;
}

// The player is never lost behind what stands in front of him: where a wall a few metres
// nearer hides his model, it is drawn as a flat light-blue shape. Only the player's, not for
// what is close in front of him, and what he carries stays drawn over his shape.
TEST_F(WindowTest, ThePlayerHiddenBehindSomethingIsDrawnAsAFlatShape) {
    testutil::Character().Write((dir / "farmer.glb").string());
    testutil::StaticProp(0.95f, 0.85f, 0.10f).Write((dir / "crate.glb").string());
    engine::GameObject* walker = world.CreateObject("Walker");
    walker->transform().SetPosition(scene.player->transform().position() + glm::vec3(-1.8f, 0, 1.5f));
    walker->transform().SetLocalScale(glm::vec3(4));
    walker->transform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));  // face the camera
    // Walking: the fixture's clip only lifts the hips, so every part stays flat to the camera.
    walker->AddComponent<engine::Animator>()->SetBool("IsMoving", true);
    const auto model = [](engine::GameObject* o, const char* name, glm::vec4 color) {
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->model = name;
        r->shape = engine::PrimitiveShape::Sphere;
        r->size = glm::vec3(0.05f);
        r->color = color;
    };
    model(walker, "farmer", {0.95f, 0.15f, 0.10f, 1});
    // Held 1.2 m in front of his middle, as a stack is: further than the wall that does not count.
    engine::GameObject* held = world.CreateObject("Held", walker);
    held->transform().SetLocalPosition({0, 0.85f, 0.3f});
    held->transform().SetLocalScale(glm::vec3(0.3f));
    model(held, "crate", {0.95f, 0.85f, 0.10f, 1});
    engine::GameObject* wall = world.CreateObject("Wall");
    auto* bricks = wall->AddComponent<engine::MeshRenderer>();
    bricks->shape = engine::PrimitiveShape::Box;
    bricks->size = {5, 9, 0.2f};
    bricks->color = {0.5f, 0.5f, 0.5f, 1};
    std::string error;
    ASSERT_TRUE(window->LoadModels(dir.string(), {"farmer", "crate"}, &error)) << error;

    const auto shapeLike = [](glm::ivec3 c) {
        return std::abs(c.r - 140) < 25 && std::abs(c.g - 199) < 25 && c.b > 225;  // (0.55, 0.78, 1.0)
    };
    const auto yellow = [](glm::ivec3 c) { return c.r > 150 && c.g > 130 && c.b < 80 && c.r - c.g < 60; };
    struct Case {
        const char* what;
        const char* tag;
        float wallNearer;  // metres toward the camera from the model's middle; 0: no wall
        bool holds, shape;
    };
    const Case cases[] = {
        {"the player behind a wall", "Player", 3.0f, false, true},
        {"anyone else behind it", "Untagged", 3.0f, false, false},
        {"the player with a wall against him", "Player", 0.3f, false, false},
        {"anyone else carrying something", "Untagged", 0, true, false},
        {"the player carrying something", "Player", 0, true, false},
    };
    long heldSeen = -1;  // the carried thing's pixels with no shape drawn
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        walker->SetTag(c.tag);
        held->SetActive(c.holds);
        wall->SetActive(c.wallNearer > 0);
        Frame();
        const glm::vec3 middle = walker->transform().position() + glm::vec3(0, 4, 0);
        const glm::vec3 eye = engine::Camera::Main(world)->gameObject()->transform().position();
        wall->transform().SetPosition(middle + glm::normalize(eye - middle) * c.wallNearer);
        for (int i = 0; i < 20; ++i) Frame();
        const Picture p = Shot("hidden.png");
        long n = 0, y = 0;
        for (int py = 0; py < p.h; ++py)
            for (int px = 0; px < p.w; ++px) {
                n += shapeLike(p.At(px, py)) ? 1 : 0;
                y += yellow(p.At(px, py)) ? 1 : 0;
            }
        const long area = static_cast<long>(p.w) * p.h;
        if (c.shape)
            EXPECT_GT(n, area / 3000) << "the hidden model's shape is drawn";
        else
            EXPECT_LT(n, area / 20000) << "no shape is drawn";
        if (c.holds && heldSeen < 0) heldSeen = y;
        if (c.holds && std::string(c.tag) == "Player") {
            EXPECT_GT(heldSeen, area / 1000) << "the carried thing is in view";
            EXPECT_GE(y, heldSeen * 95 / 100) << "what he carries is drawn over his shape";
        }
    }
}

// A world label cut at the picture's edge is pulled inside while what it labels is in view,
// and left out when that is just beyond the edge (a ship's task out at sea would otherwise
// hang in a corner, away from anything it names).
TEST_F(WindowTest, ALabelIsPulledInsideOnlyWhileWhatItLabelsIsInView) {
    Frame();
    const render::SceneView view = render::ResolveView(world);
    const glm::vec2 screen = world.Service<engine::Input>().ScreenSize();
    const glm::vec3 feet = scene.player->transform().position();
    // The world point 1 m up at the player's depth whose screen x is `x` (a fraction of the width).
    const auto atScreenX = [&](float x) {
        float lo = -40, hi = 40;
        for (int i = 0; i < 60; ++i) {
            const float mid = 0.5f * (lo + hi);
            (view.pose.WorldToScreenPoint(feet + glm::vec3(mid, 1, 0), screen).x < x * screen.x ? lo : hi) = mid;
        }
        return feet + glm::vec3(lo, 1, 0);
    };
    const glm::vec4 mint(0.0f, 1.0f, 0.6f, 1);  // a colour the test scene has nowhere
    const auto add = [&](const char* name, glm::vec3 at) {
        engine::GameObject* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<engine::Canvas>();
        engine::GameObject* text = world.CreateObject("Text", o);
        auto* l = text->AddComponent<engine::TextLabel>();
        l->text = "WIDE LABEL HERE";
        l->fontSize = 48;
        l->color = mint;
        return o;
    };
    const auto mintLike = [](glm::ivec3 c) { return c.r < 40 && c.g > 220 && c.b > 120 && c.b < 190; };
    struct Case {
        const char* what;
        float x;  // the labelled point's screen x, a fraction of the width
        bool drawn;
    };
    const Case cases[] = {
        {"labelled point inside, text cut at the left edge", 0.03f, true},
        {"labelled point just beyond the left edge", -0.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* o = add("Sign", atScreenX(c.x));
        for (int i = 0; i < 2; ++i) Frame();
        const Picture p = Shot("label.png");
        long n = 0, leftColumn = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (mintLike(p.At(x, y))) {
                    ++n;
                    leftColumn += x == 0 ? 1 : 0;
                }
        if (c.drawn) {
            EXPECT_GT(n, 200) << "the label is drawn";
            EXPECT_EQ(leftColumn, 0) << "whole, inside the picture";
        } else {
            EXPECT_LT(n, 20) << "no label hangs at the edge";
        }
        world.Destroy(o);
        Frame();
    }
}

// The sea moves: its faces glint as the swell passes and its shoreline comes and goes, from
// the game's clock, while the land beside it stands still.
TEST_F(WindowTest, TheSeaMovesWithTheGamesClockAndTheLandStaysStill) {
    engine::GameObject* sea = world.CreateObject("Sea");
    // The shipped sea's open water lies toward its -x: the left half of the view.
    sea->transform().SetPosition(scene.player->transform().position() + glm::vec3(1, 0.05f, 0));
    auto* r = sea->AddComponent<engine::MeshRenderer>();
    r->model = "sea";
    r->shape = engine::PrimitiveShape::Plane;
    r->castShadows = false;
    std::string error;
    ASSERT_TRUE(window->LoadModels((fs::path(FARM_CONTENT) / "models").string(), {"sea"}, &error)) << error;
    const auto waterLike = [](glm::ivec3 c) { return c.b > 150 && c.b > c.r + 60; };
    Frame();
    const Picture a = Shot("sea-a.png");
    for (int i = 0; i < 45; ++i) Frame();  // three quarters of a second
    const Picture b = Shot("sea-b.png");
    ASSERT_EQ(a.w, b.w);
    long water = 0, waterMoved = 0, land = 0, landMoved = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const glm::ivec3 ca = a.At(x, y), cb = b.At(x, y);
            const bool moved = glm::any(glm::greaterThan(glm::abs(ca - cb), glm::ivec3(2)));
            if (waterLike(ca)) {
                ++water;
                waterMoved += moved ? 1 : 0;
            } else if (GroundLike(ca)) {
                ++land;
                landMoved += moved ? 1 : 0;
            }
        }
    const long area = static_cast<long>(a.w) * a.h;
    ASSERT_GT(water, area / 10) << "the sea is in view";
    ASSERT_GT(land, area / 10) << "and the land beside it";
    EXPECT_GT(waterMoved, water / 5) << "the sea's faces change as the swell passes";
    EXPECT_LT(landMoved, land / 100) << "the land does not move";
}

TEST_F(WindowTest, DrawingChangesNothingInTheScene) {
    Frame();
    const engine::Json before = engine::DumpObjects(world);
    window->Draw(world);
    window->Draw(world);
    EXPECT_EQ(engine::DumpObjects(world), before);
}

TEST_F(WindowTest, MouseDragMovesThePlayerAndTheViewFollows) {
    Frame();
    Frame();
    const auto start = LandmarkCentre(Shot("before.png"));
    ASSERT_TRUE(start.has_value());
    const glm::vec3 from = scene.player->transform().position();

    // Press in the lower middle, drag straight up, hold for a second, let go.
    const glm::vec2 win(window->WindowSize());
    window->SimulateMouse(render::MouseAction::Down, win.x * 0.5f, win.y * 0.7f);
    Frame();
    window->SimulateMouse(render::MouseAction::Move, win.x * 0.5f, win.y * 0.5f);
    for (int i = 0; i < 60; ++i) Frame();
    window->SimulateMouse(render::MouseAction::Up, win.x * 0.5f, win.y * 0.5f);
    Frame();
    EXPECT_FALSE(world.Service<engine::Input>().PointerHeld());

    const glm::vec3 to = scene.player->transform().position();
    EXPECT_GT(to.z - from.z, 3.0f) << "dragging up walks north";
    EXPECT_NEAR(to.x, from.x, 0.1f);
    // The camera followed, so the landmark that stayed put slid down the picture.
    const auto after = LandmarkCentre(Shot("after.png"));
    ASSERT_TRUE(after.has_value()) << "the landmark is a few metres behind the player, still in view";
    EXPECT_GT(after->y - start->y, 40.0f);
}

// A notice stays on screen until the player closes it with its button, which goes to the hook.
TEST_F(WindowTest, ANoticeShowsUntilThePlayerClosesIt) {
    std::vector<render::HudNotice> shown{{"save.notSaving", "Progress is not being saved."}};
    std::vector<std::string> closed;
    window->notices = [&] { return shown; };
    window->onDismissNotice = [&](const std::string& id) {
        closed.push_back(id);
        std::erase_if(shown, [&](const render::HudNotice& n) { return n.id == id; });
    };
    Frame();
    Frame();
    const Picture with = Shot("with.png");
    const glm::vec2 win(window->WindowSize());
    const glm::vec2 screen = world.Service<engine::Input>().ScreenSize();
    const render::HudLayout hud = render::LayoutHud(render::FitLetterbox(win, screen), screen);
    // The close button: at the right end of the first line's box (see the notice drawing).
    const float font = hud.fontSize * 0.8f;
    const glm::vec2 close(hud.notices.max.x - font * 1.25f, hud.notices.min.y + font * 1.25f);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(closed.empty()) << "nothing closes it but the player";
    window->SimulateMouse(render::MouseAction::Move, close.x, close.y);  // a pointer comes there first
    Frame();
    window->SimulateMouse(render::MouseAction::Down, close.x, close.y);
    Frame();
    EXPECT_FALSE(world.Service<engine::Input>().PointerHeld()) << "a tap on the notice does not walk the player";
    window->SimulateMouse(render::MouseAction::Up, close.x, close.y);
    Frame();
    Frame();
    EXPECT_EQ(closed, std::vector<std::string>{"save.notSaving"});
    Frame();
    const Picture without = Shot("without.png");
    // The box was drawn where the layout puts it, and is gone.
    ASSERT_EQ(with.w, without.w);
    const float k = static_cast<float>(with.w) / win.x;
    long changed = 0;
    for (int y = static_cast<int>(hud.notices.min.y * k); y < static_cast<int>((hud.notices.min.y + 2 * font) * k); ++y)
        for (int x = static_cast<int>(hud.notices.min.x * k); x < static_cast<int>(hud.notices.max.x * k); ++x)
            changed += with.At(x, y) != without.At(x, y);
    EXPECT_GT(changed, 500) << "no notice box drawn";
}

// The floating joystick shows where the pointer is held, and not at all with the overlay off
// (pictures of the store), while the press still reaches the game.
TEST_F(WindowTest, TheJoystickShowsUnderAHeldPointerUnlessTheOverlayIsOff) {
    Frame();
    Frame();
    const Picture free = Shot("free.png");
    const glm::vec2 win(window->WindowSize());
    const glm::vec2 at(win.x * 0.5f, win.y * 0.7f);
    window->SimulateMouse(render::MouseAction::Down, at.x, at.y);
    Frame();
    const Picture held = Shot("held.png");
    window->SetTouchOverlay(false);
    Frame();
    const Picture hidden = Shot("hidden.png");
    EXPECT_TRUE(world.Service<engine::Input>().PointerHeld()) << "the game still feels the press";
    window->SetTouchOverlay(true);

    ASSERT_EQ(free.w, held.w);
    ASSERT_EQ(free.w, hidden.w);
    const float k = static_cast<float>(free.w) / win.x;
    const auto changed = [&](const Picture& a, const Picture& b) {
        long n = 0;
        for (int y = static_cast<int>((at.y - 30) * k); y < static_cast<int>((at.y + 30) * k); ++y)
            for (int x = static_cast<int>((at.x - 30) * k); x < static_cast<int>((at.x + 30) * k); ++x) {
                const glm::ivec3 d = glm::abs(a.At(x, y) - b.At(x, y));
                n += d.r + d.g + d.b > 60;
            }
        return n;
    };
    const long shown = changed(free, held);
    EXPECT_GT(shown, 400) << "no joystick drawn where the pointer went down";
    EXPECT_LT(changed(free, hidden), shown / 20) << "the joystick is drawn with the overlay off";
}

TEST_F(WindowTest, KeysDriveTheSameJoystickAndEscQuits) {
    Frame();
    const glm::vec3 from = scene.player->transform().position();
    window->SimulateKey(render::Key::D, true);
    for (int i = 0; i < 40; ++i) Frame();
    window->SimulateKey(render::Key::D, false);
    Frame();
    Frame();
    EXPECT_GT(scene.player->transform().position().x - from.x, 1.5f) << "D walks east";
    EXPECT_FALSE(world.Service<engine::Input>().PointerHeld()) << "released with the key";

    window->SimulateKey(render::Key::F1, true);
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(window->InspectorVisible());
    window->SimulateKey(render::Key::Escape, true);
    EXPECT_FALSE(Frame());
}

TEST_F(WindowTest, ScreenshotErrorsAreReportedAndLeaveNoFiles) {
    std::string error;
    EXPECT_FALSE(window->Screenshot((dir / "early.png").string(), &error));
    EXPECT_NE(error.find("nothing has been drawn"), std::string::npos) << error;
    Frame();
    const fs::path bad = dir / "no such folder" / "shot.png";
    EXPECT_FALSE(window->Screenshot(bad.string(), &error));
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(bad.string() + ".part"));
    EXPECT_TRUE(window->Screenshot((dir / "ok.png").string(), &error)) << error;
    EXPECT_FALSE(fs::exists(dir / "ok.png.part"));
}

// A window that draws straight into itself keeps no frame to read, and says so.
TEST_F(WindowTest, AShownWindowDrawsStraightToTheScreenAndRefusesScreenshots) {
    window->Close();
    render::WindowOptions o;
    o.hidden = true;
    o.keepFrames = 0;
    std::string error;
    ASSERT_TRUE(window->Open(o, &error)) << error;
    Frame();
    Frame();
    EXPECT_FALSE(window->Screenshot((dir / "none.png").string(), &error));
    EXPECT_NE(error.find("keeps no frames"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "none.png"));
}

// Only what the camera sees is drawn, and only what can shade it casts: far-off things
// and the ground cast nothing, and a marker asked not to throw a shadow throws none.
TEST_F(WindowTest, SceneDrawsWhatIsInViewAndCastsOnlyWhatShadesIt) {
    render::SceneRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Init(&error)) << error;
    render::SceneSnapshot snap;
    snap.view.pose.position = {0, 20, -20};
    snap.view.pose.rotation = engine::LookRotation(glm::vec3(0, -20, 20));
    snap.view.pose.fieldOfView = 40;
    snap.view.nearPlane = 1;
    snap.view.farPlane = 200;
    const auto at = [](glm::vec3 p, glm::vec3 size) { return glm::scale(glm::translate(glm::mat4(1), p), size); };
    using render::MeshKind;
    snap.meshes = {
        {at({0, -0.5f, 0}, {40, 1, 40}), glm::vec4(0.4f, 0.7f, 0.3f, 1), MeshKind::Box},          // the ground
        {at({0, 1, 0}, {1, 2, 1}), glm::vec4(1), MeshKind::Box},                                  // in view
        {at({2, 3, 0}, {0.6f, 0.9f, 0.6f}), glm::vec4(1, 0.2f, 0.5f, 1), MeshKind::Cone, false},  // a marker
        {at({300, 1, 0}, {1, 2, 1}), glm::vec4(1), MeshKind::Sphere},                             // far east
        {at({0, 1, -200}, {1, 2, 1}), glm::vec4(1), MeshKind::Cylinder},                          // behind
        {at({1, 1, 1}, {1, 1, 1}), glm::vec4(1, 1, 1, 0.5f), MeshKind::Box},                      // see-through
    };
    renderer.Render(snap, {0, 0, 270, 480});
    EXPECT_EQ(renderer.LastDrawnInstances(), 4u);  // ground, box, marker, see-through
    EXPECT_EQ(renderer.LastShadowCasters(), 1u);   // the box alone
    // A shadow caster out of view but between the light and what is seen still casts.
    snap.meshes.push_back({at({-4.8f, 12, -7.2f}, {1, 1, 1}), glm::vec4(1), MeshKind::Sphere});
    renderer.Render(snap, {0, 0, 270, 480});
    EXPECT_EQ(renderer.LastShadowCasters(), 2u);

    // Models are picked the same way, by a sphere round each as authored and placed.
    render::ModelLibrary library;
    render::ModelData prop;
    ASSERT_TRUE(render::LoadModelBytes(testutil::StaticProp().Bytes(), "prop", prop, &error)) << error;
    const int index = library.Add(std::move(prop));
    renderer.SetModels(&library);
    snap.meshes.clear();
    const auto model = [&](glm::vec3 p, float scale, bool casts) {
        render::ModelInstance m;
        m.model = at(p, glm::vec3(scale));
        m.modelIndex = index;
        m.castsShadow = casts;
        return m;
    };
    snap.models = {model({0, 0, 0}, 1, true), model({-2, 0, 1}, 1, false), model({300, 0, 0}, 1, true),
                   model({0, 0, -200}, 1, true), model({-4.8f, 11.5f, -7.2f}, 1, true),
                   // far east, but scaled so large that it reaches into the view
                   model({60, 0, 0}, 200, true)};
    renderer.Render(snap, {0, 0, 270, 480});
    EXPECT_EQ(renderer.LastDrawnInstances(), 3u);  // the two in view and the giant
    EXPECT_EQ(renderer.LastShadowCasters(), 3u);   // the casting one, the one over it, the giant
    renderer.Shutdown();
}

// Without any display, Open fails with one clear line and the window stays usable.
TEST(WindowOpen, FailsCleanlyWithoutADisplay) {
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        ::unsetenv(name);
    }
    render::Window window;
    std::string error;
    const bool opened = window.Open({}, &error);
    for (const auto& [name, value] : saved)
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
    ASSERT_FALSE(opened) << "a window opened with no display";
    EXPECT_FALSE(window.IsOpen());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find("display"), std::string::npos) << error;

    engine::World world;
    EXPECT_FALSE(window.PumpEvents(world));
    window.Draw(world);  // harmless when closed
    EXPECT_FALSE(window.Screenshot("never.png", &error));
    EXPECT_FALSE(fs::exists("never.png"));
}

}  // namespace
