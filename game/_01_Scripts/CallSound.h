// CallSound: the scene's sound relay. Gameplay code asks for a sound by its cue (a field
// here, naming a Sound asset in content); the engine's audio service decides whether it
// plays (settings, each sound's start limit) and counts it. The relay also starts the
// store's music, and each frame tells the audio service where the player hears from: the
// point the play camera looks at (the player, or what a showcase shows), the screen's right
// for the pan. Sounds tied to scene events are bound in content straight to the asset.
#pragma once

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/services/Audio.h"
#include "engine/services/PlayCamera.h"

namespace farm {

class CallSound : public engine::Component {
public:
    engine::Sound* itemPickup = nullptr;       // an item lands on the player's stack
    engine::Sound* itemPlaced = nullptr;       // an item lands on a shelf
    engine::Sound* itemTrashed = nullptr;      // an item goes into the trash can
    engine::Sound* coinDrop = nullptr;         // a note lands on a money pile
    engine::Sound* coinCollect = nullptr;      // the player gets money (rises through a run)
    engine::Sound* coinPay = nullptr;          // the player pays into a tile or an upgrade
    engine::Sound* customerHappy = nullptr;    // a customer has everything on the list
    engine::Sound* treeChop = nullptr;         // a cut into a tree starts
    engine::Sound* plantHarvested = nullptr;   // a bed hands the player its produce
    engine::Sound* sprayerSpraying = nullptr;  // the sprayer starts on a poisoned field
    engine::Sound* fieldPoisoned = nullptr;
    engine::Sound* fieldCured = nullptr;
    engine::Sound* shipArriving = nullptr;  // the merchant ship sets off for the dock
    engine::Sound* shipReward = nullptr;    // the ship's order is filled and pays
    engine::Sound* music = nullptr;         // looped from the scene's start

    /// The relay of the loaded scene, or null when the scene has none.
    static CallSound* _aInstance();
    /// Plays the loaded relay's sound for a cue; nothing without a relay or a sound.
    static void Play(engine::Sound* CallSound::*cue);
    /// The same, heard from `place` (world metres): fainter the further it is from the view.
    static void PlayAt(engine::Sound* CallSound::*cue, const glm::vec3& place);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::PlayCamera> camera_;  // found once; looked for again when it is gone
    double nextLook_ = 0;                     // game time: a scene without one is not searched every frame
    static inline engine::Ref<CallSound> s_aInstance;
};

}  // namespace farm
