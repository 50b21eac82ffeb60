// Audio: the game asks for a sound by name (a Sound asset); the service decides whether it
// plays and counts it (the state dump shows the counts), and hands it to a sink — the
// window's sound device — when there is one. Headless runs have no sink: they only count.
//
// A Sound asset in content:
//   {"name": "CoinCollect", "type": "Sound", "file": "audio/coin_collect.wav", "volume": 0.7,
//    "minInterval": 0.06, "runPitchStep": 1, "runMaxSteps": 12, "runGap": 0.5}
//   file          WAV under the content folder, read (and checked) when the content loads
//   volume        0..1, this sound's own gain
//   minInterval   game seconds: a start within this time after the last one is dropped
//   loop          the music: loops, one at a time, under the music switch and volume
//   ducksMusic    a big effect: the music dips while it plays
//   runPitchStep  semitones each start rises while starts keep coming within runGap
//   runMaxSteps   the highest step of such a run
//   delay         game seconds from the ask to the start: a chime that follows its moment
//                 instead of landing on the moment's own sound (counted when it starts)
//   near, far     metres: a sound played at a place is heard in full within `near` of the
//                 listener, fading to nothing at `far`
// Scene events may bind a sound's Play directly: {"asset": "TileUnlocked", "method": "Play"}.
//
// Placed sounds: PlayAt gives a sound a place in the world. The game sets the listener (where
// the player hears from, and the screen's right for a gentle pan); a placed sound fades with
// its distance from it and is not handed on at all once too faint. What is counted does not
// depend on the place: counting follows the sound's own limits alone, so where the camera is
// never changes a run's counts. What is heard has a limit of its own: within minInterval of
// the last start heard, another is heard only when clearly louder (a near pile after a far
// one), and at most a few such, so a burst from many piles plays once instead of stacking.
//
// Settings (settings store): effects and music each on/off and volume. Sound never
// changes game state: a muted sound is simply not played (nor counted).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/base/Transform.h"
#include "engine/core/Asset.h"
#include "engine/core/World.h"
#include "engine/services/AudioMixer.h"

namespace engine {

class SaveDatabase;

/// A sound the game can play, loaded from content.
class Sound final : public DataAsset {
public:
    std::string file;
    float volume = 1;
    double minInterval = 0.05;
    bool loop = false;
    bool ducksMusic = false;
    float runPitchStep = 0;
    int runMaxSteps = 0;
    double runGap = 0.5;
    double delay = 0;
    float nearDistance = 6;  // metres: heard in full within this of the listener
    float farDistance = 34;  // metres: heard no more from here on
    /// The decoded samples (null until a file is read).
    std::shared_ptr<const AudioClip> clip;

    /// Asks the world's audio service to play this sound.
    void Play();
    /// The same, heard from where `place` is (a scene event binds it with the object).
    void PlayAt(Ref<Transform> place);

    // Runtime, kept by the audio service.
    double lastStart = -1e9;
    int runStep = 0;
    int plays = 0;
    double heardAt = -1e9;  // the last start handed to the device
    float heardGain = 0;    // its placement's gain
    int heardBurst = 0;     // starts heard within minInterval of the first of them
};

/// Where sounds are heard from.
struct AudioListener {
    glm::vec3 position{0};     // metres
    glm::vec3 right{1, 0, 0};  // the screen's right, in the world
};

/// How a placed sound is heard.
struct SoundPlacement {
    float gain = 1;  // 0..1
    float pan = 0;   // -1 (left) .. 1 (right)
};

/// The sound device's side: what the service hands on (called on the main thread).
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void Play(const VoiceStart& voice) = 0;
    virtual void PlayMusic(std::shared_ptr<const AudioClip> clip, float gain) = 0;
    virtual void StopMusic() = 0;
    virtual void StopEffects() = 0;
    virtual void SetVolumes(float effects, float music) = 0;
};

struct AudioSettings {
    bool effectsOn = true;
    float effectsVolume = 1.0f;
    bool musicOn = true;
    float musicVolume = 0.7f;
};

