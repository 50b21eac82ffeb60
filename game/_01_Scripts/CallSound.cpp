/*
 * Static entry points find the scene's relay, read the sound from the field named by the caller's
 * member pointer and hand it to the audio service. An inactive relay keeps them silent, as a
 * missing one does. The relay itself keeps the listening point up to date.
 */
#include "_01_Scripts/CallSound.h"

#include "_01_Scripts/SceneInstance.h"

namespace farm {

CallSound* CallSound::_aInstance() { return _01_Scripts::SceneInstance(s_aInstance); }

void CallSound::Play(engine::Sound* CallSound::*cue) {
    CallSound* relay = _aInstance();
    if (!relay || !relay->gameObject()->activeInHierarchy()) return;
    if (engine::Sound* sound = relay->*cue) relay->world().Service<engine::Audio>().Play(*sound);
}

void CallSound::PlayAt(engine::Sound* CallSound::*cue, const glm::vec3& place) {
    CallSound* relay = _aInstance();
    if (!relay || !relay->gameObject()->activeInHierarchy()) return;
    if (engine::Sound* sound = relay->*cue) relay->world().Service<engine::Audio>().PlayAt(*sound, place);
}

void CallSound::LateUpdate() {
    // A missing camera is looked for at most once per second of game time.
    if (!camera_ && world().time() >= nextLook_) {
        camera_ = world().FindObjectOfType<engine::PlayCamera>();
        nextLook_ = world().time() + 1;
    }
    engine::Audio& audio = world().Service<engine::Audio>();
    const engine::PlayCamera* cam = camera_.Get();
    if (!cam) {
        audio.ClearListener();
        return;
    }
    // The camera sits at its target + offset: less the offset is the middle of the screen,
    // through a blend as well.
    const engine::Transform& view = cam->transform();
    // A camera at (5, 12, -3) with offset (0, 12, -8) gives a listener at (5, 0, 5).
    audio.SetListener({view.position() - cam->offset, view.right()});
}

void CallSound::Awake() { s_aInstance = this; }

void CallSound::Start() {
    if (music) world().Service<engine::Audio>().Play(*music);
}

}  // namespace farm
