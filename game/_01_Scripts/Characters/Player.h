// Player: the component on the player character through which every station talks to the
// player. It forwards items to its carrier and money to the shared money value, and adds the
// player's own rules: no giving or paying while moving, no harvesting while pushing the
// sprayer cart, and a haptic pulse on each exchange.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"
#include "_01_Scripts/Interfaces/ICashier.h"
#include "_01_Scripts/Interfaces/IFieldSprayer.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine
namespace farm::_01_Scripts::GameDataSystemScripts {
class IntValue;
}
namespace farm::_01_Scripts::Gameplay {
class Cart;
class ItemCarrier;
}  // namespace farm::_01_Scripts::Gameplay
namespace farm::_01_Scripts::Input {
class JoystickController;
}

namespace farm::_01_Scripts::Characters {

/// The player character's side of every exchange with the stations.
class Player : public engine::Component,
               public Interfaces::IItemGiver,
               public Interfaces::IRawItemTaker,
               public Interfaces::IUnlocker,
               public Interfaces::ICashier,
               public Interfaces::IFieldSprayer {
public:
    /// The player's money, shared with labels, unlock tiles and money piles.
    GameDataSystemScripts::IntValue* playerMoney = nullptr;
    engine::Ref<Gameplay::ItemCarrier> myItemCarrier;
    /// Source of the moving flag; its top speed is rewritten while harvesting or spraying.
    engine::Ref<Input::JoystickController> myJoystickController;
    engine::Ref<engine::Animator> animator;
    /// The sickle shown while harvesting inside a field.
    engine::Ref<engine::GameObject> sickleObj;
    /// The cart the sprayer is mounted on.
    engine::Ref<Gameplay::Cart> myCart;

    /// Animation parameters ("shouldWalk" is spelled with a lower-case s).
    static inline const std::string ShouldCut{"ShouldCut"};
    static inline const std::string ShouldWalk{"shouldWalk"};
    static inline const std::string UseWheelbarrow{"UseWheelbarrow"};

    /// The player of the loaded scene, found again after the cached one was destroyed.
    static Player* Instance();

    /// False while the sprayer cart is equipped: no harvesting, no taking of items.
    bool CanDoInteractions() const { return _canDoInteractions; }
    void SetCanDoInteractions(bool value) { _canDoInteractions = value; }

    /// Adds money (a note collected from a pile) with a light pulse.
    void GiveMoney(int amount);
    /// The joystick reports movement.
    bool IsMoving();

    // IItemGiver
    void FinishedGiving() override {}
    void FinishedTrashing() override {}
    void ReorderItemsPositions() override;
    int GetCurrentAmountOfCarryingItems() override;
    Gameplay::Item* GetLastValidItem(Gameplay::ItemType* itemType) override;
    Gameplay::Item* GetLastItem() override;
    bool CanGiveItem() override;
    engine::Transform* GetMyTransform() override;

    // IItemTaker / IRawItemTaker
    int GetAmountOfFreeCarryingSlots() override;
    void IncreaseAmountOfCarriedItems(int amount) override;
    void AddItemToCarry(Gameplay::Item* item) override;
    void PlayForItemTake() override;
    void StopForTake() override;
    bool WantsToTakeThisItemType(Gameplay::ItemType*) override { return true; }
    bool CanTakeItems() override { return _canDoInteractions; }
    void CantGiveYouItems() override {}

    // IUnlocker
    bool HasMoney() override;
    void TakeMoney(int amount) override;
    bool CanUnlock() override;

    // IFieldSprayer
    /// Takes (true) or puts away (false) the sprayer: taking it empties the carrier, slows
    /// the player and stops every other interaction.
    void EquipSprayer(bool value) override;
    /// Plays or stops the cart's spray effect.
    void ActivateSprayer(bool value) override;
    /// The cart carries the sprayer.
    bool CanSpray() const override;
    bool IsMovingAround() override { return IsMoving(); }
    /// From a healthy field (harvesting: sickle and slow walk) and from a poisoned field
    /// that accepted the player as its sprayer (spray effect); both share one list.
    void EnteredField(Fields::Field* field, bool entered) override;

    /// Fields whose area the player is inside.
    const std::vector<engine::Ref<Fields::Field>>& FieldsEntered() const { return _fieldsEntered; }

    void Awake() override;
    void Start() override;

private:
    friend void farm::RegisterCharactersTypes();

    /// Top speeds of the joystick: inside a field or pushing the cart, and otherwise.
    static constexpr float kReducedSpeed = 550;
    static constexpr float kNormalSpeed = 900;

    void SetMaxMovementSpeed(float speed);
    /// Drops one entry of field (and entries of fields that are gone).
    void RemoveFieldEntered(Fields::Field* field);

    static void PulseLight();
    static void PulseMedium();

    bool _canDoInteractions = true;
    /// Fields whose area the player is inside.
    std::vector<engine::Ref<Fields::Field>> _fieldsEntered;

    static inline engine::Ref<Player> _instance;
};

}  // namespace farm::_01_Scripts::Characters
