#include "engine/services/ParticleEffect.h"

#include "engine/core/World.h"

namespace engine {

void ParticleEffect::Play() {
    // Nothing is drawn for an inactive object, so nothing plays there either.
    if (gameObject() && !gameObject()->activeInHierarchy()) return;
    playing_ = true;
    startedAt_ = gameObject() ? world().time() : 0;
    ++playCount_;
}

void ParticleEffect::Stop() { playing_ = false; }

bool ParticleEffect::IsPlaying() const {
    if (!playing_) return false;
    if (loop || !gameObject()) return true;
    // Judged from the clock, so it is exact without a per-frame update.
    return world().time() < startedAt_ + static_cast<double>(duration) - 1e-9;
}

void ParticleEffect::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() { Stop(); }

}  // namespace engine
