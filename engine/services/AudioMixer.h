// AudioMixer: sums the voices that are playing into the output buffer the sound device
// asks for. A fixed set of effect channels (a new sound takes a free one, or the one that
// has played longest), each with its own gain, pan and pitch (resampled, so a coin can rise in
// pitch through a run), and one looping music voice that ducks while a big effect plays.
// The sum is clamped to [-1, 1]. Plain code: the device calls Mix from its own thread,
// under its lock; tests call it directly.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/services/Wav.h"

namespace engine {

/// What starts an effect voice.
struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;
    float gain = 1;
    float pitch = 1;  // playback speed: 2 = an octave up
    bool ducksMusic = false;
    float pan = 0;  // -1 left .. 1 right: the far side is turned down, the near one kept
};

class AudioMixer {
public:
    static constexpr int kChannels = 16;
    /// Music gain while a ducking effect plays.
    static constexpr float kDuckGain = 0.35f;

    explicit AudioMixer(int outputRate = 44100) : rate_(outputRate > 0 ? outputRate : 44100) {}
    int outputRate() const { return rate_; }
    void SetOutputRate(int rate) { rate_ = rate > 0 ? rate : rate_; }

    /// Starts an effect; returns its channel (-1 for an empty clip).
    int Start(const VoiceStart& v);
    /// Starts (or replaces) the looping music.
    void PlayMusic(std::shared_ptr<const AudioClip> clip, float gain);
    void StopMusic();
    void StopEffects();
    /// Master volumes of effects and music, applied to what is playing too.
    void SetVolumes(float effects, float music);

    /// Writes `frames` interleaved stereo frames.
    void Mix(float* stereo, size_t frames);
    void MixS16(int16_t* stereo, size_t frames);

    int ActiveVoices() const;
    bool MusicPlaying() const { return music_.clip != nullptr; }
    float duck() const { return duck_; }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double pos = 0;  // in the clip's samples
        double step = 1;
        float gainLeft = 1, gainRight = 1;
        bool ducks = false;
        uint64_t started = 0;
    };
    static float At(const AudioClip& c, double pos, bool loop);

    int rate_;
    std::array<Voice, kChannels> voices_;
    Voice music_;
    float effectsVolume_ = 1, musicVolume_ = 1;
    float duck_ = 1;  // current music duck factor, eased toward its target
    uint64_t starts_ = 0;
};

}  // namespace engine
