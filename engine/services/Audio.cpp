/*
 * Decides which requested sounds start, counts them and passes the audible ones to an optional
 * sink. A request either waits in pending_ until AfterUpdate finds it due or goes straight to
 * Start, which treats a looping sound as the single current music and the rest as effects.
 * Counting and hearing are separate: Start counts by game time even with no sink, while Hear
 * applies distance and its own limits. Settings changes are saved to the store, if there is one,
 * and passed on to the sink.
 */
#include "engine/services/Audio.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/TypeRegistry.h"
#include "engine/persist/SaveDatabase.h"

namespace engine {

namespace {
// Game times are sums of frame lengths; a start "exactly" minInterval later must not slip
// through, nor be refused, on a rounding error.
constexpr double kTimeTolerance = 1e-9;
}  // namespace

void Sound::Play() { world().Service<Audio>().Play(*this); }

void Sound::PlayAt(Ref<Transform> place) {
    if (const Transform* t = place.Get())
        world().Service<Audio>().PlayAt(*this, t->position());
    else
        Play();
}

Audio::Audio(World& world) : world_(world) { world_.AddSystem(this, SystemOrder::Audio); }

Audio::~Audio() { world_.RemoveSystem(this); }

bool Audio::Play(Sound& sound) { return Play(sound, nullptr); }

bool Audio::PlayAt(Sound& sound, const glm::vec3& place) { return Play(sound, &place); }

bool Audio::Play(Sound& sound, const glm::vec3* place) {
    // A loop ignores its delay. For a delayed effect, true means only that it was queued:
    // minInterval is checked when it comes due. The place is copied, but the sound is held by
    // pointer and must outlive the wait.
    if (sound.delay > 0 && !sound.loop) {
        if (!settings_.effectsOn) return false;
        pending_.push_back({&sound, world_.time() + sound.delay, place != nullptr, place ? *place : glm::vec3(0)});
        return true;
    }
    return Start(sound, place);
}

void Audio::SetListener(const AudioListener& listener) {
    listener_ = listener;
    const float len = glm::length(listener_.right);
    // Place projects onto this vector, so it must have unit length; one too short to normalise
    // becomes the x axis.
    listener_.right = len > 1e-6f ? listener_.right / len : glm::vec3(1, 0, 0);
    hasListener_ = true;
}

// Gain falls from 1 at the near distance to 0 at the far one. With near 5 and far 25, a sound 15
// away has t = 0.5 and gain 0.25. Until a listener is set, the result is the default placement
// that Hear also gives unplaced sounds.
SoundPlacement Audio::Place(const Sound& sound, const glm::vec3& place) const {
    SoundPlacement p;
    if (!hasListener_) return p;
    const glm::vec3 d = place - listener_.position;
    const float distance = glm::length(d);
    // std::clamp would let a NaN through to the sink, so a bad position is made silent here.
    if (!std::isfinite(distance)) return {0, 0};
    // Far is kept just beyond near so that equal distances do not divide by zero.
    const float near = std::max(sound.nearDistance, 0.0f), far = std::max(sound.farDistance, near + 1e-3f);
    // Squared falloff: gentle across the screen, quick beyond it.
    const float t = std::clamp((far - distance) / (far - near), 0.0f, 1.0f);
    p.gain = t * t;
    p.pan = std::clamp(glm::dot(d, listener_.right) / kPanWidth, -1.0f, 1.0f) * kMaxPan;
    return p;
}

void Audio::AfterUpdate(World&, float) {
    if (pending_.empty()) return;
    const double now = world_.time();
    // In the order they were asked for; one may be due while another waits.
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].at <= now + kTimeTolerance) {
            // Copied out because the erase destroys the entry. The index then stays put, as the
            // next entry has moved into this slot. Start is called rather than Play, which would
            // queue the sound again.
            const Pending p = pending_[i];
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            Start(*p.sound, p.placed ? &p.place : nullptr);
        } else {
            ++i;
        }
    }
}

bool Audio::Start(Sound& sound, const glm::vec3* place) {
    if (sound.loop) {
        // Asking for the music already playing does not restart it. Another loop replaces it; with
        // music off the loop is only remembered, and SetMusicOn(true) starts it later.
        if (music_ == &sound && musicPlaying_) return false;
        music_ = &sound;
        musicPlaying_ = false;
        if (settings_.musicOn) StartMusic();
        return musicPlaying_;
    }
    if (!settings_.effectsOn) return false;
    const double now = world_.time();
    // Strictly later than the interval: after a start at 1.0 with minInterval 0.1, one at 1.1 is
    // dropped. Even with an interval of 0, a second start at the same game time does not count.
    const bool counted = now > sound.lastStart + sound.minInterval + kTimeTolerance;  // else dropped, never queued
    // The step must be worked out before lastStart is overwritten. With runGap 0.5, starts at 1.0,
    // 1.3 and 1.6 after a long silence get steps 0, 1 and 2, up to runMaxSteps.
    if (counted) {
        // Starts that keep coming close together climb in pitch (coins through a collection run).
        sound.runStep =
            now - sound.lastStart <= sound.runGap + kTimeTolerance ? std::min(sound.runStep + 1, sound.runMaxSteps) : 0;
        sound.lastStart = now;
        ++sound.plays;
    }
    // Called even for an uncounted start, since Hear may still let a louder one through.
    Hear(sound, place);
    return counted;
}