/// Plays and counts sounds. A world service; a system only to start delayed sounds on time.
class Audio final : public WorldSystem {
public:
    explicit Audio(World& world);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// Settings-store keys.
    static constexpr const char* kEffectsOn = "audio.effectsOn";
    static constexpr const char* kEffectsVolume = "audio.effectsVolume";
    static constexpr const char* kMusicOn = "audio.musicOn";
    static constexpr const char* kMusicVolume = "audio.musicVolume";

    /// Plays a sound unless it is switched off or starts again too soon (in game time).
    /// A looping sound becomes the music (starting it again while it plays does nothing).
    /// True when it started; that start is counted. A sound with a delay is only queued
    /// (true) and goes through the same checks when its time comes.
    bool Play(Sound& sound);
    /// Plays the Sound asset of that name; an unknown name is a warning, once per name.
    bool Play(const std::string& name);
    /// Plays a sound heard from `place` (world metres). Counted as Play counts it.
    bool PlayAt(Sound& sound, const glm::vec3& place);

    /// Where the game hears from; until set (or once cleared) every sound is heard in full.
    void SetListener(const AudioListener& listener);
    void ClearListener() { hasListener_ = false; }
    bool HasListener() const { return hasListener_; }
    const AudioListener& listener() const { return listener_; }
    /// How a sound at `place` is heard from the listener now.
    SoundPlacement Place(const Sound& sound, const glm::vec3& place) const;

    /// Quieter than this (-30 dB) a placed sound is not handed on.
    static constexpr float kInaudible = 0.03f;
    /// The pan at `kPanWidth` metres or more to the side: gentle, the far ear still hears.
    static constexpr float kMaxPan = 0.35f, kPanWidth = 12;
    /// Within a sound's minInterval, a start is heard again only this much louder, this often.
    static constexpr float kLouder = 2;
    static constexpr int kBurst = 3;
    /// A big moment dips the music only when heard at least this loud: a sale at a far register
    /// does not pump the tune.
    static constexpr float kDucksFrom = 0.5f;

    /// Reads the settings from the store now and writes every change back to it.
    void UseSettings(SaveDatabase* store);
    const AudioSettings& settings() const { return settings_; }
    void SetEffectsOn(bool on);
    void SetEffectsVolume(float volume);
    void SetMusicOn(bool on);
    void SetMusicVolume(float volume);

    /// The device's side; null for none (headless). Gets the volumes and the music at once.
    void SetSink(std::shared_ptr<AudioSink> sink);
    const std::shared_ptr<AudioSink>& sink() const { return sink_; }
    /// The music asked for last (it plays while music is on), or null.
    const Sound* music() const { return music_; }

    /// Starts counted so far, by sound name.
    int Count(const std::string& name) const;
    /// {name: starts} for every Sound asset of the world.
    nlohmann::json Counts() const { return CountsIn(world_); }
    /// The same for any world, with or without its audio service.
    static nlohmann::json CountsIn(const World& world);

    void AfterUpdate(World&, float) override;
    /// A scene load drops the chimes the old scene asked for.
    void BeforeWake(World&) override { pending_.clear(); }

private:
    bool Play(Sound& sound, const glm::vec3* place);
    bool Start(Sound& sound, const glm::vec3* place);
    void Hear(Sound& sound, const glm::vec3* place);
    void PushVolumes();
    void StartMusic();

    World& world_;
    AudioSettings settings_;
    SaveDatabase* store_ = nullptr;
    std::shared_ptr<AudioSink> sink_;
    Sound* music_ = nullptr;
    bool musicPlaying_ = false;
    std::map<std::string, bool> warned_;
    AudioListener listener_;
    bool hasListener_ = false;
    struct Pending {
        Sound* sound;
        double at;
        bool placed;
        glm::vec3 place;
    };
    std::vector<Pending> pending_;
};

/// Registers the Sound asset type; safe to call again.
void RegisterAudioTypes();

}  // namespace engine
