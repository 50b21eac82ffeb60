#include "_01_Scripts/CallSound.h"

#include "_01_Scripts/SceneInstance.h"

namespace farm {

CallSound* CallSound::_aInstance() { return _01_Scripts::SceneInstance(s_aInstance); }

void CallSound::Play(engine::Sound* CallSound::*cue) {
    CallSound* relay = _aInstance();
    if (!relay || !relay->gameObject()->activeInHierarchy()) return;
    if (engine::Sound* sound = relay->*cue) relay->world().Service<engine::Audio>().Play(*sound);
}

void CallSound::Awake() { s_aInstance = this; }

void CallSound::Start() {
    if (music) world().Service<engine::Audio>().Play(*music);
}

}  // namespace farm