void Audio::Hear(Sound& sound, const glm::vec3* place) {
    if (!sink_ || !sound.clip) return;
    const SoundPlacement at = place ? Place(sound, *place) : SoundPlacement{};
    // Returns before the heard fields change, so an inaudible start does not hold back a nearer
    // one.
    if (at.gain < kInaudible) return;
    const double now = world_.time();
    // Unplaced, this is the counting limit again; placed, a near start is not lost to a far one
    // that took the count, and a burst from many places is heard a few times at most.
    if (now <= sound.heardAt + sound.minInterval + kTimeTolerance) {
        if (at.gain < sound.heardGain * kLouder || sound.heardBurst >= kBurst) return;
        ++sound.heardBurst;
    } else {
        // Only the first start of a burst sets heardAt; louder ones that follow do not extend the
        // window.
        sound.heardAt = now;
        sound.heardBurst = 1;
    }
    sound.heardGain = at.gain;
    VoiceStart v;
    v.clip = sound.clip;
    v.gain = std::clamp(sound.volume, 0.0f, 1.0f) * at.gain;
    v.pan = at.pan;
    // runPitchStep is in semitones, 12 to the octave: a step of 2 at runStep 6 gives 2^(12/12),
    // double the pitch.
    v.pitch = std::pow(2.0f, sound.runPitchStep * static_cast<float>(sound.runStep) / 12.0f);
    // Uses the placement gain alone, so the sound's own volume does not affect ducking.
    v.ducksMusic = sound.ducksMusic && at.gain >= kDucksFrom;
    sink_->Play(v);
}

bool Audio::Play(const std::string& name) {
    if (auto* s = world_.assets().Find<Sound>(name)) return Play(*s);
    // Remembers each missing name, so repeated requests log one warning.
    if (!warned_[name]) {
        warned_[name] = true;
        Log::Get().Warning("no sound named \"" + name + "\"");
    }
    return false;
}

void Audio::StartMusic() {
    if (!music_) return;
    // Marked as playing and counted even without a sink; SetSink uses the flag to begin the music
    // when one arrives.
    musicPlaying_ = true;
    ++music_->plays;
    if (sink_) sink_->PlayMusic(music_->clip, std::clamp(music_->volume, 0.0f, 1.0f));
}

void Audio::UseSettings(SaveDatabase* store) {
    store_ = store;
    if (!store_) return;
    AudioSettings s;
    s.effectsOn = store_->GetInt(kEffectsOn, s.effectsOn ? 1 : 0) != 0;
    s.effectsVolume = std::clamp(store_->GetFloat(kEffectsVolume, s.effectsVolume), 0.0f, 1.0f);
    s.musicOn = store_->GetInt(kMusicOn, s.musicOn ? 1 : 0) != 0;
    s.musicVolume = std::clamp(store_->GetFloat(kMusicVolume, s.musicVolume), 0.0f, 1.0f);
    const bool musicWasOn = settings_.musicOn;
    settings_ = s;
    if (!s.effectsOn && sink_) sink_->StopEffects();
    if (musicWasOn != s.musicOn) {
        // The old flag is put back so that SetMusicOn sees a change and really starts or stops the
        // music; otherwise it would return early.
        settings_.musicOn = musicWasOn;
        SetMusicOn(s.musicOn);
    }
    PushVolumes();
}

void Audio::SetEffectsOn(bool on) {
    settings_.effectsOn = on;
    if (store_) store_->SetInt(kEffectsOn, on ? 1 : 0);
    // Waiting effects are dropped for good, not held until effects come back on.
    if (!on) pending_.clear();
    if (!on && sink_) sink_->StopEffects();
}

void Audio::SetEffectsVolume(float volume) {
    settings_.effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    if (store_) store_->SetFloat(kEffectsVolume, settings_.effectsVolume);
    PushVolumes();
}

