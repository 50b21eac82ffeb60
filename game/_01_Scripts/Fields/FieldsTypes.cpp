/*
 * Ties the types of this folder, and those of their members that are reached by name, to text
 * names in the type registry. The private members of Field can be listed because that class
 * declares this function a friend. The strings are independent of the C++ identifiers: renaming a
 * member leaves its registered name as it was, while editing a string changes the name others must
 * use.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/Material.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/Fields/FieldEventsManager.h"
#include "_01_Scripts/Fields/FieldType.h"
#include "_01_Scripts/Fields/FieldsManager.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/Cart.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Interfaces/IFieldSprayer.h"

namespace farm {

// One block per type of this folder, in the order of its subsystem.
void RegisterFieldsTypes() {
    using namespace farm::_01_Scripts::Fields;

    // Has no member entries because the class adds none of its own to DataAsset.
    engine::Register<FieldType>("FieldType");

    // "IsFieldPoisoned" stands for the private flag itself, not for the getter of that name. Start
    // clears the flag, so a value set earlier does not last. A poisonDuration of 0 is within the
    // range, and UpdatePoisonTime handles it. OnFieldCured has no entry, so its name is not
    // available through this registration.
    engine::Register<Field>("Field")
        .Field("fieldType", &Field::fieldType)
        .Field("groundMeshRenderer", &Field::groundMeshRenderer)
        .Field("givingZones", &Field::givingZones)
        .Field("poisonMat", &Field::poisonMat)
        .Field("poisonParticle", &Field::poisonParticle)
        .Field("poisonProgressCanvas", &Field::poisonProgressCanvas)
        .Field("poisonUpdateSliderImage", &Field::poisonUpdateSliderImage)
        .Field("poisonDuration", &Field::poisonDuration, engine::FieldRange::AtLeast(0))
        .Field("OnFieldAdded", &Field::OnFieldAdded)
        .Field("IsFieldPoisoned", &Field::_isFieldPoisoned)
        .Field("_currentPoisonDuration", &Field::_currentPoisonDuration)
        .Field("_currentFieldSprayer", &Field::_currentFieldSprayer)
        .Method("PoisonField", &Field::PoisonField)
        .Method("TriggerEntered", &Field::TriggerEntered)
        .Method("TriggerExited", &Field::TriggerExited);

    // AddField needs its entry because the fields' announcement is relayed to it.
    engine::Register<FieldsManager>("FieldsManager")
        .Field("fieldEventsManager", &FieldsManager::fieldEventsManager)
        .Field("activeFields", &FieldsManager::activeFields)
        .Method("AddField", &FieldsManager::AddField);

    // The limit of 0 applies to each value separately. That a minimum does not exceed its maximum
    // is a precondition of the random draws, to be met by whoever sets the values.
    engine::Register<FieldEventsManager>("FieldEventsManager")
        .Field("sprayerUnlocker", &FieldEventsManager::sprayerUnlocker)
        .Field("minFieldAmount", &FieldEventsManager::minFieldAmount, engine::FieldRange::AtLeast(0))
        .Field("maxFieldAmount", &FieldEventsManager::maxFieldAmount, engine::FieldRange::AtLeast(0))
        .Field("minTimeBetweenPoison", &FieldEventsManager::minTimeBetweenPoison, engine::FieldRange::AtLeast(0))
        .Field("maxTimeBetweenPoison", &FieldEventsManager::maxTimeBetweenPoison, engine::FieldRange::AtLeast(0));
}

}  // namespace farm
