/*
 * Lists fields in the order they are announced and hands out a random one or the front one.
 * Entries are not removed here, so a field that has gone can come back as null even from a filled
 * list, and callers must check.
 */
#include "_01_Scripts/Fields/FieldsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Fields {

FieldsManager* FieldsManager::Instance() { return SceneInstance(_instance); }

void FieldsManager::AddField(engine::GameObject* fieldObj) {
    Field* field = fieldObj ? fieldObj->GetComponent<Field>() : nullptr;
    if (!field) return;
    // Duplicates are not looked for: a field announced twice would be twice as likely to be drawn.
    activeFields.emplace_back(field);
}

Field* FieldsManager::GetRandomField() {
    if (activeFields.empty()) return nullptr;
    // The upper bound is excluded, so three fields give index 0, 1 or 2. The empty list has to be
    // ruled out first, as it has no valid index.
    const int index = world().random().Range(0, static_cast<int>(activeFields.size()));
    return activeFields[static_cast<size_t>(index)].Get();
}

Field* FieldsManager::GetFirstField() {
    // The tutorial asks only after fields have started; an empty registry has no first field.
    return activeFields.empty() ? nullptr : activeFields.front().Get();
}

}  // namespace farm::_01_Scripts::Fields
