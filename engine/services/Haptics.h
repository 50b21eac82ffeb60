// Haptics: plays haptic presets, counts them (the state dump shows the counts) and hands
// each one to an optional sink (the window turns them into controller rumble).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class World;

/// The standard haptic presets of phone haptics libraries.
enum class HapticPreset : uint8_t {
    None,
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};
inline constexpr size_t kHapticPresetCount = 10;

/// Short name of a preset as the state dump writes it ("light", "selection", ...).
const char* HapticPresetName(HapticPreset preset);

/// Plays and counts haptic impulses. A world service.
class Haptics {
public:
    explicit Haptics(const World&) {}

    /// Plays a preset at once; None plays nothing and is not counted.
    void Play(HapticPreset preset);
    int Count(HapticPreset preset) const { return counts_[static_cast<size_t>(preset)]; }
    int Total() const;
    /// Called with every preset played (rumble on a controller); null for none.
    void SetSink(std::function<void(HapticPreset)> sink) { sink_ = std::move(sink); }
    /// {"light": n, "medium": n, ...} for every preset but None.
    nlohmann::json Counts() const;

private:
    std::array<int, kHapticPresetCount> counts_{};
    std::function<void(HapticPreset)> sink_;
};

}  // namespace engine
