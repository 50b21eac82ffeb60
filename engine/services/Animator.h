// Animator: named animation parameters (float, int, bool, trigger) and the state being
// played. Game code sets them; the renderer reads them. Parameters are created by their
// first use; using one as another kind afterwards is refused with a warning.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Component.h"

namespace engine {

/// Animation controller state of one character or prop.
class Animator : public Component {
public:
    /// The state playing; content may give the one to start in.
    std::string state;

    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    /// A trigger stays set until reset (nothing consumes it headless).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const;
    /// Times SetTrigger was called for name.
    int TriggerCount(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return params_.count(name) != 0; }

    /// Switches to a named state at once.
    void Play(const std::string& stateName);
    const std::string& CurrentState() const { return state; }
    /// Game time (seconds) when the current state was entered by Play.
    double StateStartTime() const { return stateStartTime_; }
    int PlayCount() const { return playCount_; }

    /// "IsMoving=true, Speed=0.5, Cut=set" for the state dump (names in order).
    std::string DescribeParameters() const;

private:
    enum class Kind : uint8_t { Float, Int, Bool, Trigger };
    struct Param {
        Kind kind;
        float f = 0;
        int i = 0;       // Int value; Trigger: times set
        bool b = false;  // Bool value; Trigger: set
    };
    Param* Use(const std::string& name, Kind kind);
    const Param* Find(const std::string& name, Kind kind) const;

    std::map<std::string, Param> params_;
    double stateStartTime_ = 0;
    int playCount_ = 0;
};

}  // namespace engine
