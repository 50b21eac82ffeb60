// Field: a patch of farmland grouping produce beds under one trigger volume. It can be
// poisoned (its beds stop giving, the ground shows the poison) and is cured by a sprayer
// that keeps moving inside it for poisonDuration seconds; progress survives leaving.
// While healthy it only tells harvesting characters when they walk in and out.
#pragma once

#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/services/MeshRenderer.h"
#include "engine/tween/TweenScheduler.h"

#include "GameTypes.h"

namespace engine {
class GameObject;
class Material;
class ParticleEffect;
class UIImage;
}  // namespace engine
namespace farm::DataSystem {
class GameEvent;
}
namespace farm::_01_Scripts::Gameplay {
class GivingZone;
class ItemType;
}  // namespace farm::_01_Scripts::Gameplay
namespace farm::_01_Scripts::Interfaces {
class IFieldSprayer;
class IRawItemTaker;
}  // namespace farm::_01_Scripts::Interfaces

namespace farm::_01_Scripts::Fields {

class FieldType;

/// One field: poisoned state, poison visuals, the cure tween and the cure timer.
class Field : public engine::Component {
public:
    /// The field's kind (nothing reads it).
    FieldType* fieldType = nullptr;
    /// The ground; its material is swapped while poisoned.
    engine::Ref<engine::MeshRenderer> groundMeshRenderer;
    /// The beds of this field, in order.
    std::vector<engine::Ref<Gameplay::GivingZone>> givingZones;
    engine::Material* poisonMat = nullptr;
    engine::Ref<engine::ParticleEffect> poisonParticle;
    /// Progress display over the field, shown only while poisoned.
    engine::Ref<engine::GameObject> poisonProgressCanvas;
    /// Fill = remaining cure time / poisonDuration (1 fully poisoned, 0 cured).
    engine::Ref<engine::UIImage> poisonUpdateSliderImage;
    /// Seconds of moving spray that cure the field.
    float poisonDuration = 0;
    /// Raised at start with the field's object, so the fields manager registers it.
    DataSystem::GameEvent* OnFieldAdded = nullptr;
    /// Raised after the field has been cured.
    engine::Event<> OnFieldCured;

    bool IsFieldPoisoned() const { return _isFieldPoisoned; }
    void SetIsFieldPoisoned(bool value) { _isFieldPoisoned = value; }
    /// Remaining cure time, seconds.
    float CurrentPoisonDuration() const { return _currentPoisonDuration; }
    /// The sprayer curing the field now, or null.
    Interfaces::IFieldSprayer* CurrentFieldSprayer() const { return _currentFieldSprayer.Get(); }

    /// Blocks the beds, shows the poison and resets the remaining cure time.
    void PoisonField();
    /// The kind the first bed gives, or null without beds.
    Gameplay::ItemType* GetItemTypeFromMyField();

    /// For a trigger relay on another object; the field's own trigger calls these itself.
    void TriggerEntered(engine::Transform* other);
    void TriggerExited(engine::Transform* other);

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    friend void farm::RegisterFieldsTypes();

    void Entered(engine::GameObject* other);
    void Exited(engine::GameObject* other);
    void CureField();
    engine::Routine StartCureTimer();
    void CreatePoisonTween();
    void UpdatePoisonTime();

    bool _isFieldPoisoned = false;
    float _currentPoisonDuration = 0;
    engine::Tween _poisonTimeTween;
    engine::MaterialRecord _originalGroundMat;
    engine::Ref<Interfaces::IFieldSprayer> _currentFieldSprayer;
    engine::RoutineHandle _cureTimer;
    /// Harvesters told they entered while the field was healthy and not told since that
    /// they left: they hear about leaving even if the field was poisoned meanwhile.
    std::vector<engine::Ref<Interfaces::IRawItemTaker>> _rawItemTakersInside;
};

}  // namespace farm::_01_Scripts::Fields
