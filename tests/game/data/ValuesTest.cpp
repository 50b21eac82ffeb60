/*
 * Pins down how the value assets start, change, save and reset. A value is created, its flags and
 * default are set, and Use then enables it, which picks its starting content; later writes go
 * through SetMyValue. The kinds differ on purpose in the tests: an int reset writes, saves and
 * raises, while bool and float resets touch the field and leave the store alone. Closing a world
 * and launching another on the same folder plays the next start of the game. Reference records sit
 * on top and pass reads and writes to a constant or to an asset.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/FloatReferenceValue.h"
#include "_01_Scripts/GameDataSystemScripts/FloatValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntReferenceValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/StringValue.h"
#include "_01_Scripts/GameDataSystemScripts/Vector3Value.h"

using namespace farm::_01_Scripts::GameDataSystemScripts;
using datatest::Db;

namespace {

// Holds just the save folder. Each test launches its own world, so a test can launch twice on one
// folder and see what was kept.
class Values : public ::testing::Test {
protected:
    datatest::TempDir dir;
};

// Creates the asset but does not enable it. The caller still sets the default and any authored
// value and then calls Use, since that is the point where flags and default decide the starting
// value.
template <class T>
T* Make(engine::World& w, const std::string& name, bool savable, bool resetOnEnable) {
    T* v = w.assets().Create<T>(name);
    v->savable = savable;
    v->resetOnEnable = resetOnEnable;
    return v;
}

}  // namespace

TEST_F(Values, SavableIntStartsWhereItWasLeftWithoutRaising) {
    {
        // The inner scope destroys the first world before the second launch, so the later value
        // has to come from the folder and not from memory.
        auto w = datatest::Launch(dir.path);
        auto* money = Make<IntValue>(*w, "PlayerMoney", true, false);
        money->defaultValue = 3;
        w->assets().Use(money);
        EXPECT_EQ(money->Value, 3);  // nothing saved yet
        EXPECT_EQ(money->Name, "PlayerMoney");
        money->SetMyValue(7);
        w->Frame(engine::World::kHeadlessFrame);
    }
    auto w = datatest::Launch(dir.path);
    auto* money = Make<IntValue>(*w, "PlayerMoney", true, false);
    money->defaultValue = 3;
    money->Value = 100;  // authored value: overwritten when enabled
    // The handler is added before Use, so an event raised while the stored value is loaded would
    // be counted.
    int raised = 0;
    money->MyValueChanged.Add([&](int) { ++raised; });
    w->assets().Use(money);
    EXPECT_EQ(money->Value, 7);
    EXPECT_EQ(raised, 0);

    // Not savable: starts at its default whatever the save file or the authored value say.
    auto* other = Make<IntValue>(*w, "PlayerMoneyCopy", false, false);
    other->defaultValue = 2;
    other->Value = 50;
    // Three different numbers tell the sources apart: 9 would mean the save was read, 50 that the
    // authored value was kept, and 2 is the default.
    Db(*w).SaveInt("PlayerMoneyCopy", 9);
    w->assets().Use(other);
    EXPECT_EQ(other->Value, 2);
}

TEST_F(Values, IntWritesRaiseEveryTimeAndArithmeticDoesNotClampButSaturates) {
    auto w = datatest::Launch(dir.path);
    auto* v = Make<IntValue>(*w, "Count", true, false);
    w->assets().Use(v);
    std::vector<int> seen;
    v->MyValueChanged.Add([&](int x) { seen.push_back(x); });
    v->SetMyValue(4);
    v->SetMyValue(4);
    v->AutoIncreaseByOne();
    v->AddAmount(10);
    v->SubtractAmount(20);
    // An equal write still raises, hence 4 twice. Then 4 + 1 = 5, 5 + 10 = 15 and 15 - 20 = -5,
    // which is not held at zero.
    EXPECT_EQ(seen, (std::vector<int>{4, 4, 5, 15, -5}));
    EXPECT_EQ(Db(*w).LoadInt("Count", 0), -5);
    v->ResetMyData();
    EXPECT_EQ(seen.back(), 0);
    // The fallback of 1 differs from the expected 0, so the 0 must really be stored.
    EXPECT_EQ(Db(*w).LoadInt("Count", 1), 0);

    // Overflow must not wrap money around to a negative amount (or the other way).
    v->SetMyValue(INT_MAX - 1);
    // The true sum is 4 above INT_MAX, so the result stops at the limit.
    v->AddAmount(5);
    EXPECT_EQ(v->Value, INT_MAX);
    v->SetMyValue(INT_MIN + 1);
    v->SubtractAmount(5);
    EXPECT_EQ(v->Value, INT_MIN);
    // INT_MIN has no positive counterpart in an int, so subtracting by negating first fails here:
    // a negation saturated to INT_MAX would end at -1 instead of the correct 0.
    v->SubtractAmount(INT_MIN);
    EXPECT_EQ(v->Value, 0);
}

TEST_F(Values, BoolWritesSaveAndItsResetIsSilent) {
    auto w = datatest::Launch(dir.path);
    auto* flag = Make<BoolValue>(*w, "HapticOn", true, false);
    flag->defaultValue = true;
    w->assets().Use(flag);
    EXPECT_TRUE(flag->Value);
    int raised = 0;
    flag->MyValueChanged.Add([&](bool) { ++raised; });
    flag->SetMyValue(false);
    flag->SetMyValue(false);
    EXPECT_EQ(raised, 2);
    EXPECT_FALSE(Db(*w).LoadBool("HapticOn", true));
    // Unlike the int reset, this changes the field alone: the count stays at 2 and the store keeps
    // the false written before.
    flag->ResetMyData();
    EXPECT_TRUE(flag->Value);
    EXPECT_EQ(raised, 2);
    EXPECT_FALSE(Db(*w).LoadBool("HapticOn", true));
}

// Each kind's own rule for the reset after a scene load.
TEST_F(Values, ResetAfterEverySceneLoadFollowsEachKindsRule) {
    {
        auto w = datatest::Launch(dir.path);
        auto* money = Make<IntValue>(*w, "Money", true, true);
        money->defaultValue = 10;
        auto* keep = Make<IntValue>(*w, "Keep", true, false);
        auto* tutorial = Make<BoolValue>(*w, "OnboardDone", true, true);
        auto* volume = Make<FloatValue>(*w, "Volume", true, true);
        volume->defaultValue = 1.0f;
        for (engine::DataAsset* a : std::vector<engine::DataAsset*>{money, keep, tutorial, volume}) w->assets().Use(a);

        // These writes come before the handlers are added, so the counters below see just what the
        // scene load causes. Each value that resets is moved off its default first, otherwise the
        // reset would not show.
        money->SetMyValue(42);
        keep->SetMyValue(8);
        tutorial->SetMyValue(true);
        volume->SetMyValue(0.25f);
        std::vector<int> moneySeen;
        int flagRaised = 0, volumeRaised = 0;
        money->MyValueChanged.Add([&](int x) { moneySeen.push_back(x); });
        tutorial->MyValueChanged.Add([&](bool) { ++flagRaised; });
        volume->MyValueChanged.Add([&](float) { ++volumeRaised; });

        ASSERT_TRUE(w->LoadScene(1));
        // The load asked for above is carried out by this frame, and the resets come with it.
        w->Frame(engine::World::kHeadlessFrame);
        ASSERT_EQ(w->activeSceneIndex(), 1);

        // Int: a full write of the default (handlers and save file).
        EXPECT_EQ(money->Value, 10);
        EXPECT_EQ(moneySeen, std::vector<int>{10});
        EXPECT_EQ(Db(*w).LoadInt("Money", 0), 10);
        // Bool and float: the field only; the stores keep the last written value.
        EXPECT_FALSE(tutorial->Value);
        EXPECT_EQ(flagRaised, 0);
        EXPECT_TRUE(Db(*w).LoadBool("OnboardDone", false));
        EXPECT_FLOAT_EQ(volume->Value, 1.0f);
        EXPECT_EQ(volumeRaised, 0);
        // The two ways of reading now disagree: the field holds the default 1.0 while MyValue
        // answers from the store with 0.25.
        EXPECT_FLOAT_EQ(volume->MyValue(), 0.25f);
        // Without resetOnEnable a value keeps its content across loads.
        EXPECT_EQ(keep->Value, 8);

        // And again on the next load: the handler stays registered.
        money->SetMyValue(1);
        ASSERT_TRUE(w->LoadScene(0));
        w->Frame(engine::World::kHeadlessFrame);
        EXPECT_EQ(money->Value, 10);
    }
    // The stored flag survives to the next launch.
    auto w = datatest::Launch(dir.path);
    auto* tutorial = Make<BoolValue>(*w, "OnboardDone", true, true);
    // The reset flag is set here too, yet enabling reads the stored true. The reset belongs to a
    // scene load, not to Use.
    w->assets().Use(tutorial);
    EXPECT_TRUE(tutorial->Value);
}

TEST_F(Values, SavableFloatReadsTheSettingsStoreAndFlushesEveryWrite) {
    auto w = datatest::Launch(dir.path);
    auto* s = Make<FloatValue>(*w, "Sound", true, false);
    s->defaultValue = 0.5f;
    w->assets().Use(s);
    EXPECT_FLOAT_EQ(s->MyValue(), 0.5f);  // key absent: the default

    // Taken just before the write and compared with no frame in between, so an increase can come
    // from the write alone.
    const auto commits = Db(*w).CommitCount();
    std::vector<float> seen;
    s->MyValueChanged.Add([&](float x) { seen.push_back(x); });
    s->SetMyValue(0.75f);
    EXPECT_EQ(seen, std::vector<float>{0.75f});
    EXPECT_FLOAT_EQ(Db(*w).GetFloat("Sound", 0), 0.75f);
    EXPECT_GT(Db(*w).CommitCount(), commits);  // on disk at once, not at the end of the frame

    // A record sets the field only; MyValue still answers from the store.
    s->SetMyData(SaveDataHolder("Sound", R"({"Name":"Sound","Value":0.125})"));
    EXPECT_FLOAT_EQ(s->Value, 0.125f);
    EXPECT_FLOAT_EQ(s->MyValue(), 0.75f);
    EXPECT_EQ(seen.size(), 1u);

    // SetSavable writes only a pair meant for this value.
    s->SetSavable({"Music", 0.9f}, false);
    EXPECT_FLOAT_EQ(s->Value, 0.125f);
    s->SetSavable({"Sound", 0.9f}, true);
    EXPECT_FLOAT_EQ(s->MyValue(), 0.9f);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(s->GetSavableData(), (std::pair<std::string, float>{"Sound", 0.9f}));

    // The field returns to 0.5, while the store keeps 0.9 and no event is raised. That stored 0.9
    // is what the next launch begins with.
    s->ResetMyData();
    EXPECT_FLOAT_EQ(s->Value, 0.5f);
    EXPECT_FLOAT_EQ(Db(*w).GetFloat("Sound", 0), 0.9f);
    EXPECT_EQ(seen.size(), 2u);

    // Next launch starts from the store.
    w.reset();
    w = datatest::Launch(dir.path);
    auto* again = Make<FloatValue>(*w, "Sound", true, false);
    w->assets().Use(again);
    EXPECT_FLOAT_EQ(again->Value, 0.9f);
}

TEST_F(Values, FloatRecordIsFloatBasicJsonAndABrokenOneChangesNothing) {
    auto w = datatest::Launch(dir.path);
    auto* s = Make<FloatValue>(*w, "S", false, false);
    w->assets().Use(s);
    s->Value = 1.5f;
    SaveDataHolder h = s->GetMyData();
    EXPECT_EQ(h.name, "S");
    EXPECT_EQ(h.jsondata, R"({"Name":"S","Value":1.5})");
    s->Value = 0.1f;
    // The number must be written in its short float form. Widened to double, 0.1f would print as
    // 0.10000000149 and change the record's text.
    EXPECT_EQ(s->GetMyData().jsondata, R"({"Name":"S","Value":0.1})");
    EXPECT_FLOAT_EQ(s->MyValue(), 0.1f);  // not savable: the field

    s->SetMyData(h);
    EXPECT_FLOAT_EQ(s->Value, 1.5f);

    // In turn: no text, cut-off text, an array, no Value, a Value of the wrong type and no Name.
    // The last holds a usable number, 2, and is still refused whole, so the field stays at 1.5
    // with one warning per record.
    for (const char* bad : {"", "{", "[1]", R"({"Name":"S"})", R"({"Name":"S","Value":"x"})", R"({"Value":2})"}) {
        engine::Log::Get().Clear();
        s->SetMyData(SaveDataHolder("S", bad));
        EXPECT_FLOAT_EQ(s->Value, 1.5f) << bad;
        EXPECT_EQ(datatest::WarningCount(), 1) << bad;
    }
}

TEST_F(Values, StringAndVector3AreMemoryOnly) {
    auto w = datatest::Launch(dir.path);
    auto* text = w->assets().Create<StringValue>("Label");
    text->Name = "authored";
    w->assets().Use(text);
    EXPECT_EQ(text->Name, "authored");  // never named at run time
    std::vector<std::string> seen;
    text->MyValueChanged.Add([&](std::string s) { seen.push_back(s); });
    text->SetMyValue("hi");
    text->SetMyValue("hi");
    EXPECT_EQ(seen, (std::vector<std::string>{"hi", "hi"}));

    auto* centre = w->assets().Create<Vector3Value>("RoamCentre");
    centre->Value = {1, 2, 3};
    // With savable left unset, enabling zeroes the vector and takes the name from the asset.
    w->assets().Use(centre);
    EXPECT_EQ(centre->Value, glm::vec3(0));
    EXPECT_EQ(centre->Name, "RoamCentre");
    auto* kept = w->assets().Create<Vector3Value>("KeptCentre");
    // For a vector this flag merely keeps the authored content when enabled. Even after a write,
    // no save entry exists under its name.
    kept->savable = true;
    kept->Value = {1, 2, 3};
    w->assets().Use(kept);
    EXPECT_EQ(kept->Value, glm::vec3(1, 2, 3));
    int raised = 0;
    kept->MyValueChanged.Add([&](glm::vec3) { ++raised; });
    kept->SetMyValue({4, 5, 6});
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(Db(*w).HasSave("KeptCentre"));
}

TEST_F(Values, ReferenceRecordsReadAndWriteConstantOrAsset) {
    auto w = datatest::Launch(dir.path);
    auto* level = Make<IntValue>(*w, "Level", true, false);
    w->assets().Use(level);
    // Both handlers append to one list, so it records the order between asset and reference as
    // well as the values.
    std::vector<std::string> order;
    level->MyValueChanged.Add([&](int x) { order.push_back("asset " + std::to_string(x)); });

    IntReferenceValue ref;
    ref.OnMyValuechanged.Add([&](int x) { order.push_back("ref " + std::to_string(x)); });
    ref.SetValue(3);  // constant
    EXPECT_EQ(ref.ConstantValue, 3);
    EXPECT_EQ(ref.Value(), 3);
    ref.UseConstant = false;
    ref.Variable = level;
    // The write goes to the asset first, whose own event and save run as usual, and then the
    // reference raises its event. A listener on the reference therefore finds the asset already
    // updated.
    ref.SetValue(5);
    EXPECT_EQ(order, (std::vector<std::string>{"ref 3", "asset 5", "ref 5"}));
    EXPECT_EQ(Db(*w).LoadInt("Level", 0), 5);
    // Setting the field directly raises nothing, but the reference keeps no copy and sees the 6 at
    // once.
    level->Value = 6;
    EXPECT_EQ(ref.Value(), 6);

    auto* f = Make<FloatValue>(*w, "Speed", true, false);
    w->assets().Use(f);
    FloatReferenceValue fref;
    fref.ConstantValue = 2;
    EXPECT_FLOAT_EQ(fref.Value(), 2);
    fref.UseConstant = false;
    fref.Variable = f;
    fref.SetValue(4);
    EXPECT_FLOAT_EQ(Db(*w).GetFloat("Speed", 0), 4);
    f->Value = 1;  // the reference reads the field, not the store
    EXPECT_FLOAT_EQ(fref.Value(), 1);

    // A missing asset is a content mistake, not a crash.
    IntReferenceValue broken;
    broken.UseConstant = false;
    EXPECT_EQ(broken.Value(), 0);
    broken.SetValue(1);
    EXPECT_EQ(datatest::WarningCount(), 1);
}
