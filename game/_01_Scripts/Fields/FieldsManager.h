// FieldsManager: the registry of the fields that have started, in registration order, for
// the poison events and the tutorial. Fields register themselves through the scene relay of
// their announcement.
#pragma once

#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"

namespace engine {
class GameObject;
}

namespace farm::_01_Scripts::Fields {

class Field;
class FieldEventsManager;

/// Knows every started field. One per scene.
class FieldsManager : public engine::Component {
public:
    /// The poison scheduler of the scene (nothing reads it).
    engine::Ref<FieldEventsManager> fieldEventsManager;
    /// Registered fields in registration order.
    std::vector<engine::Ref<Field>> activeFields;

    /// The scene's manager (found again when the cached one is gone).
    static FieldsManager* Instance();

    /// Relayed from the fields' announcement; registers the Field on the object.
    void AddField(engine::GameObject* fieldObj);
    /// A uniformly chosen registered field, or null when none is registered.
    Field* GetRandomField();
    /// The first registered field, or null when none is registered.
    Field* GetFirstField();

private:
    friend void farm::RegisterFieldsTypes();

    static inline engine::Ref<FieldsManager> _instance;
};

}  // namespace farm::_01_Scripts::Fields
