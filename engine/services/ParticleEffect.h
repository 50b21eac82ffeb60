// ParticleEffect: a burst or a running effect the renderer draws. Each Play starts a new
// burst (the play counter tells the renderer); it stops by itself after `duration`
// seconds of game time unless it loops. It plays only while its object is active: it
// stops when the object is deactivated, and one set to play on awake starts again each
// time the object is activated.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

/// A particle effect's play state.
class ParticleEffect : public Component {
public:
    float duration = 1.0f;  // seconds one play lasts
    bool loop = false;      // plays until stopped
    bool playOnAwake = false;
    glm::vec4 color{1};

    /// Starts (or restarts) the effect.
    void Play();
    void Stop();
    bool IsPlaying() const;
    /// Plays since the start of the run.
    int PlayCount() const { return playCount_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    double startedAt_ = 0;  // game seconds
    int playCount_ = 0;
};

}  // namespace engine
