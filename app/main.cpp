// farmstore: plays the game in a window, or runs it headless for tests, the bot and
// benchmarks. Exit codes: 0 normal end, 2 bad arguments or content, 1 any other failure.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "GameTypes.h"
#include "StartGame.h"
#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "app/Bot.h"
#include "app/Hud.h"
#include "app/NewGame.h"
#include "app/Options.h"
#include "app/Progress.h"
#include "app/Script.h"
#include "app/SoundRecorder.h"
#include "app/StateDumpWriter.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"
#include "engine/services/Input.h"
#include "engine/services/Notices.h"
#include "render/Window.h"

#ifndef FARM_DEFAULT_CONTENT
#define FARM_DEFAULT_CONTENT "content"
#endif

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

std::string FindContent(const app::Options& o, const char* argv0) {
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* env = std::getenv("FARM_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    const auto beside = std::filesystem::path(argv0).parent_path() / "content";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
    return FARM_DEFAULT_CONTENT;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options o;
    std::string error;
    if (!app::ParseOptions(argc, argv, o, &error)) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    // Past a file-size limit a write must fail (and be reported), not kill the game.
    std::signal(SIGXFSZ, SIG_IGN);
    engine::Log::Get().SetEcho(true);
    try {
        farm::RegisterGameTypes();
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "farmstore: %s\n", e.what());
        return 1;
    }

    std::vector<app::ScriptAction> script;
    if (!o.script.empty() && !app::LoadScript(o.script, script, &error)) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 2;
    }
    // The bot drives the player; a script beside it may only dump the state and quit.
    if (o.autoplay)
        for (const app::ScriptAction& a : script)
            if (a.kind != app::ScriptAction::Kind::DumpState && a.kind != app::ScriptAction::Kind::Quit) {
                std::fprintf(stderr,
                             "farmstore: %s: action %zu: moves the player, which --autoplay does; use one of them\n",
                             o.script.c_str(), a.index);
                return 2;
            }
    render::Window window;
    render::WindowOptions play;
    play.audio = true;
    play.FitToScreen(o.screenW, o.screenH);
    play.keepFrames = o.screenshot.empty() ? 0 : 1;  // the last one is read at the end
    if (!o.headless && !window.Open(play, &error)) {
        o.headless = true;
        if (script.empty()) o.autoplay = true;
        std::fprintf(stderr, "farmstore: %s; running %s\n", error.c_str(),
                     o.autoplay ? "the headless autoplay demo" : "headless");
    }

    // A headless run told nothing of its length plays a bounded demo, not forever.
    bool boundedDefault = false;
    if (o.headless && o.seconds < 0 && script.empty()) {
        o.seconds = 180;
        boundedDefault = true;
    }
    // The bot's headless demo never plays into the player's own save.
    std::string throwaway;
    if (o.headless && o.autoplay && o.saveDir.empty()) {
        std::string base = (std::filesystem::temp_directory_path() / "farmstore-demo-XXXXXX").string();
        if (const char* made = mkdtemp(base.data())) throwaway = made;
        if (throwaway.empty()) {
            std::fprintf(stderr, "farmstore: cannot make a folder for the demo's save in %s\n",
                         std::filesystem::temp_directory_path().c_str());
            return 1;
        }
        o.saveDir = throwaway;
        o.fresh = true;
    }
    struct RemoveAtExit {
        std::string dir;
        ~RemoveAtExit() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } removeThrowaway{throwaway};

    engine::World world(engine::WorldOptions{0.02, 8, o.seed});
    // Each notice is one line on the terminal as it is posted; the window also shows it.
    world.Service<engine::Notices>().SetSink(
        [](const engine::Notice& n) { std::fprintf(stderr, "farmstore: %s\n", n.text.c_str()); });
    std::string notice;
    farm::StartOptions start;
    start.saveDir = engine::ResolveSaveDir(o.saveDir);
    start.fresh = o.fresh;
    start.contentDir = FindContent(o, argv[0]);
    start.screenWidth = o.screenW;
    start.screenHeight = o.screenH;
    const farm::StartResult startResult = farm::StartWorld(world, start, &notice, &error);
    if (startResult == farm::StartResult::SaveFailed) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 1;
    }
    // What opening the save found was posted (and so printed) as a notice; only where --fresh
    // moved the old save is not one.
    if (!notice.empty() && !world.Service<engine::Notices>().Has("save.opened"))
        std::fprintf(stderr, "farmstore: %s\n", notice.c_str());
    if (startResult == farm::StartResult::ContentFailed) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 2;
    }
    const std::string& saveDir = start.saveDir;
    // Headless ears: what the run plays is mixed in game time and written at the end.
    std::shared_ptr<app::SoundRecorder> recorder;
    if (!o.soundOut.empty()) {
        recorder = std::make_shared<app::SoundRecorder>(world);
        world.Service<engine::Audio>().SetSink(recorder);
    }

    // The UI's sprite styles are content too, checked on every run, window or not.
    render::SpriteTable sprites;
    if (!sprites.LoadFile((std::filesystem::path(start.contentDir) / "ui" / "sprites.json").string(), &error)) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 2;
    }
    window.SetSprites(std::move(sprites));

    // Models are drawing only: a window run loads every one content names now (a missing
    // one is a content error); headless runs never read them.
    const std::string modelDir = (std::filesystem::path(start.contentDir) / "models").string();
    std::set<std::string> modelNames = world.Service<engine::Content>().ModelNames();
    // Drawn in place of a poisoned field's plants (the HUD reader lists them), once beds use models.
    if (std::any_of(modelNames.begin(), modelNames.end(), [](const std::string& n) { return n.ends_with("_plant"); }))
        modelNames.insert("field_sick");
    if (window.IsOpen() && !window.LoadModels(modelDir, modelNames, &error)) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 2;
    }

    if (!app::CheckScriptAgainstScene(o.script, script, world, &error)) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 2;
    }

    if (boundedDefault) std::printf("farmstore: no --seconds or --script given: running %g game seconds\n", o.seconds);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    app::ScriptRunner runner(std::move(script),
                             [&](const std::string& file) { return app::WriteStateDump(world, o.seed, file); });
    std::unique_ptr<app::Bot> bot;
    if (o.autoplay) bot = std::make_unique<app::Bot>(world);
    bool newGame = false;
    app::HudReader hud(world);
    // The controls of the window act on the game only through these hooks.
    const auto wire = [&] {
        window.isHapticsOn = [] {
            auto* relay = farm::CallHaptic::_aInstance();
            return !relay || !relay->hapticOn || relay->hapticOn->Value;
        };
        window.onToggleHaptics = [] {
            auto* relay = farm::CallHaptic::_aInstance();
            if (relay && relay->hapticOn) relay->hapticOn->SetMyValue(!relay->hapticOn->Value);
        };
        window.onReload = [&world] { world.LoadScene(world.activeSceneIndex()); };
        window.onNewGame = [&newGame] { newGame = true; };
        window.readHud = [&hud](render::HudWorld& out) { hud.Read(out); };
        // The window shows the world's notices until the player closes them.
        window.notices = [&world] {
            std::vector<render::HudNotice> out;
            for (const engine::Notice& n : world.Service<engine::Notices>().Active()) out.push_back({n.id, n.text});
            return out;
        };
        window.onDismissNotice = [&world](const std::string& id) { world.Service<engine::Notices>().Dismiss(id); };
        window.onSoundSettings = [&world](const engine::AudioSettings& s) {
            engine::Audio& audio = world.Service<engine::Audio>();
            audio.SetEffectsOn(s.effectsOn);
            audio.SetEffectsVolume(s.effectsVolume);
            audio.SetMusicOn(s.musicOn);
            audio.SetMusicVolume(s.musicVolume);
        };
        window.onButton = [&world] { world.Service<engine::Audio>().Play("UiButton"); };
    };
    if (window.IsOpen()) wire();
    if (window.IsOpen() && o.showSettings) window.OpenSettings();
    window.SetTouchOverlay(!o.hideTouch);
    int exitCode = 0;
    double nextProgress = 30;
    const auto started = std::chrono::steady_clock::now();
    auto lastTick = started;
    while (!gStop && !newGame && !runner.quitRequested() && (o.seconds < 0 || world.time() + 1e-9 < o.seconds)) {
        if (window.IsOpen() && !window.PumpEvents(world)) break;
        if (bot) bot->Tick();
        if (!runner.Tick(world, &error)) {
            std::fprintf(stderr, "farmstore: %s\n", error.c_str());
            exitCode = 1;
            break;
        }
        if (window.IsOpen()) {
            // A window runs in real time; a long stall (a dragged window) is not replayed.
            const auto now = std::chrono::steady_clock::now();
            const double dt = std::min(std::chrono::duration<double>(now - lastTick).count(), 0.1);
            lastTick = now;
            world.Frame(dt);
            window.Draw(world);
        } else {
            world.Frame(engine::World::kHeadlessFrame);
        }
        // A picture at the end shows the pops and bursts of its last moments.
        if (!window.IsOpen() && !o.screenshot.empty() && o.seconds >= 0 && world.time() > o.seconds - 2) {
            render::HudWorld scratch;
            hud.Read(scratch);
        }
        if (!runner.AfterFrame(world, &error)) {
            std::fprintf(stderr, "farmstore: %s\n", error.c_str());
            exitCode = 1;
            break;
        }
        if (world.time() + 1e-9 >= nextProgress) {
            if (nextProgress == 30) std::printf("%s\n", app::ProgressLegend());
            std::printf("%s\n", app::FormatProgress(app::ReadProgress(world)).c_str());
            std::fflush(stdout);
            nextProgress += 30;
        }
    }
    world.Service<engine::Persistence>().CommitNow();
    if (newGame) {
        // Starting over: the old save goes aside, the settings stay, and the game starts
        // again as it was started (a fresh store in a fresh world).
        if (!app::StartNewGame(world, saveDir, &notice)) {
            std::fprintf(stderr, "farmstore: %s\n", notice.c_str());
            return 1;
        }
        if (!notice.empty()) std::fprintf(stderr, "farmstore: %s\n", notice.c_str());
        window.Close();
        std::fflush(nullptr);
        std::vector<std::string> again = app::RestartArguments(std::vector<std::string>(argv, argv + argc));
        std::vector<char*> args;
        for (std::string& a : again) args.push_back(a.data());
        args.push_back(nullptr);
        execv("/proc/self/exe", args.data());
        std::fprintf(stderr, "farmstore: cannot start the new game (%s)\n", std::strerror(errno));
        return 1;
    }
    if (!o.screenshot.empty()) {
        // Headless runs draw their last frame in a hidden window (a virtual display will do).
        if (!window.IsOpen()) {
            render::WindowOptions hidden;
            hidden.hidden = true;
            hidden.FitToScreen(o.screenW, o.screenH);
            if (!window.Open(hidden, &error)) {
                std::fprintf(stderr, "farmstore: --screenshot: %s\n", error.c_str());
                return 1;
            }
            if (!window.LoadModels(modelDir, modelNames, &error)) {
                std::fprintf(stderr, "farmstore: --screenshot: %s\n", error.c_str());
                return 2;
            }
            wire();
            if (o.showSettings) window.OpenSettings();
            // Twice: the window's own panels measure themselves on the first frame.
            window.Draw(world);
            window.Draw(world);
        }
        if (!window.Screenshot(o.screenshot, &error)) {
            std::fprintf(stderr, "farmstore: --screenshot: %s\n", error.c_str());
            return 1;
        }
    }
    if (recorder) {
        recorder->MixTo(world.time());
        recorder->Finish();
        if (!recorder->Write(o.soundOut, &error)) {
            std::fprintf(stderr, "farmstore: --sound-out: %s\n", error.c_str());
            return 1;
        }
    }
    if (!o.stateOut.empty() && !app::WriteStateDump(world, o.seed, o.stateOut)) {
        std::fprintf(stderr, "farmstore: cannot write the state dump to %s\n", o.stateOut.c_str());
        return 1;
    }
    const std::string saveWhere = throwaway.empty() ? world.Service<engine::Persistence>().db().Path()
                                                    : "a throwaway folder, removed now (--save-dir keeps one)";
    std::printf("%s", app::FormatSummary(app::ReadProgress(world), static_cast<unsigned long long>(world.frameCount()),
                                         saveWhere)
                          .c_str());
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s\n", app::FormatSpeed(world.time(), real).c_str());
    return exitCode;
}
