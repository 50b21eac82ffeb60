/*
 * Reads a JSON list of timed actions, checks it and plays it into the running world. Loading
 * checks the form of each action; CheckScriptAgainstScene tests object paths and dump folders, so
 * that such mistakes can show before the run. ScriptRunner walks the list with one index, next_,
 * that only moves forward: Tick belongs before a frame and AfterFrame after it, and each stops at
 * an action of the other's kind. Both are needed around each frame, or the list stands still at
 * the first action left to the missing call.
 */
#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/content/Content.h"
#include "engine/services/Input.h"

namespace app {

using engine::Json;

bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string* error) {
    Json j;
    if (!engine::ReadJsonFile(path, j, error)) return false;
    return ReadScript(j, path, out, error);
}

bool LoadScriptText(const std::string& text, const std::string& name, std::vector<ScriptAction>& out,
                    std::string* error) {
    Json j;
    if (!engine::ParseJsonText(text, name, j, error)) return false;
    return ReadScript(j, name, out, error);
}

// Stops at the first bad action and names its index, counted from 0. out is cleared only once the
// outer shape is right, and after a later failure it holds the actions before the bad one, so it
// is complete only on true.
bool ReadScript(const engine::Json& j, const std::string& path, std::vector<ScriptAction>& out, std::string* error) {
    auto fail = [&](size_t i, const std::string& what) {
        if (error) *error = path + ": action " + std::to_string(i) + ": " + what;
        return false;
    };
    if (!j.is_object() || !j.contains("actions") || !j["actions"].is_array()) {
        if (error) *error = path + ": expected {\"actions\": [...]}";
        return false;
    }
    out.clear();
    double last = 0;
    const Json& list = j["actions"];
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& a = list[i];
        if (!a.is_object()) return fail(i, "not an object");
        if (!a.contains("at") || !a["at"].is_number() || !std::isfinite(a["at"].get<double>()) ||
            a["at"].get<double>() < 0 || a["at"].get<double>() > kMaxScriptSeconds)
            return fail(
                i, "\"at\" must be a number of game seconds from 0 to " + std::to_string(int64_t(kMaxScriptSeconds)));
        if (!a.contains("do") || !a["do"].is_string()) return fail(i, "\"do\" must name an action");
        ScriptAction s;
        s.at = a["at"].get<double>();
        s.index = i;
        // Equal times are allowed and keep their list order. The runner relies on this order, as
        // it looks only at the next action.
        if (s.at < last) return fail(i, "actions must be in time order");
        last = s.at;
        const std::string what = a["do"].get<std::string>();
        // The keys this action may have. number and text add each one they accept, and the loop at
        // the end refuses the rest, so a pointerUp with an "x" is an error and not silently
        // ignored.
        std::vector<std::string> keys = {"at", "do"};
        auto number = [&](const char* k, float& v) {
            if (!a.contains(k) || !a[k].is_number() || !std::isfinite(a[k].get<double>()) ||
                std::fabs(a[k].get<double>()) > kMaxScriptPixels)
                return false;
            v = a[k].get<float>();
            keys.push_back(k);
            return true;
        };
        auto text = [&](const char* k, std::string& v) {
            if (!a.contains(k) || !a[k].is_string() || a[k].get<std::string>().empty()) return false;
            v = a[k].get<std::string>();
            keys.push_back(k);
            return true;
        };
        if (what == "pointerDown" || what == "pointerMove") {
            s.kind = what == "pointerDown" ? ScriptAction::Kind::PointerDown : ScriptAction::Kind::PointerMove;
            if (!number("x", s.x) || !number("y", s.y))
                return fail(i, what + " needs numbers \"x\" and \"y\" (pixels, within " +
                                   std::to_string(int(kMaxScriptPixels)) + ")");
        } else if (what == "pointerUp") {
            s.kind = ScriptAction::Kind::PointerUp;
        } else if (what == "teleport" || what == "walkTo") {
            s.kind = what == "teleport" ? ScriptAction::Kind::Teleport : ScriptAction::Kind::WalkTo;
            if (!text("object", s.object)) return fail(i, what + " needs \"object\" (a scene path)");
        } else if (what == "dumpState") {
            s.kind = ScriptAction::Kind::DumpState;
            if (!text("file", s.file)) return fail(i, "dumpState needs \"file\"");
        } else if (what == "quit") {
            s.kind = ScriptAction::Kind::Quit;
        } else {
            return fail(i, "unknown action \"" + what +
                               "\" (pointerDown, pointerMove, pointerUp, teleport, walkTo, dumpState, quit)");
        }
        for (auto it = a.begin(); it != a.end(); ++it)
            if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
                return fail(i, "unknown key \"" + it.key() + "\" for " + what);
        out.push_back(std::move(s));
    }
    return true;
}