void Audio::SetMusicOn(bool on) {
    const bool was = settings_.musicOn;
    settings_.musicOn = on;
    if (store_) store_->SetInt(kMusicOn, on ? 1 : 0);
    if (was == on) return;
    if (!on) {
        // music_ is kept, so turning music on again starts the same loop and counts another play.
        musicPlaying_ = false;
        if (sink_) sink_->StopMusic();
    } else if (music_ && !musicPlaying_) {
        StartMusic();
    }
}

void Audio::SetMusicVolume(float volume) {
    settings_.musicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (store_) store_->SetFloat(kMusicVolume, settings_.musicVolume);
    PushVolumes();
}

void Audio::PushVolumes() {
    if (sink_) sink_->SetVolumes(settings_.effectsVolume, settings_.musicVolume);
}

void Audio::SetSink(std::shared_ptr<AudioSink> sink) {
    if (sink == sink_) return;
    sink_ = std::move(sink);
    if (!sink_) return;
    PushVolumes();
    // A new sink takes over the current music without going through StartMusic, so the play count
    // does not rise.
    if (music_ && musicPlaying_) sink_->PlayMusic(music_->clip, std::clamp(music_->volume, 0.0f, 1.0f));
}

int Audio::Count(const std::string& name) const {
    const auto* s = world_.assets().Find<Sound>(name);
    return s ? s->plays : 0;
}

nlohmann::json Audio::CountsIn(const World& world) {
    // Starts as an object so that a world without sounds gives {} and not null.
    nlohmann::json out = nlohmann::json::object();
    for (const DataAsset* a : world.assets().All())
        if (const auto* s = dynamic_cast<const Sound*>(a)) out[s->assetName()] = s->plays;
    return out;
}

// ---- content ---------------------------------------------------------------------------

namespace {

// A sound's file: relative to the content folder and inside it, read and checked at load.
bool LoadSoundFile(void* self, const Json& v, LoadContext& ctx) {
    auto& sound = *static_cast<Sound*>(self);
    if (!v.is_string() || v.get<std::string>().empty()) return ctx.Fail("expected the path of a WAV file");
    const std::filesystem::path rel(v.get<std::string>());
    if (rel.is_absolute()) return ctx.Fail("\"" + rel.string() + "\": give a path inside the content folder");
    // Compares whole path parts: "a/../b.wav" is refused, while "a/..b.wav" is accepted.
    for (const auto& part : rel)
        if (part == "..") return ctx.Fail("\"" + rel.string() + "\": give a path inside the content folder");
    std::string folder;
    if (ctx.world)
        if (const auto* content = ctx.world->FindService<Content>()) folder = content->Folder();
    // With no world, no Content service or an empty folder, the path is used as given, relative to
    // the working directory.
    const std::filesystem::path path = folder.empty() ? rel : std::filesystem::path(folder) / rel;
    // Loaded into a separate clip, so a failed read leaves the sound's file and clip as they were.
    auto clip = std::make_shared<AudioClip>();
    std::string why;
    if (!LoadWavFile(path.string(), *clip, &why)) return ctx.Fail(why);
    // Forward slashes on every platform keep the dumped path the same.
    sound.file = rel.generic_string();
    sound.clip = std::move(clip);
    return true;
}

}  // namespace

void RegisterAudioTypes() {
    // A second run would append another "file" field, so the work is done once.
    static bool done = false;
    if (done) return;
    done = true;
    Register<Sound>("Sound")
        .Field("volume", &Sound::volume, FieldRange::Between(0, 1))
        .Field("minInterval", &Sound::minInterval, FieldRange::Between(0, 60))
        .Field("loop", &Sound::loop)
        .Field("ducksMusic", &Sound::ducksMusic)
        .Field("runPitchStep", &Sound::runPitchStep, FieldRange::Between(-12, 12))
        .Field("runMaxSteps", &Sound::runMaxSteps, FieldRange::Between(0, 48))
        .Field("runGap", &Sound::runGap, FieldRange::Between(0, 60))
        .Field("delay", &Sound::delay, FieldRange::Between(0, 10))
        .Field("near", &Sound::nearDistance, FieldRange::Between(0, 1000))
        .Field("far", &Sound::farDistance, FieldRange::Between(0, 1000))
        .Method("Play", &Sound::Play)
        .Method("PlayAt", &Sound::PlayAt);
    // "file" needs its own loader because it fills both the path and the clip. It is added to the
    // entry registered just above, so this must come after Register.
    auto* info = const_cast<TypeInfo*>(TypeRegistry::Get().Find("Sound"));
    FieldInfo file;
    file.name = "file";
    file.load = LoadSoundFile;
    file.dump = [](const void* self) { return Json(static_cast<const Sound*>(self)->file); };
    info->fields.push_back(std::move(file));
}

}  // namespace engine
