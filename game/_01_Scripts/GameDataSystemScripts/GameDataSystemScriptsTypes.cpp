/*
 * Tells the engine's type registry which classes content may name, which of their members it may
 * set and which methods it may call. One entry function runs five helpers, each covering a group
 * of related types. Every entry pairs a text name with a C++ member, and it is the text that
 * content uses. A codec for optional string lists comes first, because a template specialization
 * has to be declared before the first use that would instantiate it.
 */
#include "GameTypes.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/DataCenter.h"
#include "_01_Scripts/GameDataSystemScripts/DataRaw.h"
#include "_01_Scripts/GameDataSystemScripts/EventSystemScriptable.h"
#include "_01_Scripts/GameDataSystemScripts/FloatBasic.h"
#include "_01_Scripts/GameDataSystemScripts/FloatReferenceValue.h"
#include "_01_Scripts/GameDataSystemScripts/FloatValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntBasic.h"
#include "_01_Scripts/GameDataSystemScripts/IntReferenceValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/RestartSO.h"
#include "_01_Scripts/GameDataSystemScripts/SaveDataHolder.h"
#include "_01_Scripts/GameDataSystemScripts/SceneObjectInRuntimeUseSO.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEventListeners.h"
#include "_01_Scripts/GameDataSystemScripts/StringListSO.h"
#include "_01_Scripts/GameDataSystemScripts/StringValue.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/GameDataSystemScripts/Vector3Value.h"
#include "engine/core/content/TypeRegistry.h"

// A list that content may leave out on purpose (null): absent is not the same as empty.
template <>
struct engine::FieldCodec<std::optional<std::vector<std::string>>> {
    // Null clears the optional and counts as success. Other input goes through the plain vector
    // codec into a local list, so a failed load returns false with the old contents of out
    // untouched.
    static bool Load(const Json& v, std::optional<std::vector<std::string>>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        std::vector<std::string> list;
        if (!FieldCodec<std::vector<std::string>>::Load(v, list, ctx)) return false;
        out = std::move(list);
        return true;
    }
    // Gives the number of entries, not the strings: null when the list is absent, 0 when it is
    // present but empty, 3 for three names. Code that needs the names has to read the vector
    // itself.
    static Json Dump(const std::optional<std::vector<std::string>>& v) { return v ? Json(v->size()) : Json(); }
};

