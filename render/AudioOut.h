// AudioOut: the window's sound device. SDL's audio thread pulls from a mixer of ours
// (AudioMixer); the world's audio service hands it sounds as the game's sink. Opened only
// by a window that asks for sound, never headless. Without a device the game plays on
// silently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/services/Audio.h"

namespace render {

class AudioOut final : public engine::AudioSink {
public:
    AudioOut() = default;
    ~AudioOut() override;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    /// Opens the default device (SDL's audio subsystem must be up). False with the reason.
    bool Open(std::string* error);
    void Close();
    bool IsOpen() const { return device_ != 0; }
    /// Holds the sound (the window lost focus) or lets it run again.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    /// SDL's audio driver in use ("pulseaudio", "disk", ...), or "".
    const std::string& driver() const { return driver_; }

    void Play(const engine::VoiceStart& voice) override;
    void PlayMusic(std::shared_ptr<const engine::AudioClip> clip, float gain) override;
    void StopMusic() override;
    void StopEffects() override;
    void SetVolumes(float effects, float music) override;

    /// Called on SDL's audio thread.
    void Fill(uint8_t* stream, int bytes);

private:
    template <class F>
    void Locked(F&& f);

    uint32_t device_ = 0;
    bool paused_ = false;
    std::string driver_;
    engine::AudioMixer mixer_;
};

}  // namespace render
