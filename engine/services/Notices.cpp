/*
 * Keeps the active notices in a vector searched by id. Post changes the list first and calls the
 * sink last, so a sink that reads the list already finds the new text.
 */
#include "engine/services/Notices.h"

#include <algorithm>

namespace engine {

void Notices::Post(const std::string& id, std::string text) {
    auto it = std::find_if(active_.begin(), active_.end(), [&](const Notice& n) { return n.id == id; });
    if (it != active_.end()) {
        if (it->text == text) return;
        it->text = std::move(text);
    } else {
        active_.push_back(Notice{id, std::move(text)});
        // push_back may have moved the storage, so the iterator is taken afresh.
        it = active_.end() - 1;
    }
    // Copied: the sink may post or dismiss, which would move the vector under the reference.
    const Notice posted = *it;
    if (sink_) sink_(posted);
}

bool Notices::Dismiss(const std::string& id) {
    auto it = std::find_if(active_.begin(), active_.end(), [&](const Notice& n) { return n.id == id; });
    if (it == active_.end()) return false;
    // Erasing shifts the later notices down and keeps their order.
    active_.erase(it);
    return true;
}

bool Notices::Has(const std::string& id) const {
    return std::any_of(active_.begin(), active_.end(), [&](const Notice& n) { return n.id == id; });
}

nlohmann::json Notices::Texts() const {
    nlohmann::json out = nlohmann::json::array();
    for (const Notice& n : active_) out.push_back(n.text);
    return out;
}

}  // namespace engine
