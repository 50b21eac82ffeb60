// SoundRecorder: the headless game's ears. It stands in for the sound device, mixes what the
// game plays in game time through the same mixer the window uses, and writes the mix as a
// WAV file with a table of every sound started: when, which, its pitch, its own loudness and
// the mix's peak while it played, and how its place turned it down and panned it. `farmstore --headless --sound-out
// FILE.wav` uses it, so levels, clipping and doubled cues are measured over real play, at any speed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/Audio.h"

namespace engine {
class World;
}

namespace app {

class SoundRecorder final : public engine::AudioSink {
public:
    static constexpr int kRate = 44100;

    explicit SoundRecorder(const engine::World& world) : world_(world), mixer_(kRate) {}

    /// One sound started, as measured.
    struct Start {
        double time = 0;   // game seconds
        std::string name;  // the Sound asset ("" for a clip no asset holds)
        float gain = 0, pitch = 1;
        float placedDb = 0;  // its place's share of the gain (0 in full, lower further off)
        float pan = 0;
        float peakDb = -120;     // its own peak in the mix (gain and effects volume applied)
        float loudDb = -120;     // its own loudest 50 ms, RMS
        float mixPeakDb = -120;  // the whole mix's peak while it played
        bool music = false;
    };

    void Play(const engine::VoiceStart& voice) override;
    void PlayMusic(std::shared_ptr<const engine::AudioClip> clip, float gain) override;
    void StopMusic() override;
    void StopEffects() override;
    void SetVolumes(float effects, float music) override;

    /// Mixes up to game time `seconds`.
    void MixTo(double seconds);
    /// Fills in each start's mix peak; call once the run is over.
    void Finish();
    const std::vector<Start>& starts() const { return starts_; }
    /// The mix so far, mono 16-bit: both sides' mean (a run's ten minutes are some 50 MB).
    const std::vector<int16_t>& samples() const { return samples_; }
    /// Samples of the mix at full scale (clipped), over the whole run.
    size_t ClippedSamples() const;

    /// Writes the mix (mono, 16-bit) to `wav` and the starts, tab-separated, to `wav` + ".tsv".
    bool Write(const std::string& wav, std::string* error) const;

private:
    const engine::Sound* SoundOf(const engine::AudioClip* clip) const;

    const engine::World& world_;
    engine::AudioMixer mixer_;
    float effectsVolume_ = 1;
    std::vector<int16_t> samples_;
    std::vector<Start> starts_;
    std::vector<double> ends_;  // game time each start's clip ends
};

}  // namespace app
