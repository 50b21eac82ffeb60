#include "_01_Scripts/Managers/ProgressionUnlockerManager.h"

#include "engine/core/World.h"
#include "engine/services/PlayCamera.h"

#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Managers {

engine::Ref<ProgressionUnlockerManager> ProgressionUnlockerManager::_instance;

ProgressionUnlockerManager* ProgressionUnlockerManager::Instance() { return SceneInstance(_instance); }

void ProgressionUnlockerManager::UnlockerEvent::Sub() {
    if (Gameplay::Unlocker* tile = unlocker.Get()) tile->Unlocked.Add(this, &UnlockerEvent::Unlocked);
}

void ProgressionUnlockerManager::UnlockerEvent::UnSub() {
    if (Gameplay::Unlocker* tile = unlocker.Get()) tile->Unlocked.Remove(this, &UnlockerEvent::Unlocked);
}

void ProgressionUnlockerManager::UnlockerEvent::Unlocked() {
    if (toActivateOnUnlockerUnlocked.empty()) return;
    if (ProgressionUnlockerManager* manager = Instance()) manager->DoWhenUnlocked(*this);
}

engine::Transform* ProgressionUnlockerManager::PlayerTransform() const {
    Characters::Player* player = Characters::Player::Instance();
    return player ? &player->transform() : nullptr;
}

void ProgressionUnlockerManager::OnEnable() {
    _originalFollow = PlayerTransform();
    for (UnlockerEvent& record : unlockerEvents) record.Sub();
}

void ProgressionUnlockerManager::Start() {
    // A game closed during a showcase saved the tile as unlocked but not the tiles it had
    // still to show; nothing would ever show them again and the store could not grow. Tiles
    // are the only targets brought back: other targets (upgrade zones) switch themselves
    // off on purpose and keep their saved state.
    for (const UnlockerEvent& record : unlockerEvents) {
        Gameplay::Unlocker* tile = record.unlocker.Get();
        if (!tile || !tile->IsUnlocked()) continue;
        for (const auto& target : record.toActivateOnUnlockerUnlocked) {
            engine::GameObject* object = target.Get();
            if (!object || object->activeSelf()) continue;
            Gameplay::Unlocker* next = object->GetComponent<Gameplay::Unlocker>();
            if (next && !next->IsUnlocked()) object->SetActive(true);
        }
    }
}

void ProgressionUnlockerManager::OnDisable() {
    for (UnlockerEvent& record : unlockerEvents) record.UnSub();
    // Our object going away stops the showcases mid-way; without this the shared input
    // flag would stay off (it outlives the scene) and the camera would stay on the object.
    if (_showcasesRunning > 0 && !gameObject()->activeInHierarchy()) {
        _showcasesRunning = 0;
        if (engine::PlayCamera* cam = currentPlayCam.Get()) cam->SetFollowTarget(_originalFollow.Get());
        if (canUseInput) canUseInput->SetMyValue(true);
    }
}

void ProgressionUnlockerManager::DoWhenUnlocked(const UnlockerEvent& record) {
    if (useCamShowcase) {
        StartRoutine(CameraShowCase(record.toActivateOnUnlockerUnlocked));
        return;
    }
    const std::vector<engine::Ref<engine::GameObject>> targets = record.toActivateOnUnlockerUnlocked;
    for (const auto& target : targets) {
        if (engine::GameObject* object = target.Get()) object->SetActive(true);
        HapticLight();  // all in one frame: the relay's rate limit lets the first through
    }
}

engine::Routine ProgressionUnlockerManager::CameraShowCase(std::vector<engine::Ref<engine::GameObject>> targets) {
    ++_showcasesRunning;
    if (canUseInput) canUseInput->SetMyValue(false);
    co_await engine::WaitSeconds{initialCamDelay};
    for (size_t i = 0; i < targets.size(); ++i) {
        engine::GameObject* object = targets[i].Get();
        if (object) object->SetActive(true);
        HapticLight();
        if (engine::PlayCamera* cam = currentPlayCam.Get(); cam && object) cam->SetFollowTarget(&object->transform());
        co_await engine::WaitSeconds{camWaitTime};
    }
    if (!_originalFollow) _originalFollow = PlayerTransform();  // the player may have come later
    if (engine::PlayCamera* cam = currentPlayCam.Get()) cam->SetFollowTarget(_originalFollow.Get());
    if (canUseInput) canUseInput->SetMyValue(true);
    if (_showcasesRunning > 0) --_showcasesRunning;
}

void ProgressionUnlockerManager::HapticLight() {
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticLight();
}

}  // namespace farm::_01_Scripts::Managers
