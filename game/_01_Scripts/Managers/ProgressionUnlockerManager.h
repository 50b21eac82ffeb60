// ProgressionUnlockerManager: what each unlock tile opens. When a listed tile unlocks, its
// objects are switched on, either all at once or one by one while the play camera visits
// each of them with the player's input locked.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class PlayCamera;
}
namespace farm {
void RegisterManagersTypes();
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class BoolValue;
}
namespace farm::_01_Scripts::Gameplay {
class Unlocker;
}

namespace farm::_01_Scripts::Managers {

/// Activates the next stage of the store when a tile unlocks. One per scene.
class ProgressionUnlockerManager : public engine::Component {
public:
    /// One tile and the objects it opens.
    struct UnlockerEvent {
        engine::Ref<Gameplay::Unlocker> unlocker;
        /// Inactive until the tile unlocks; switched on in list order.
        std::vector<engine::Ref<engine::GameObject>> toActivateOnUnlockerUnlocked;

        void Sub();
        void UnSub();

    private:
        void Unlocked();
    };

    /// The camera whose follow target the showcase moves.
    engine::Ref<engine::PlayCamera> currentPlayCam;
    /// The shared input permission the joystick obeys.
    GameDataSystemScripts::BoolValue* canUseInput = nullptr;
    /// Seconds between locking the input and the first object.
    float initialCamDelay = 0;
    /// Seconds the camera stays on each object.
    float camWaitTime = 0;
    /// Show the objects one by one (true) or switch them on at once.
    bool useCamShowcase = false;
    std::vector<UnlockerEvent> unlockerEvents;

    /// The scene's manager (found again when the cached one is gone).
    static ProgressionUnlockerManager* Instance();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    friend void farm::RegisterManagersTypes();

    void DoWhenUnlocked(const UnlockerEvent& record);
    engine::Routine CameraShowCase(std::vector<engine::Ref<engine::GameObject>> targets);
    /// A light impulse through the haptics relay.
    void HapticLight();
    engine::Transform* PlayerTransform() const;

    engine::Ref<engine::Transform> _originalFollow;
    int _showcasesRunning = 0;
    static engine::Ref<ProgressionUnlockerManager> _instance;
};

}  // namespace farm::_01_Scripts::Managers
