/*
 * Turns the game's sound calls into one mono sample buffer that runs on game time. Calls that
 * change what is heard first mix up to the world's current time, so earlier samples keep the old
 * state and the change lands at its own moment. Starts and their end times are pushed in pairs, so
 * one index serves both lists. Mix peaks can only be measured once the buffer covers the run, so
 * the last MixTo comes before Finish, and Finish before Write.
 */
#include "app/SoundRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/core/World.h"

namespace app {

namespace {

// Half scale gives about -6 dB. The floor meets the formula at 1e-6, which is -120 dB, and keeps
// zero away from the logarithm.
float Db(float v) { return v > 1e-6f ? 20.0f * std::log10(v) : -120.0f; }

// A clip's peak and loudest 50 ms (RMS), before gain.
void Levels(const engine::AudioClip& c, float& peak, float& loud) {
    peak = 0;
    for (float s : c.samples) peak = std::max(peak, std::abs(s));
    // At 44100 Hz the window is 2205 samples; it is at least one, whatever the rate.
    const size_t n = std::max<size_t>(1, static_cast<size_t>(0.05 * c.rate));
    double sum = 0, best = 0;
    for (size_t i = 0; i < c.samples.size(); ++i) {
        sum += double(c.samples[i]) * c.samples[i];
        // Dropping the square that leaves the window keeps this one pass over the clip.
        if (i >= n) sum -= double(c.samples[i - n]) * c.samples[i - n];
        best = std::max(best, sum);
    }
    // A clip shorter than the window is averaged over its own length: 1000 samples divide by 1000,
    // not 2205. An empty clip divides by one and gives zero.
    loud = static_cast<float>(std::sqrt(best / static_cast<double>(std::clamp<size_t>(c.samples.size(), 1, n))));
}

// WAV numbers are little-endian, so the low byte goes first on any host.
void Put16(std::ofstream& f, uint16_t v) { f.put(char(v & 0xFF)).put(char(v >> 8)); }
void Put32(std::ofstream& f, uint32_t v) {
    Put16(f, uint16_t(v & 0xFFFF));
    Put16(f, uint16_t(v >> 16));
}

}  // namespace

// Matches by clip address, so an equal copy is not found; the first asset holding the clip wins.
const engine::Sound* SoundRecorder::SoundOf(const engine::AudioClip* clip) const {
    for (const engine::DataAsset* a : world_.assets().All())
        if (const auto* s = dynamic_cast<const engine::Sound*>(a); s && s->clip.get() == clip) return s;
    return nullptr;
}

void SoundRecorder::MixTo(double seconds) {
    // The target comes from absolute time, not from a step, so rounding never builds up: 0.5 s is
    // sample 22050. A time already mixed adds nothing.
    const long long want = std::max(0LL, std::llround(seconds * kRate));
    if (static_cast<size_t>(want) <= samples_.size()) return;
    const size_t frames = static_cast<size_t>(want) - samples_.size();
    std::vector<float> stereo(frames * 2);
    mixer_.Mix(stereo.data(), frames);
    for (size_t i = 0; i < frames; ++i) {
        const float mid = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
        // Clamping first keeps the cast in range; the lowest value stored is -32767, which
        // ClippedSamples relies on.
        samples_.push_back(static_cast<int16_t>(std::lround(std::clamp(mid, -1.0f, 1.0f) * 32767)));
    }
}

void SoundRecorder::Play(const engine::VoiceStart& voice) {
    const double now = world_.time();
    MixTo(now);
    // A voice the mixer refuses leaves no row in the table.
    if (mixer_.Start(voice) < 0) return;
    Start s;
    s.time = now;
    const engine::Sound* sound = SoundOf(voice.clip.get());
    s.name = sound ? sound->assetName() : "";
    s.gain = voice.gain;
    s.pitch = voice.pitch;
    s.pan = voice.pan;
    // Dividing out the asset's own volume leaves the share due to place: gain 0.25 at volume 0.5
    // is 0.5, about -6 dB.
    if (sound && sound->volume > 0) s.placedDb = std::min(0.0f, Db(voice.gain / sound->volume));
    float peak = 0, loud = 0;
    Levels(*voice.clip, peak, loud);
    s.peakDb = Db(peak * voice.gain * effectsVolume_);
    s.loudDb = Db(loud * voice.gain * effectsVolume_);
    starts_.push_back(std::move(s));
    // Pitch shortens playing time: a 1 s clip at pitch 2 ends after 0.5 s.
    ends_.push_back(now + voice.clip->Seconds() / std::max(voice.pitch, 0.05f));
}

void SoundRecorder::PlayMusic(std::shared_ptr<const engine::AudioClip> clip, float gain) {
    const double now = world_.time();
    MixTo(now);
    if (clip) {
        Start s;
        s.time = now;
        const engine::Sound* sound = SoundOf(clip.get());
        s.name = sound ? sound->assetName() : "";
        s.gain = gain;
        s.music = true;
        starts_.push_back(std::move(s));
        // Only a placeholder that keeps both lists the same length; Finish skips music.
        ends_.push_back(now);
    }
    mixer_.PlayMusic(std::move(clip), gain);
}

void SoundRecorder::StopMusic() {
    MixTo(world_.time());
    mixer_.StopMusic();
}

void SoundRecorder::StopEffects() {
    MixTo(world_.time());
    mixer_.StopEffects();
}

void SoundRecorder::SetVolumes(float effects, float music) {
    MixTo(world_.time());
    effectsVolume_ = std::clamp(effects, 0.0f, 1.0f);
    mixer_.SetVolumes(effects, music);
}

void SoundRecorder::Finish() {
    for (size_t i = 0; i < starts_.size(); ++i) {
        if (starts_[i].music) continue;
        const auto from = static_cast<size_t>(starts_[i].time * kRate);
        // A sound from 1.0 s to 1.5 s scans samples 44100 to 66150. The end is capped at what was
        // mixed; an empty range reads as -120 dB.
        const auto to = std::min(samples_.size(), static_cast<size_t>(ends_[i] * kRate) + 1);
        int peak = 0;
        for (size_t k = from; k < to; ++k) peak = std::max(peak, std::abs(static_cast<int>(samples_[k])));
        starts_[i].mixPeakDb = Db(static_cast<float>(peak) / 32767.0f);
    }
}

size_t SoundRecorder::ClippedSamples() const {
    return static_cast<size_t>(
        std::count_if(samples_.begin(), samples_.end(), [](int16_t s) { return s >= 32767 || s <= -32767; }));
}

bool SoundRecorder::Write(const std::string& wav, std::string* error) const {
    std::ofstream f(wav, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot write " + wav;
        return false;
    }
    const auto bytes = static_cast<uint32_t>(samples_.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header, hence 36.
    Put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, 1);  // mono
    Put32(f, kRate);
    Put32(f, kRate * 2);
    Put16(f, 2);
    Put16(f, 16);
    f.write("data", 4);
    Put32(f, bytes);
    for (int16_t s : samples_) Put16(f, static_cast<uint16_t>(s));
    std::ofstream t(wav + ".tsv");
    t << "time\tsound\tgain\tpitch\tpeak_dbfs\tloud_dbfs\tmix_peak_dbfs\tplaced_db\tpan\n";
    char line[256];
    for (const Start& s : starts_) {
        std::snprintf(line, sizeof line, "%.4f\t%s\t%.3f\t%.4f\t%.1f\t%.1f\t%.1f\t%.1f\t%.2f\n", s.time,
                      s.music ? (s.name + " (music)").c_str() : s.name.c_str(), s.gain, s.pitch, s.peakDb, s.loudDb,
                      s.mixPeakDb, s.placedDb, s.pan);
        t << line;
    }
    if (!f || !t) {
        if (error) *error = "cannot write " + wav + " or its table";
        return false;
    }
    return true;
}

}  // namespace app
