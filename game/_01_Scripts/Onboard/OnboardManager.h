// OnboardManager: the scripted tutorials. The main one leads a new player from the first
// tile through the first customer to the next tile, after which customers come on their
// own; the sprayer one poisons a field once the sprayer is bought and has the player cure
// it and put the sprayer back. Nothing is polled: every step waits for another component's
// event, and each completed step raises the step channel once.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include "GameTypes.h"

namespace engine {
class PlayCamera;
}
namespace farm::DataSystem {
class GameEvent;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class BoolValue;
}
namespace farm::_01_Scripts::Gameplay {
class GroundUnlockerMoney;
class ItemCarrier;
class SprayerSpot;
class Unlocker;
}  // namespace farm::_01_Scripts::Gameplay
namespace farm::_01_Scripts::Characters {
class Customer;
class Player;
}  // namespace farm::_01_Scripts::Characters
namespace farm::_01_Scripts::Fields {
class Field;
}

namespace farm::_01_Scripts::Onboard {

/// Runs both tutorials from the events of tiles, the player, a customer, a field and the
/// sprayer spot. One per scene.
class OnboardManager : public engine::Component {
public:
    /// The joystick's input switch; off during a camera showcase.
    GameDataSystemScripts::BoolValue* canUseInput = nullptr;
    /// True once the main tutorial has passed its first step (saved).
    GameDataSystemScripts::BoolValue* onboardDone = nullptr;
    /// Set by the joystick at the first touch (saved).
    GameDataSystemScripts::BoolValue* playerMovedOnce = nullptr;
    /// The on-screen move hint.
    engine::Ref<engine::GameObject> playerMoveCanvas;
    engine::Ref<engine::GameObject> arrowForStep1;
    /// The first tile to buy (a field).
    engine::Ref<Gameplay::Unlocker> fieldToUnlock;
    engine::Ref<engine::PlayCamera> currentPlayCam;
    /// Seconds (game time) at the start of every showcase before the camera moves.
    float initialCamDelay = 0;
    /// Seconds (game time) the first customer is shown.
    float customerFollowTime = 0;
    std::vector<engine::Ref<engine::GameObject>> arrowsForStep3;
    engine::Ref<engine::GameObject> arrowForStep4;
    engine::Ref<engine::GameObject> arrowForStep5;
    std::vector<engine::Ref<engine::GameObject>> arrowsForStep6;
    /// The tree shown in step 6.
    engine::Ref<engine::Transform> tree;
    /// The tile to buy in step 6 (a shelf).
    engine::Ref<Gameplay::Unlocker> unlockerForStep6;
    /// True once the sprayer tutorial has started (saved).
    GameDataSystemScripts::BoolValue* sprayerOnboardDone = nullptr;
    /// The tile that buys the sprayer.
    engine::Ref<Gameplay::GroundUnlockerMoney> sprayerUnlocker;
    engine::Ref<engine::GameObject> arrowForSprayer;
    engine::Ref<engine::GameObject> arrowForPoisonedField;
    /// Raised once per completed step, without argument.
    DataSystem::GameEvent* OnTutorialStepCompleted = nullptr;

    /// Seconds (real time) between buying the sprayer and the tutorial's poisoning.
    static constexpr double kSprayerPoisonDelay = 7.5;
    /// Seconds (game time) the tree, the poisoned field and the sprayer spot are shown.
    static constexpr float kShowcaseTime = 2.0f;
    /// Height (metres) of the marker above the poisoned field.
    static constexpr float kPoisonedFieldArrowHeight = 5.0f;
    /// Seconds (real time) before trying again when the store had no room for the first
    /// customer, or no field had registered yet for the sprayer tutorial.
    static constexpr double kRetryDelay = 1.0;

    /// The scene's tutorial (found again when the cached one is gone).
    static OnboardManager* Instance();

    /// The tutorial customer, once step 2 has found it.
    Characters::Customer* TutorialCustomer() const { return _tutorialCustomer.Get(); }
    Fields::Field* PoisonedField() const { return _poisonedField.Get(); }
    /// Camera showcases running now.
    int ShowcasesRunning() const { return _showcasesRunning; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend void farm::RegisterOnboardTypes();

    // Main tutorial.
    void FieldUnlocked();  // end of step 1
    void Step2SpawnFirstCustomer();
    void Step3ShowShelfArrows();
    void AmountOfCarryingItemsValueChanged(int freeSlots);  // step 4
    void PlayerMovedValueChanged(bool moved);               // move hint
    void CustomerTaskCompleted();                           // step 5
    void CustomerExitStore();                               // step 6
    void ShelfUnlocked();                                   // step 7

    // Sprayer tutorial.
    void SprayerUnlocked();       // S1
    void PoisonFirstField();      // S1b
    void OnFieldCured();          // S2
    void PlayerLeftTheSprayer();  // S3

    engine::Routine CameraShowCase(engine::Ref<engine::Transform> target, float followTime,
                                   std::function<void()> OnComplete);
    /// Camera back on the player and input on (end of a showcase, or one cut short).
    void EndShowcase();
    void RaiseStepCompleted();
    static void Show(const engine::Ref<engine::GameObject>& object, bool active);
    static void Show(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active);

    engine::Ref<Characters::Player> _playerCached;
    engine::Ref<engine::Transform> _originalFollow;
    engine::Ref<Fields::Field> _poisonedField;
    engine::Ref<Gameplay::SprayerSpot> _sprayerSpot;
    engine::Ref<Characters::Customer> _tutorialCustomer;
    /// The carrier whose count change ends step 4, while it is awaited.
    engine::Ref<Gameplay::ItemCarrier> _watchedCarrier;
    int _showcasesRunning = 0;

    static inline engine::Ref<OnboardManager> _instance;
};

}  // namespace farm::_01_Scripts::Onboard
