/*
 * Turns started clips into output frames. Starting a sound only fills a voice with a clip, a read
 * position and a step; mixing reads each voice there, moves it on and drops the clip once it has
 * run out, so a null clip is what marks a channel free. Nothing here locks, so the caller must
 * keep starts, stops and mixing from overlapping.
 */
#include "engine/services/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
// The music dips quickly and comes back slowly, so the effect stands out and the tune
// does not pump.
constexpr double kDuckAttack = 0.04, kDuckRelease = 0.45;
}  // namespace

int AudioMixer::Start(const VoiceStart& v) {
    if (!v.clip || v.clip->samples.empty() || v.clip->rate <= 0) return -1;
    int pick = 0;
    for (int i = 0; i < kChannels; ++i) {
        if (!voices_[static_cast<size_t>(i)].clip) {
            pick = i;
            break;
        }
        // With no free channel the lowest start number wins, and the sound still playing there is
        // cut off.
        if (voices_[static_cast<size_t>(i)].started < voices_[static_cast<size_t>(pick)].started) pick = i;
    }
    Voice& voice = voices_[static_cast<size_t>(pick)];
    voice.clip = v.clip;
    voice.pos = 0;
    // Clip samples to advance per output frame: a 22050 Hz clip at pitch 2 on a 44100 Hz output
    // steps by 1. The floor keeps a zero or negative pitch from stalling the voice or running it
    // backwards.
    voice.step = static_cast<double>(v.clip->rate) * std::max(v.pitch, 0.05f) / rate_;
    const float pan = std::clamp(v.pan, -1.0f, 1.0f);
    // A pan of 0.35 gives 0.65 of the gain on the left and all of it on the right.
    voice.gainLeft = v.gain * std::min(1.0f, 1 - pan);
    voice.gainRight = v.gain * std::min(1.0f, 1 + pan);
    voice.ducks = v.ducksMusic;
    voice.started = ++starts_;
    return pick;
}

void AudioMixer::PlayMusic(std::shared_ptr<const AudioClip> clip, float gain) {
    if (!clip || clip->samples.empty() || clip->rate <= 0) return StopMusic();
    music_.clip = std::move(clip);
    music_.pos = 0;
    music_.step = static_cast<double>(music_.clip->rate) / rate_;
    music_.gainLeft = music_.gainRight = gain;
}

void AudioMixer::StopMusic() { music_.clip.reset(); }

void AudioMixer::StopEffects() {
    for (Voice& v : voices_) v.clip.reset();
}

void AudioMixer::SetVolumes(float effects, float music) {
    effectsVolume_ = std::clamp(effects, 0.0f, 1.0f);
    musicVolume_ = std::clamp(music, 0.0f, 1.0f);
}

float AudioMixer::At(const AudioClip& c, double pos, bool loop) {
    const size_t n = c.samples.size();
    const auto i = static_cast<size_t>(pos);
    const float t = static_cast<float>(pos - static_cast<double>(i));
    const float a = c.samples[i];
    // Past the last sample a loop continues at its start (a seamless loop); a one-shot fades to 0.
    const float b = i + 1 < n ? c.samples[i + 1] : (loop ? c.samples[0] : 0.0f);
    return a + (b - a) * t;
}

void AudioMixer::Mix(float* stereo, size_t frames) {
    std::fill(stereo, stereo + frames * 2, 0.0f);
    // Change per frame over a full 0 to 1 range; the dip from 1 to 0.35 covers 0.65 of that, so
    // about 26 ms down and 290 ms back.
    const float duckIn = static_cast<float>(1.0 / (kDuckAttack * rate_));
    const float duckOut = static_cast<float>(1.0 / (kDuckRelease * rate_));
    for (size_t f = 0; f < frames; ++f) {
        float left = 0, right = 0;
        bool ducking = false;
        for (Voice& v : voices_) {
            if (!v.clip) continue;
            const auto n = static_cast<double>(v.clip->samples.size());
            // Checked before reading, because At indexes the samples without a bounds check.
            if (v.pos >= n) {
                v.clip.reset();
                continue;
            }
            const float s = At(*v.clip, v.pos, false);
            left += s * v.gainLeft;
            right += s * v.gainRight;
            ducking = ducking || v.ducks;
            v.pos += v.step;
        }
        left *= effectsVolume_;
        right *= effectsVolume_;
        duck_ = ducking ? std::max(kDuckGain, duck_ - duckIn) : std::min(1.0f, duck_ + duckOut);
        if (music_.clip) {
            const auto n = static_cast<double>(music_.clip->samples.size());
            const float m = At(*music_.clip, music_.pos, true) * musicVolume_ * duck_;
            left += m * music_.gainLeft;
            right += m * music_.gainRight;
            music_.pos += music_.step;
            // Subtracting the length instead of resetting to 0 keeps the fraction, so the loop
            // stays in time.
            if (music_.pos >= n) music_.pos -= n;
        }
        stereo[2 * f] = std::clamp(left, -1.0f, 1.0f);
        stereo[2 * f + 1] = std::clamp(right, -1.0f, 1.0f);
    }
}

void AudioMixer::MixS16(int16_t* stereo, size_t frames) {
    // Kept between calls, so a block no larger than earlier ones needs no allocation.
    thread_local std::vector<float> buffer;
    buffer.resize(frames * 2);
    Mix(buffer.data(), frames);
    for (size_t i = 0; i < frames * 2; ++i) stereo[i] = static_cast<int16_t>(std::lround(buffer[i] * 32767.0f));
}

int AudioMixer::ActiveVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.clip ? 1 : 0;
    return n;
}

}  // namespace engine
