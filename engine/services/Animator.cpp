/*
 * Keeps a name-to-value table for animation and the name of the current state. Setters reach a
 * parameter through Use, which creates it or refuses a different kind; getters go through Find,
 * which never creates or warns and leaves them to return zero or false. Play does not touch the
 * parameters: it changes only the state, its start time and the play count.
 */
#include "engine/services/Animator.h"

#include <charconv>

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace engine {

static const char* KindName(int kind) {
    // Indexed by the value of Kind, so the order must match that enum.
    static const char* names[] = {"a float", "an int", "a bool", "a trigger"};
    return names[kind];
}

Animator::Param* Animator::Use(const std::string& name, Kind kind) {
    // try_emplace leaves an existing entry alone, so the first use fixes the kind; a null result
    // makes the setter drop its value.
    auto [it, added] = params_.try_emplace(name, Param{kind});
    if (!added && it->second.kind != kind) {
        Log::Get().Warning("Animator" + (gameObject() ? " on " + gameObject()->Path() : std::string()) +
                           ": parameter \"" + name + "\" is " + KindName(static_cast<int>(it->second.kind)) + ", not " +
                           KindName(static_cast<int>(kind)));
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::Find(const std::string& name, Kind kind) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (Param* p = Use(name, Kind::Float)) p->f = value;
}
float Animator::GetFloat(const std::string& name) const {
    const Param* p = Find(name, Kind::Float);
    return p ? p->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (Param* p = Use(name, Kind::Int)) p->i = value;
}
int Animator::GetInteger(const std::string& name) const {
    const Param* p = Find(name, Kind::Int);
    return p ? p->i : 0;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (Param* p = Use(name, Kind::Bool)) p->b = value;
}
bool Animator::GetBool(const std::string& name) const {
    const Param* p = Find(name, Kind::Bool);
    return p && p->b;
}
void Animator::SetTrigger(const std::string& name) {
    if (Param* p = Use(name, Kind::Trigger)) {
        // Both fields are used: b is the set flag, i the running count. Two calls and a
        // ResetTrigger leave b false and i at 2.
        p->b = true;
        ++p->i;
    }
}
void Animator::ResetTrigger(const std::string& name) {
    if (Param* p = Use(name, Kind::Trigger)) p->b = false;
}
bool Animator::GetTrigger(const std::string& name) const {
    const Param* p = Find(name, Kind::Trigger);
    return p && p->b;
}
int Animator::TriggerCount(const std::string& name) const {
    const Param* p = Find(name, Kind::Trigger);
    return p ? p->i : 0;
}

void Animator::Play(const std::string& stateName) {
    state = stateName;
    // Playing the state that is already current also restarts its time and counts again. Without a
    // game object the time is 0.
    stateStartTime_ = gameObject() ? world().time() : 0;
    ++playCount_;
}

std::string Animator::DescribeParameters() const {
    std::string out;
    for (const auto& [name, p] : params_) {
        if (!out.empty()) out += ", ";
        out += name + "=";
        switch (p.kind) {
            case Kind::Float: {
                char buf[32];
                // Gives the shortest text that reads back as the same float, such as 0.5. to_chars
                // adds no terminator, hence the append up to r.ptr.
                auto r = std::to_chars(buf, buf + sizeof buf, p.f);
                out.append(buf, r.ptr);
                break;
            }
            case Kind::Int:
                out += std::to_string(p.i);
                break;
            case Kind::Bool:
                out += p.b ? "true" : "false";
                break;
            case Kind::Trigger:
                out += p.b ? "set" : "clear";
                break;
        }
    }
    return out;
}

}  // namespace engine
