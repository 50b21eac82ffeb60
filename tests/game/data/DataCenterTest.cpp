/*
 * Checks how DataCenter keeps the values of its listed containers across restarts, where a restart
 * is a new world opened on the same temporary folder. DataCenter writes one record per container,
 * in list order, as JSON text in the setting "JsonData", while the setting "FRESHBUILD" tells
 * later launches that the first-run reset is done. The tests prepare or damage these settings in
 * one world, let it go out of scope, and then use Run to see what the next world loads, rewrites
 * and warns about.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/DataCenter.h"
#include "_01_Scripts/GameDataSystemScripts/FloatValue.h"

using namespace farm::_01_Scripts::GameDataSystemScripts;
using datatest::Db;

namespace {

// Three managed floats; S is also savable in the settings store.
const char* kAssets = R"({"assets": [
    {"name": "S", "type": "FloatValue", "defaultValue": 1.5, "savable": true},
    {"name": "T", "type": "FloatValue", "defaultValue": 2.0},
    {"name": "U", "type": "FloatValue", "defaultValue": 9.0},
    {"name": "Coins", "type": "IntValue", "savable": true}
]})";

// The order of the names matters, since records can be matched by position. The brace levels
// matter too: the JSON library turns a list of string-keyed pairs into an object, so the extra
// braces keep "objects" and "components" arrays with one entry.
engine::Json SceneWith(const std::vector<std::string>& containers) {
    engine::Json list = engine::Json::array();
    for (const auto& c : containers) list.push_back({{"asset", c}});
    return {
        {"objects", {{{"name", "SaveCenter"}, {"components", {{{"type", "DataCenter"}, {"dataContainers", list}}}}}}}};
}

class SaveCenter : public ::testing::Test {
protected:
    // The frame after loading lets DataCenter finish its startup work, so callers can check values
    // and settings as soon as they have the world.
    std::unique_ptr<engine::World> Run(const std::vector<std::string>& containers) {
        auto w = datatest::LaunchContent(dir.path, engine::Json::parse(kAssets), SceneWith(containers));
        w->Frame(engine::World::kHeadlessFrame);
        return w;
    }
    static FloatValue* F(engine::World& w, const char* name) { return w.assets().Find<FloatValue>(name); }
    static DataCenter* Center(engine::World& w) { return w.FindObjectOfType<DataCenter>(); }

    // A previous run that left S = 3 and T = 4 in "JsonData".
    void SaveEarlierRun() {
        // Also works in a folder that has been used before: whatever this run loads is overwritten
        // by 3 and 4 before the save. The world ends with the function, so the next launch starts
        // from what was stored.
        auto w = Run({"S", "T"});
        F(*w, "S")->Value = 3;
        F(*w, "T")->Value = 4;
        Center(*w)->SaveUsingSaveDataHolder();
        w->Frame(engine::World::kHeadlessFrame);
    }

    // Shared by all worlds of one test. The test framework builds a new fixture for each test, so
    // no saved data passes from one test to the next.
    datatest::TempDir dir;
};

}  // namespace

TEST_F(SaveCenter, FirstRunResetsEverythingAndStoresTheRecordInItsJsonForm) {
    {
        // Left over from an earlier install: a setting, a savable float and a save-file entry.
        auto w = datatest::Launch(dir.path);
        // FRESHBUILD is not set here, so the Run below still counts as the first although the
        // folder already holds data.
        Db(*w).SetInt("farmerUnlockLevel", 4);
        Db(*w).SetFloat("S", 0.25f);
        Db(*w).SaveInt("Coins", 12);
    }
    auto w = Run({"S", "T"});
    engine::SaveDatabase& db = Db(*w);
    EXPECT_EQ(db.GetInt("FRESHBUILD", 0), 1);
    EXPECT_FALSE(db.HasSetting("farmerUnlockLevel"));
    EXPECT_FALSE(db.HasSetting("S"));
    EXPECT_FLOAT_EQ(F(*w, "S")->Value, 1.5f);  // it had loaded 0.25 when enabled
    EXPECT_FLOAT_EQ(F(*w, "S")->MyValue(), 1.5f);
    EXPECT_EQ(db.LoadInt("Coins", 0), 12);  // the save file is not touched

    const std::string text = db.GetString("JsonData", "");
    // Compares the whole text, so key order, escaping and number form (2.0, not 2) are fixed as
    // well as the content. The checks after it take the same text apart level by level.
    EXPECT_EQ(text, R"({"saveDataHolders":[{"name":"S","jsondata":"{\"Name\":\"S\",\"Value\":1.5}"},)"
                    R"({"name":"T","jsondata":"{\"Name\":\"T\",\"Value\":2.0}"}]})");
    const engine::Json root = engine::Json::parse(text);
    ASSERT_TRUE(root.is_object());
    ASSERT_EQ(root.size(), 1u);
    const engine::Json& holders = root.at("saveDataHolders");
    ASSERT_EQ(holders.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const engine::Json& h = holders[i];
        ASSERT_EQ(h.size(), 2u);
        const std::string name = i == 0 ? "S" : "T";
        EXPECT_EQ(h.at("name"), name);
        ASSERT_TRUE(h.at("jsondata").is_string());  // embedded text, not a nested object
        const engine::Json inner = engine::Json::parse(h.at("jsondata").get<std::string>());
        EXPECT_EQ(inner.size(), 2u);
        EXPECT_EQ(inner.at("Name"), name);
        EXPECT_DOUBLE_EQ(inner.at("Value").get<double>(), i == 0 ? 1.5 : 2.0);
    }
    EXPECT_EQ(Center(*w)->rawData.saveDataHolders.size(), 2u);
    EXPECT_EQ(datatest::WarningCount(), 0) << datatest::Warnings();
}

// FRESHBUILD is already 1, so no reset takes place: S and T come back as 3 and 4, not as their
// defaults 1.5 and 2.
TEST_F(SaveCenter, LaterLaunchesOnlyLoadAndEachContainerGetsItsRecord) {
    SaveEarlierRun();
    auto w = Run({"S", "T"});
    EXPECT_FLOAT_EQ(F(*w, "S")->Value, 3);
    EXPECT_FLOAT_EQ(F(*w, "T")->Value, 4);
    EXPECT_EQ(Db(*w).GetInt("FRESHBUILD", 0), 1);
    // Loading writes nothing back.
    EXPECT_NE(Db(*w).GetString("JsonData", "").find(R"(\"Value\":3.0)"), std::string::npos);
}

struct ListChange {
    const char* what;
    std::vector<std::string> containers;
    // Needs an entry for each container, in the same order, because the loop reads both lists with
    // one index.
    std::vector<float> expected;  // Value of each container after the load
};

TEST_F(SaveCenter, ChangedContainerListsFollowTheNameAndPositionRules) {
    // The stored records are S = 3, then T = 4. For {"U", "S", "T"} the list has grown, so U takes
    // the first record (3), S the second (4), and T, with no record left, keeps its default 2. For
    // {"T", "S"} the length is the same and neither name matches, so both keep their defaults.
    const std::vector<ListChange> cases = {
        // Same length: only matching names take their record.
        {"reordered", {"T", "S"}, {2.0f, 1.5f}},
        {"one renamed", {"S", "U"}, {3.0f, 9.0f}},
        // Grown: records by position without name checks; the extra one keeps its value.
        {"grown at the end", {"S", "T", "U"}, {3.0f, 4.0f, 9.0f}},
        {"grown at the front", {"U", "S", "T"}, {3.0f, 4.0f, 2.0f}},
        // Shrunk: by position too.
        {"shrunk", {"T"}, {3.0f}},
    };
    for (const ListChange& c : cases) {
        // Writes the two records anew, so each case starts from the same data whatever the case
        // before it left behind.
        SaveEarlierRun();
        auto w = Run(c.containers);
        for (size_t i = 0; i < c.containers.size(); ++i)
            EXPECT_FLOAT_EQ(F(*w, c.containers[i].c_str())->Value, c.expected[i]) << c.what << ": " << c.containers[i];
        // Neither a skipped record nor one taken under another name is reported.
        EXPECT_EQ(datatest::WarningCount(), 0) << c.what << "\n" << datatest::Warnings();
    }
}

TEST_F(SaveCenter, UnusableJsonDataIsReplacedByTheCurrentValuesWithOneWarning) {
    // Each text breaks the outer form at a different level: the syntax, the root, the holder list,
    // or the fields of one record. A single malformed record is enough to reject the whole text.
    const std::vector<std::string> broken = {
        "not json",
        "[1, 2]",
        R"({"saveDataHolders": 5})",
        R"({"other": []})",
        R"({"saveDataHolders": [{"name": "S"}]})",
        R"({"saveDataHolders": [{"name": 1, "jsondata": "{}"}]})",
        R"({"saveDataHolders": [{"name": "S", "jsondata": {"Name": "S", "Value": 1}}]})",
        R"({"saveDataHolders": ["S"]})",
    };
    for (const std::string& text : broken) {
        { auto first = Run({"S", "T"}); }  // the first-run reset is behind us
        {
            // This world has no content and so no DataCenter, which could otherwise replace the
            // text before the next run reads it.
            auto w = datatest::Launch(dir.path);
            Db(*w).SetString("JsonData", text);
        }
        // The log is shared by all worlds in the process, so older entries would spoil the count
        // of one.
        engine::Log::Get().Clear();
        auto w = Run({"S", "T"});
        EXPECT_EQ(datatest::WarningCount(), 1) << text << "\n" << datatest::Warnings();
        EXPECT_FLOAT_EQ(F(*w, "S")->Value, 1.5f) << text;
        const engine::Json now = engine::Json::parse(Db(*w).GetString("JsonData", ""), nullptr, false);
        ASSERT_FALSE(now.is_discarded()) << text;
        EXPECT_EQ(now.at("saveDataHolders").size(), 2u) << text;
    }

    // Missing or empty: nothing saved, so the current values are saved without a word.
    {
        // FRESHBUILD is still 1 from the runs above, so this tests loading an empty text, not the
        // first-run reset.
        auto w = datatest::Launch(dir.path);
        Db(*w).SetString("JsonData", "");
    }
    engine::Log::Get().Clear();
    auto w = Run({"S", "T"});
    EXPECT_EQ(datatest::WarningCount(), 0);
    EXPECT_EQ(engine::Json::parse(Db(*w).GetString("JsonData", "")).at("saveDataHolders").size(), 2u);
}

TEST_F(SaveCenter, ADamagedRecordOfOneValueLeavesThatValueAlone) {
    SaveEarlierRun();
    {
        auto w = datatest::Launch(dir.path);
        Db(*w).SetString("JsonData", R"({"saveDataHolders":[{"name":"S","jsondata":"{\"Name\":\"S\",\"Value\":7}"},)"
                                     R"({"name":"T","jsondata":"garbage"}]})");
    }
    engine::Log::Get().Clear();
    auto w = Run({"S", "T"});
    EXPECT_FLOAT_EQ(F(*w, "S")->Value, 7);
    // The outer form is valid and only T's inner text cannot be parsed, so S still loads. T shows
    // its default 2, not the earlier 4, because that record was overwritten.
    EXPECT_FLOAT_EQ(F(*w, "T")->Value, 2);
    EXPECT_EQ(datatest::WarningCount(), 1);
}

TEST_F(SaveCenter, ContainersThatCannotHoldDataAreSkippedWithAWarning) {
    auto w = Run({"S", "Coins", "T"});
    EXPECT_EQ(datatest::WarningCount(), 1) << datatest::Warnings();
    const engine::Json root = engine::Json::parse(Db(*w).GetString("JsonData", ""));
    ASSERT_EQ(root.at("saveDataHolders").size(), 2u);
    // Coins leaves no gap: T is third in the container list but second among the records.
    EXPECT_EQ(root["saveDataHolders"][1].at("name"), "T");
}