bool CheckScriptAgainstScene(const std::string& path, const std::vector<ScriptAction>& actions,
                             const engine::World& world, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const ScriptAction& a, const std::string& what) {
        if (error) *error = path + ": action " + std::to_string(a.index) + ": " + what;
        return false;
    };
    for (const ScriptAction& a : actions) {
        // Run looks the object up again, since the scene can change before the action is due.
        if ((a.kind == ScriptAction::Kind::Teleport || a.kind == ScriptAction::Kind::WalkTo) &&
            !world.FindByPath(a.object))
            return fail(a, "no object at \"" + a.object + "\" in the scene");
        if (a.kind == ScriptAction::Kind::DumpState) {
            std::error_code ec;
            const fs::path file(a.file);
            // With an error_code, is_directory returns false on failure and does not throw. A dump
            // file that does not exist yet therefore passes here, while a missing parent folder is
            // refused below.
            if (fs::is_directory(file, ec)) return fail(a, "dumpState file \"" + a.file + "\" is a folder");
            // A bare name such as "end.json" has no parent path; its folder is the current one.
            const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
            if (!fs::is_directory(parent, ec))
                return fail(a, "dumpState file \"" + a.file + "\": no folder \"" + parent.string() + "\"");
        }
    }
    return true;
}

ScriptRunner::ScriptRunner(std::vector<ScriptAction> actions, std::function<bool(const std::string&)> dumpState)
    : actions_(std::move(actions)), dumpState_(std::move(dumpState)) {}

bool ScriptRunner::Tick(engine::World& world, std::string* error) {
    // Looks one frame ahead, so an action takes effect in the frame that reaches its time: with
    // frames of 1/60 s, one at 0.5 runs when the time is 29/60, before the frame that ends at 0.5.
    // The 1e-9 absorbs the rounding of added-up frame times.
    const double upcoming = world.time() + engine::World::kHeadlessFrame + 1e-9;
    // An after-frame action holds back everything behind it, even actions already due, which keeps
    // the list order; they wait for the Tick after AfterFrame has run it.
    while (next_ < actions_.size() && actions_[next_].at <= upcoming && !AfterFrameKind(actions_[next_].kind))
        if (!Run(actions_[next_++], world, error)) return false;
    // Comes after the actions, so a walkTo begun just now is steered in this same frame.
    steering_.Tick(world);
    return true;
}

bool ScriptRunner::AfterFrame(engine::World& world, std::string* error) {
    // No frame is added here: the time has already been reached, so an action at 0.5 runs after
    // the frame that brought the world to 0.5.
    const double now = world.time() + 1e-9;
    // Once quit_ is set nothing more runs here, not even a dumpState with the same time as the
    // quit.
    while (next_ < actions_.size() && actions_[next_].at <= now && AfterFrameKind(actions_[next_].kind) && !quit_)
        if (!Run(actions_[next_++], world, error)) return false;
    return true;
}

bool ScriptRunner::Run(const ScriptAction& a, engine::World& world, std::string* error) {
    auto& input = world.Service<engine::Input>();
    auto where = [&] { return "script action " + std::to_string(a.index) + ": "; };
    switch (a.kind) {
        case ScriptAction::Kind::PointerDown:
            // A scripted press takes over from a walk, which is cancelled before the press goes
            // in. pointerUp does the same; pointerMove cancels nothing.
            steering_.Cancel(world);
            input.PointerDown(a.x, a.y);
            break;
        case ScriptAction::Kind::PointerMove:
            input.PointerMove(a.x, a.y);
            break;
        case ScriptAction::Kind::PointerUp:
            steering_.Cancel(world);
            input.PointerUp();
            break;
        case ScriptAction::Kind::Teleport:
        case ScriptAction::Kind::WalkTo: {
            engine::GameObject* target = world.FindByPath(a.object);
            if (!target) {
                if (error) *error = where() + "no object at \"" + a.object + "\"";
                return false;
            }
            engine::GameObject* player = FindPlayer(world);
            if (!player) {
                if (error) *error = where() + "the scene has no active object tagged \"Player\"";
                return false;
            }
            // The position at this moment: a target that moves later is not followed.
            const glm::vec3 goal = target->transform().position();
            if (a.kind == ScriptAction::Kind::Teleport) {
                const glm::vec3 p = player->transform().position();
                // Only x and z come from the target. The player keeps its own height, so a target
                // placed above or below the floor does not lift or sink it.
                player->transform().SetPosition({goal.x, p.y, goal.z});
            } else {
                steering_.WalkTo(goal);
            }
            break;
        }
        case ScriptAction::Kind::DumpState:
            // The callback has to be set if the script holds a dumpState, as calling an empty
            // std::function throws.
            if (!dumpState_(a.file)) {
                if (error) *error = where() + "cannot write \"" + a.file + "\"";
                return false;
            }
            break;
        case ScriptAction::Kind::Quit:
            quit_ = true;
            break;
    }
    return true;
}

}  // namespace app
