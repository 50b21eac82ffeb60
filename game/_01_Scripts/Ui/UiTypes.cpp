/*
 * Registers the two UI components, a number label and a full-stack sign, with the engine's type
 * registry. Both classes befriend this function, which is what lets it name the private _tmpText.
 * Their subscribedTo_ members are left out, being set and cleared at run time.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Ui/MaxCarryBoard.h"
#include "_01_Scripts/Ui/WriteUISimple.h"

namespace farm {

void RegisterUiTypes() {
    using namespace _01_Scripts::Ui;
    // WriteUISimple's Awake replaces _tmpText with the label on its own object, whatever was
    // loaded into it.
    engine::Register<WriteUISimple>("WriteUISimple")
        .Field("_tmpText", &WriteUISimple::_tmpText)
        .Field("prefix", &WriteUISimple::prefix)
        .Field("suffix", &WriteUISimple::suffix)
        .Field("allowBellowZero", &WriteUISimple::allowBellowZero)
        .Field("readOnlyOnStart", &WriteUISimple::readOnlyOnStart)
        .Field("useScriptableValue", &WriteUISimple::useScriptableValue)
        .Field("valueToUse", &WriteUISimple::valueToUse)
        .Field("valueOffset", &WriteUISimple::valueOffset);
    engine::Register<MaxCarryBoard>("MaxCarryBoard")
        .Field("itemCarrier", &MaxCarryBoard::itemCarrier)
        .Field("maxBoardHolder", &MaxCarryBoard::maxBoardHolder);
}

}  // namespace farm
