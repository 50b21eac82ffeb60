/*
 * Counts each valid preset and passes it to the sink if one is set. The enum value is the index
 * into the counts, so the enum, its count constant and the name switch must change together.
 */
#include "engine/services/Haptics.h"

namespace engine {

const char* HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::None:
            return "none";
        case HapticPreset::Selection:
            return "selection";
        case HapticPreset::Success:
            return "success";
        case HapticPreset::Warning:
            return "warning";
        case HapticPreset::Failure:
            return "failure";
        case HapticPreset::LightImpact:
            return "light";
        case HapticPreset::MediumImpact:
            return "medium";
        case HapticPreset::HeavyImpact:
            return "heavy";
        case HapticPreset::RigidImpact:
            return "rigid";
        case HapticPreset::SoftImpact:
            return "soft";
    }
    return "none";
}

void Haptics::Play(HapticPreset preset) {
    const auto i = static_cast<size_t>(preset);
    // The range check protects the array from a value cast from outside the enum.
    if (preset == HapticPreset::None || i >= kHapticPresetCount) return;
    ++counts_[i];
    if (sink_) sink_(preset);
}

int Haptics::Total() const {
    int total = 0;
    for (int c : counts_) total += c;
    return total;
}

nlohmann::json Haptics::Counts() const {
    nlohmann::json out = nlohmann::json::object();
    // Starts at 1 to leave out None; presets never played are still written, with 0.
    for (size_t i = 1; i < kHapticPresetCount; ++i) out[HapticPresetName(static_cast<HapticPreset>(i))] = counts_[i];
    return out;
}

}  // namespace engine
