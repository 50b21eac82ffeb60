/*
 * Connects the game's sound calls to an SDL output device through a mixer. Game calls change the
 * mixer under the device lock, while SDL's audio thread calls Fill to pull mixed samples from it.
 * Both sides share mixer_, so any new access from the game side has to go through Locked.
 */
#include "render/AudioOut.h"

#include <SDL.h>

namespace render {

namespace {
void AudioCallback(void* self, Uint8* stream, int bytes) { static_cast<AudioOut*>(self)->Fill(stream, bytes); }
}  // namespace

AudioOut::~AudioOut() { Close(); }

bool AudioOut::Open(std::string* error) {
    // Reopening drops the earlier device first, so at most one is ever held.
    Close();
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;  // ~23 ms: short enough for a click to feel immediate
    want.callback = AudioCallback;
    want.userdata = this;
    // SDL converts format and channels for us; a different rate we resample ourselves.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    device_ = dev;
    // SDL opens a device paused, so the mixer learns the real rate before the unpause below lets
    // the callback run.
    mixer_.SetOutputRate(have.freq);
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    paused_ = false;
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

// Can be called repeatedly: the zeroed id makes a second call do nothing.
void AudioOut::Close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void AudioOut::SetPaused(bool paused) {
    paused_ = paused;
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

// Runs f while SDL holds the callback off. Without a device f is skipped, not queued, so music or
// volumes set before Open are lost.
template <class F>
void AudioOut::Locked(F&& f) {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    f();
    SDL_UnlockAudioDevice(device_);
}

void AudioOut::Play(const engine::VoiceStart& voice) {
    Locked([&] { mixer_.Start(voice); });
}
void AudioOut::PlayMusic(std::shared_ptr<const engine::AudioClip> clip, float gain) {
    Locked([&] { mixer_.PlayMusic(std::move(clip), gain); });
}
void AudioOut::StopMusic() {
    Locked([&] { mixer_.StopMusic(); });
}
void AudioOut::StopEffects() {
    Locked([&] { mixer_.StopEffects(); });
}
void AudioOut::SetVolumes(float effects, float music) {
    Locked([&] { mixer_.SetVolumes(effects, music); });
}

// A frame is two 16-bit samples, 4 bytes, so a 4096-byte request asks for 1024 frames.
void AudioOut::Fill(uint8_t* stream, int bytes) {
    mixer_.MixS16(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(int16_t)));
}

}  // namespace render
