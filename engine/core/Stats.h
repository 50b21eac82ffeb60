// Stats: named counters since the run began (customers served, money paid, ...), kept by
// the game and listed in the state dump. A world service.
#pragma once

#include <map>
#include <string>

namespace engine {

class World;

/// Counters by name, in name order.
class Stats {
public:
    explicit Stats(World&) {}
    void Add(const std::string& name, long long amount = 1) { counters_[name] += amount; }
    /// For a holding counted afresh when asked (money on piles now, ...).
    void Set(const std::string& name, long long value) { counters_[name] = value; }
    /// Makes a counter appear (at 0) even before anything counted it.
    void Declare(const std::string& name) { counters_.try_emplace(name, 0); }
    long long Get(const std::string& name) const {
        auto it = counters_.find(name);
        return it == counters_.end() ? 0 : it->second;
    }
    const std::map<std::string, long long>& All() const { return counters_; }

private:
    std::map<std::string, long long> counters_;
};

}  // namespace engine