namespace farm {

namespace {

using namespace _01_Scripts::GameDataSystemScripts;

// Registers the shared value assets, then the small records that refer to them or carry their
// saved form. The quoted text is separate from the member name, so a C++ rename leaves content
// working as long as the text stays the same.
void RegisterValues() {
    // Name and Value are overwritten when OnEnable runs: Name by the asset name, Value by
    // defaultValue or the saved number. To choose a starting number, content therefore sets
    // defaultValue. savedMin and savedMax limit what a savable value starts with: with savedMin 0
    // and defaultValue -5, a value with nothing saved starts at 0. Left at the int limits, they
    // set no bound.
    engine::Register<IntValue>("IntValue")
        .Field("Name", &IntValue::Name)
        .Field("Value", &IntValue::Value)
        .Field("savable", &IntValue::savable)
        .Field("defaultValue", &IntValue::defaultValue)
        .Field("resetOnEnable", &IntValue::resetOnEnable)
        .Field("useEditorHelp", &IntValue::useEditorHelp)
        .Field("savedMin", &IntValue::savedMin)
        .Field("savedMax", &IntValue::savedMax)
        .Method("SetMyValue", &IntValue::SetMyValue)
        .Method("AutoIncreaseByOne", &IntValue::AutoIncreaseByOne)
        .Method("AddAmount", &IntValue::AddAmount)
        .Method("SubtractAmount", &IntValue::SubtractAmount)
        .Method("ResetMyData", &IntValue::ResetMyData);
    engine::Register<BoolValue>("BoolValue")
        .Field("Name", &BoolValue::Name)
        .Field("Value", &BoolValue::Value)
        .Field("savable", &BoolValue::savable)
        .Field("defaultValue", &BoolValue::defaultValue)
        .Field("resetOnEnable", &BoolValue::resetOnEnable)
        .Method("SetMyValue", &BoolValue::SetMyValue)
        .Method("ResetMyData", &BoolValue::ResetMyData);
    // ResetMyData is quieter here than on IntValue. This one only puts defaultValue into Value,
    // whereas the int version goes through SetMyValue, raising its event and saving. A control
    // bound to it will not notify listeners of MyValueChanged.
    engine::Register<FloatValue>("FloatValue")
        .Field("Name", &FloatValue::Name)
        .Field("Value", &FloatValue::Value)
        .Field("savable", &FloatValue::savable)
        .Field("defaultValue", &FloatValue::defaultValue)
        .Field("resetOnEnable", &FloatValue::resetOnEnable)
        .Method("SetMyValue", &FloatValue::SetMyValue)
        .Method("ResetMyData", &FloatValue::ResetMyData);
    // Neither resetOnEnable nor ResetMyData is listed for this type or for Vector3Value below, so
    // content has no reset to set or call on them through these entries.
    engine::Register<StringValue>("StringValue")
        .Field("Name", &StringValue::Name)
        .Field("Value", &StringValue::Value)
        .Field("savable", &StringValue::savable)
        .Field("defaultValue", &StringValue::defaultValue)
        .Method("SetMyValue", &StringValue::SetMyValue);
    engine::Register<Vector3Value>("Vector3Value")
        .Field("Name", &Vector3Value::Name)
        .Field("Value", &Vector3Value::Value)
        .Field("savable", &Vector3Value::savable)
        .Field("defaultValue", &Vector3Value::defaultValue)
        .Method("SetMyValue", &Vector3Value::SetMyValue)
        .Method("SetName", &Vector3Value::SetName);

    // UseConstant starts as true, so content that names a Variable must also set UseConstant to
    // false; otherwise reads return ConstantValue, 0 by default, and the asset is ignored.
    // OnMyValuechanged is not a listed field, so its handlers are attached from code.
    engine::Register<IntReferenceValue>("IntReferenceValue")
        .Field("UseConstant", &IntReferenceValue::UseConstant)
        .Field("ConstantValue", &IntReferenceValue::ConstantValue)
        .Field("Variable", &IntReferenceValue::Variable);
    engine::Register<FloatReferenceValue>("FloatReferenceValue")
        .Field("UseConstant", &FloatReferenceValue::UseConstant)
        .Field("ConstantValue", &FloatReferenceValue::ConstantValue)
        .Field("Variable", &FloatReferenceValue::Variable);
    // jsondata is a string that itself holds JSON, so a record such as
    // {"Name":"Speed","Value":2.5} sits inside the outer document as escaped text, not as a nested
    // object.
    engine::Register<SaveDataHolder>("SaveDataHolder")
        .Field("name", &SaveDataHolder::name)
        .Field("jsondata", &SaveDataHolder::jsondata);
    // These entries describe the fields to the registry. FloatValue's own save path does not go
    // through them: it uses ToJson and FromJson on the text.
    engine::Register<FloatBasic>("FloatBasic").Field("Name", &FloatBasic::Name).Field("Value", &FloatBasic::Value);
}

// Makes the ease names known and then registers the tuning asset, whose ease fields content fills
// in by those names.
void RegisterTuning() {
    // Easings are written by name in content ("OutQuad").
    auto& eases = engine::EnumNames<engine::Ease>::Table();
    // The table is shared, so it is filled only while empty. Without this test a second call would
    // append each name again.
    if (eases.empty())
        for (int i = 0; i < engine::kEaseCount; ++i) {
            // Relies on the Ease values running from 0 to kEaseCount - 1 without gaps. A new ease
            // has to fall below that count, or it gets no name in the table.
            const auto e = static_cast<engine::Ease>(i);
            // The spelling comes from EaseName, so there is no second list of names to keep in
            // step. Changing a name there changes what content must write.
            eases.emplace_back(engine::EaseName(e), e);
        }
    using T = TweenSettingsValue;
    // Durations, delays and the speed-up percentage have a lower bound of 0, with 0 itself
    // allowed. Strengths, the vibration and customerDistanceToTaking carry no range, so negative
    // numbers are not ruled out here. A new time field should get the same AtLeast(0) bound.
    engine::Register<T>("TweenSettingsValue")
        .Field("itemPlacingPositionDuration", &T::itemPlacingPositionDuration, engine::FieldRange::AtLeast(0))
        .Field("itemPlacingPositionEase", &T::itemPlacingPositionEase)
        .Field("itemPlacingRotationDuration", &T::itemPlacingRotationDuration, engine::FieldRange::AtLeast(0))
        .Field("itemPlacingRotationEase", &T::itemPlacingRotationEase)
        .Field("itemTakingPositionDuration", &T::itemTakingPositionDuration, engine::FieldRange::AtLeast(0))
        .Field("itemTakingPositionEase", &T::itemTakingPositionEase)
        .Field("customerWaitTimeBeforeTake", &T::customerWaitTimeBeforeTake, engine::FieldRange::AtLeast(0))
        .Field("customerDistanceToTaking", &T::customerDistanceToTaking)
        .Field("itemJumpStrength", &T::itemJumpStrength)
        .Field("itemJumpDuration", &T::itemJumpDuration, engine::FieldRange::AtLeast(0))
        .Field("itemJumpEase", &T::itemJumpEase)
        .Field("itemReorderDuration", &T::itemReorderDuration, engine::FieldRange::AtLeast(0))
        .Field("itemReorderEase", &T::itemReorderEase)
        .Field("moneyFlyDuration", &T::moneyFlyDuration, engine::FieldRange::AtLeast(0))
        .Field("moneyFlyEase", &T::moneyFlyEase)
        .Field("moneySpeedUpPercent", &T::moneySpeedUpPercent, engine::FieldRange::AtLeast(0))
        .Field("treeShakeDuration", &T::treeShakeDuration, engine::FieldRange::AtLeast(0))
        .Field("treeCutDelay", &T::treeCutDelay, engine::FieldRange::AtLeast(0))
        .Field("treeShakeStrength", &T::treeShakeStrength)
        .Field("treeShakeVibration", &T::treeShakeVibration)
        .Field("treeShakeEase", &T::treeShakeEase)
        .Field("treeRegrowDelay", &T::treeRegrowDelay, engine::FieldRange::AtLeast(0))
        .Field("treeRegrowTime", &T::treeRegrowTime, engine::FieldRange::AtLeast(0))
        .Field("treeRegrowEase", &T::treeRegrowEase)
        .Field("treeResultJumpStrength", &T::treeResultJumpStrength)
        .Field("treeResultJumpDuration", &T::treeResultJumpDuration, engine::FieldRange::AtLeast(0))
        .Field("treeResultJumpEase", &T::treeResultJumpEase);
}

// Registers both halves of the event system: the event asset that is raised and the relay
// component that passes a raise on to handlers set up in content.
void RegisterEvents() {
    using DataSystem::GameEvent;
    using DataSystem::GameEventListeners;
    // The event's own OnRaise handlers are not listed, so they are for code to subscribe to;
    // content reacts through a GameEventListeners relay instead. DefaultGameEventTOCall lets
    // content chain a second event, which receives RaiseEmpty whatever the first one carried.
    engine::Register<GameEvent>("GameEvent")
        .Field("MethodToCall", &GameEvent::MethodToCall)
        .Field("listeners", &GameEvent::listeners)
        .Field("methodSet", &GameEvent::methodSet)
        .Field("lockedMethod", &GameEvent::lockedMethod)
        .Field("registeredListeners", &GameEvent::registeredListeners)
        .Field("DefaultGameEventTOCall", &GameEvent::DefaultGameEventTOCall)
        .Field("references", &GameEvent::references)
        .Method("RaiseEmpty", &GameEvent::RaiseEmpty)
        .Method("RaiseVector3", &GameEvent::RaiseVector3)
        .Method("RaiseInt", &GameEvent::RaiseInt)
        .Method("RaiseFloat", &GameEvent::RaiseFloat)
        .Method("RaiseString", &GameEvent::RaiseString)
        .Method("RaiseBool", &GameEvent::RaiseBool)
        .Method("RaiseSceneObject", &GameEvent::RaiseSceneObject)
        .Method("RaiseIntVector3", &GameEvent::RaiseIntVector3)
        .Method("RaiseStringVector3", &GameEvent::RaiseStringVector3)
        .Method("RaiseTransform", &GameEvent::RaiseTransform);
    // Each of the ten OnRaise fields has a Raise method of the same kind, matching the ten on
    // GameEvent. A new payload needs a method on both types and a field here, or content cannot
    // raise it or react to it.
    engine::Register<GameEventListeners>("GameEventListeners")
        .Field("delay", &GameEventListeners::delay, engine::FieldRange::AtLeast(0))
        .Field("Event", &GameEventListeners::Event)
        .Field("OnRaiseEmpty", &GameEventListeners::OnRaiseEmpty)
        .Field("OnRaiseVector3", &GameEventListeners::OnRaiseVector3)
        .Field("OnRaiseInt", &GameEventListeners::OnRaiseInt)
        .Field("OnRaiseFloat", &GameEventListeners::OnRaiseFloat)
        .Field("OnRaiseString", &GameEventListeners::OnRaiseString)
        .Field("OnRaiseBool", &GameEventListeners::OnRaiseBool)
        .Field("OnRaiseSceneObject", &GameEventListeners::OnRaiseSceneObject)
        .Field("OnRaiseIntVector3", &GameEventListeners::OnRaiseIntVector3)
        .Field("OnRaiseStringVector3", &GameEventListeners::OnRaiseStringVector3)
        .Field("OnRaiseTransform", &GameEventListeners::OnRaiseTransform)
        .Field("MethodToCall", &GameEventListeners::MethodToCall)
        .Method("RaiseEmpty", &GameEventListeners::RaiseEmpty)
        .Method("RaiseVector3", &GameEventListeners::RaiseVector3)
        .Method("RaiseInt", &GameEventListeners::RaiseInt)
        .Method("RaiseFloat", &GameEventListeners::RaiseFloat)
        .Method("RaiseBool", &GameEventListeners::RaiseBool)
        .Method("RaiseString", &GameEventListeners::RaiseString)
        .Method("RaiseSceneObject", &GameEventListeners::RaiseSceneObject)
        .Method("RaiseIntVector3", &GameEventListeners::RaiseIntVector3)
        .Method("RaiseStringVector3", &GameEventListeners::RaiseStringVector3)
        .Method("RaiseTransform", &GameEventListeners::RaiseTransform);
}

// Registers the save center and the records it works with. SaveDataHolder, the name and JSON pair,
// is already registered with the values.
void RegisterSaveCenter() {
    engine::Register<DataRaw>("DataRaw").Field("saveDataHolders", &DataRaw::saveDataHolders);
    engine::Register<IntBasic>("IntBasic").Field("Name", &IntBasic::Name).Field("Value", &IntBasic::Value);
    // Saving, loading and resetting are listed as methods so that content can bind to them by
    // name; the strings must survive any rename of the functions.
    engine::Register<DataCenter>("DataCenter")
        .Field("dataContainers", &DataCenter::dataContainers)
        .Field("rawData", &DataCenter::rawData)
        .Field("FRESHBUILD", &DataCenter::FRESHBUILD)
        .Method("SaveUsingSaveDataHolder", &DataCenter::SaveUsingSaveDataHolder)
        .Method("LoadUsingSaveDataHolder", &DataCenter::LoadUsingSaveDataHolder)
        .Method("ResetData", &DataCenter::ResetData)
        .Method("SetDataCenter", &DataCenter::SetDataCenter);
}

// Registers scene loading and a few small helper assets. LoadScene is overloaded for int and
// std::string, so the cast has to pick one; without it the member pointer is ambiguous and does
// not compile.
void RegisterToolkit() {
    // Bindings pass a build index; loading by name is for code.
    engine::Register<RestartSO>("RestartSO")
        .Method("RestartLevel", &RestartSO::RestartLevel)
        .Method("LoadPreviousScene", &RestartSO::LoadPreviousScene)
        .Method("LoadNextScene", &RestartSO::LoadNextScene)
        .Method("LoadScene", static_cast<void (RestartSO::*)(int)>(&RestartSO::LoadScene));
    engine::Register<StringListSO>("StringListSO").Field("values", &StringListSO::values);
    engine::Register<SceneObjectInRuntimeUseSO>("SceneObjectInRuntimeUseSO")
        .Field("sceneObjectReference", &SceneObjectInRuntimeUseSO::sceneObjectReference);
    // Listed without fields or methods: content can name the type, but this entry gives it nothing
    // to set or call.
    engine::Register<EventSystemScriptable>("EventSystemScriptable");
}

}  // namespace

// The entry point for this group of types. Call it before reading content that names them, since
// the names are unknown to the registry until then. A new type belongs in the helper for its
// group.
void RegisterGameDataSystemScriptsTypes() {
    RegisterValues();
    RegisterEvents();
    RegisterTuning();
    RegisterSaveCenter();
    RegisterToolkit();
}

}  // namespace farm
