// Notices: short lines for the player that stay until dismissed or replaced (the save is not
// being written, a save was repaired, ...). The HUD draws them; headless runs print each one
// as it is posted; the state dump lists their texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class World;

struct Notice {
    std::string id;    // who posted it ("save.readonly"); a new post with the same id replaces it
    std::string text;  // one line for the player
};

/// The player-facing notices. A world service.
class Notices {
public:
    explicit Notices(World&) {}

    /// Shows text under id. A notice with the same id keeps its place and takes the new text;
    /// posting the very same text again changes nothing (and prints nothing).
    void Post(const std::string& id, std::string text);
    /// Removes the notice of that id; false when there was none.
    bool Dismiss(const std::string& id);
    bool Has(const std::string& id) const;
    /// Active notices in the order they were first posted.
    const std::vector<Notice>& Active() const { return active_; }
    /// Called with every notice posted or changed (headless prints it); null for none.
    void SetSink(std::function<void(const Notice&)> sink) { sink_ = std::move(sink); }
    /// ["text", ...] in order, for the state dump.
    nlohmann::json Texts() const;

private:
    std::vector<Notice> active_;
    std::function<void(const Notice&)> sink_;
};

}  // namespace engine
