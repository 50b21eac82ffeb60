// Scripts: timed input for headless runs and tests.
//   {"actions": [{"at": 1.0, "do": "pointerDown", "x": 540, "y": 700}, ...]}
// Times are game seconds; pointer positions are screen pixels, origin bottom-left.
#pragma once

#include <string>
#include <vector>

#include "app/Steering.h"
#include "engine/core/World.h"
#include "engine/core/content/TypeRegistry.h"

namespace app {

/// One scripted action.
struct ScriptAction {
    enum class Kind { PointerDown, PointerMove, PointerUp, Teleport, WalkTo, DumpState, Quit };
    double at = 0;
    Kind kind = Kind::Quit;
    float x = 0, y = 0;
    std::string object;  // Teleport, WalkTo: a scene path
    std::string file;    // DumpState
    size_t index = 0;    // position in the file, for messages
};

/// Limits of a script: times in game seconds, pointer positions in pixels.
inline constexpr double kMaxScriptSeconds = 7 * 24 * 3600;
inline constexpr double kMaxScriptPixels = 1e6;

/// Reads and checks a script; false with one line ("FILE: action N: what") on error.
bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string* error);
/// The same for a script held in memory; name stands for the file in messages.
bool LoadScriptText(const std::string& text, const std::string& name, std::vector<ScriptAction>& out,
                    std::string* error);
/// The same for parsed JSON.
bool ReadScript(const engine::Json& j, const std::string& path, std::vector<ScriptAction>& out, std::string* error);

/// Checks what a script names against the loaded scene and the file system (objects to
/// teleport or walk to, folders to dump into), so a bad script fails before it runs.
bool CheckScriptAgainstScene(const std::string& path, const std::vector<ScriptAction>& actions,
                             const engine::World& world, std::string* error);

/// Plays a script against a world, one call before each frame.
class ScriptRunner {
public:
    /// dumpState writes a state dump to a file; it returns false on failure.
    ScriptRunner(std::vector<ScriptAction> actions, std::function<bool(const std::string&)> dumpState);
    /// Before a frame: input actions due by the coming frame's time (that frame samples
    /// them). False with *error when an action cannot be carried out.
    bool Tick(engine::World& world, std::string* error);
    /// After a frame: dumps and quits due by now, so a dump at t shows the state at t.
    bool AfterFrame(engine::World& world, std::string* error);
    bool quitRequested() const { return quit_; }
    bool done() const { return next_ >= actions_.size() && !steering_.Active(); }

private:
    bool Run(const ScriptAction& a, engine::World& world, std::string* error);
    static bool AfterFrameKind(ScriptAction::Kind k) {
        return k == ScriptAction::Kind::DumpState || k == ScriptAction::Kind::Quit;
    }
    std::vector<ScriptAction> actions_;
    std::function<bool(const std::string&)> dumpState_;
    size_t next_ = 0;
    bool quit_ = false;
    Steering steering_;
};

}  // namespace app
