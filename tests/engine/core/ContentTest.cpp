/*
 * Loads JSON assets, templates and scenes into a World through Content and checks the objects,
 * references, events, state dumps and error texts that result. RegisterTestTypes describes the C++
 * types to the registry; a Loaded then parses three JSON texts, hands them to Content and loads
 * scene 0, and the tests read its world, ok and error. Registration has to come before the load,
 * because type, field and method names in the JSON are matched against it. The registry is shared
 * by the process, while each Loaded has a World of its own. The later tests read files from disk
 * or use the registry alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/SceneEvent.h"
#include "engine/core/content/StateDump.h"
#include "tests/common/TempDir.h"

using namespace engine;

namespace {

enum class Mood { Calm, Busy };

// An asset that counts its OnEnable calls, so a test can tell an asset in use from one merely
// pointed at. enables is not registered, which leaves OnEnable as its only writer.
struct Counter : DataAsset {
    int Value = 0;
    int enables = 0;
    Counter* next = nullptr;
    void OnEnable() override { ++enables; }
    void Add(int amount) { Value += amount; }
};

struct Tuning {
    float speed = 1;
    std::string label;
};

// The receiver of the onPaid bindings. Its methods cover the three ways to bind an event of int:
// no argument, the event's own int, and a string that fits only with a fixed argument in the JSON.
struct Target : Component {
    int hits = 0;
    int lastArg = 0;
    std::string lastName;
    void Hit() { ++hits; }
    void HitWith(int v) {
        ++hits;
        lastArg = v;
    }
    void Named(std::string s) { lastName = std::move(s); }
};

// Has a field of each kind the loader is tested with. The defaults differ from the values in
// kScene, so a field the loader skipped shows up: price would stay 5 instead of 9, open true
// instead of false.
struct Station : Component {
    int price = 5;
    bool open = true;
    float delay = 0.5f;
    std::string title;
    glm::vec3 offset{0};
    Mood mood = Mood::Calm;
    std::vector<int> levels;
    Counter* counter = nullptr;
    Ref<GameObject> other;
    Ref<Target> target;
    Ref<Transform> anchor;
    const ObjectTemplate* spawn = nullptr;
    Tuning tuning;
    SceneEvent<int> onPaid;
    // Copy of price taken in Awake: 9 proves the fields were filled first, 5 would mean Awake saw
    // the default, and -1 that it did not run.
    int awakePrice = -1;
    void Awake() override { awakePrice = price; }
};

}  // namespace

ENGINE_RECORD(Tuning);

namespace {

void RegisterTestTypes() {
    // The registry outlives each test and every Loaded calls this function, so only the first call
    // registers.
    static bool done = false;
    if (done) return;
    done = true;
    // The names are what the JSON writes and the state dump prints, and their order here is the
    // order in the "one of: Calm, Busy" error.
    RegisterEnum<Mood>({{"Calm", Mood::Calm}, {"Busy", Mood::Busy}});
    Register<Counter>("Counter")
        .Field("Value", &Counter::Value)
        .Field("next", &Counter::next)
        .Method("Add", &Counter::Add);
    Register<Tuning>("Tuning").Field("speed", &Tuning::speed).Field("label", &Tuning::label);
    Register<Target>("Target")
        .Method("Hit", &Target::Hit)
        .Method("HitWith", &Target::HitWith)
        .Method("Named", &Target::Named);
    // Ranges are checked on load: delay takes 0.25 but refuses -0.5, and levels takes -1 or
    // anything above 0 in each element, so [-1, 2, 0] fails because of the 0. awakePrice stays
    // unregistered since it is a result of the test, not content.
    Register<Station>("Station")
        .Field("price", &Station::price)
        .Field("open", &Station::open)
        .Field("delay", &Station::delay, FieldRange::AtLeast(0))
        .Field("title", &Station::title)
        .Field("offset", &Station::offset)
        .Field("mood", &Station::mood)
        .Field("levels", &Station::levels, FieldRange::Positive().Or(-1))
        .Field("counter", &Station::counter)
        .Field("other", &Station::other)
        .Field("target", &Station::target)
        .Field("anchor", &Station::anchor)
        .Field("spawn", &Station::spawn)
        .Field("tuning", &Station::tuning)
        .Field("onPaid", &Station::onPaid);
}

// Money refers to Other before Other is listed, so asset references can only be resolved once all
// the assets exist.
const char* kAssets = R"({"assets": [
    {"name": "Money", "type": "Counter", "Value": 3, "next": {"asset": "Other"}},
    {"name": "Other", "type": "Counter"}
]})";

// The anchor path starts at the template's own root, not at a place in a scene. Each instance must
// resolve it to its own Lid, even when it sits deeper, as at "Store/Crate".
const char* kTemplates = R"({"templates": [
    {"name": "Crate", "components": [{"type": "Station", "price": 2, "anchor": {"object": "Crate/Lid"}}],
     "children": [{"name": "Lid", "position": [0, 1, 0]}]}
]})";

// Shelf refers to Store/Target, which comes after it, so references have to wait until the whole
// tree is built. The onPaid bindings are listed in call order, and the last one calls a method on
// an asset instead of a component. The Crate entry changes only the price of the template's
// Station, from 2 to 7.
const char* kScene = R"({"objects": [
  // comments are allowed
  {"name": "Store", "children": [
    {"name": "Shelf", "position": [1, 0, 2], "rotation": [0, 90, 0], "persistActive": true,
     "components": [{"type": "Station", "price": 9, "open": false, "delay": 0.25, "title": "Tomatoes",
                     "offset": [1, 2, 3], "mood": "Busy", "levels": [1, 2, 3], "counter": {"asset": "Money"},
                     "other": {"object": "Store/Target"}, "target": {"component": "Store/Target", "type": "Target"},
                     "spawn": {"template": "Crate"}, "tuning": {"speed": 2.5, "label": "fast"},
                     "persist": ["price"],
                     "onPaid": [{"object": "Store/Target", "component": "Target", "method": "HitWith"},
                                {"object": "Store/Target", "component": "Target", "method": "Hit"},
                                {"object": "Store/Target", "component": "Target", "method": "Named", "arg": "fixed"},
                                {"asset": "Money", "method": "Add"}]}]},
    {"name": "Target", "components": [{"type": "Target"}]},
    {"template": "Crate", "name": "Crate", "position": [5, 0, 0], "components": [{"type": "Station", "price": 7}]}
  ]}
]})";

// The last two arguments make bad text throw and let comments through; without the second, the
// comment line in kScene would stop the parse.
Json J(const char* text) { return Json::parse(text, nullptr, true, true); }

// A world with content loaded into it. A failure is stored in ok and error instead of being
// asserted here, because the tests of broken content expect one.
struct Loaded {
    World world;
    std::string error;
    bool ok = false;
    Loaded(const char* assets, const char* templates, const char* scene) {
        RegisterTestTypes();
        auto& content = world.Service<Content>();
        // The paths are labels for the JSON given beside them, and no file is read. They matter
        // because error messages begin with them, as in "scenes/Main.json: A: ...".
        ok = content.LoadJson({{"assets/a.json", J(assets)}}, {{"templates/t.json", J(templates)}},
                              {{"scenes/Main.json", J(scene)}}, {"Main"}, &error);
        // Skipped when the content was refused, so error keeps the message of the step that
        // failed.
        if (ok) ok = world.LoadSceneNow(0, &error);
    }
};

}  // namespace

TEST(Content, LoadsEveryKindOfFieldAndResolvesReferences) {
    Loaded l(kAssets, kTemplates, kScene);
    ASSERT_TRUE(l.ok) << l.error;
    World& w = l.world;
    GameObject* shelf = w.FindByPath("Store/Shelf");
    ASSERT_NE(shelf, nullptr);
    auto* s = shelf->GetComponent<Station>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->price, 9);
    EXPECT_EQ(s->awakePrice, 9);  // fields are in place before Awake
    EXPECT_FALSE(s->open);
    EXPECT_FLOAT_EQ(s->delay, 0.25f);
    EXPECT_EQ(s->title, "Tomatoes");
    EXPECT_EQ(s->offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(s->mood, Mood::Busy);
    EXPECT_EQ(s->levels, (std::vector<int>{1, 2, 3}));
    auto* money = w.assets().Find<Counter>("Money");
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(s->counter, money);
    // The forward reference from Money was resolved to the same object that a lookup by name
    // returns.
    EXPECT_EQ(money->next, w.assets().Find<Counter>("Other"));
    EXPECT_EQ(money->enables, 1);                              // used by the scene
    EXPECT_EQ(w.assets().Find<Counter>("Other")->enables, 0);  // only pointed at by an asset
    EXPECT_EQ(s->other.Get(), w.FindByPath("Store/Target"));
    EXPECT_EQ(s->target.Get(), w.FindByPath("Store/Target")->GetComponent<Target>());
    EXPECT_FLOAT_EQ(s->tuning.speed, 2.5f);
    EXPECT_EQ(s->tuning.label, "fast");
    // A turn of 90 degrees about y points forward along +x. The tolerance absorbs the rounding of
    // the rotation.
    EXPECT_NEAR(shelf->transform().forward().x, 1.0f, 1e-5f);

    // The template instance keeps its own internal reference and takes the override.
    GameObject* crate = w.FindByPath("Store/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetComponent<Station>()->price, 7);
    // Compared with the Lid under this very crate, so a reference left pointing into the template
    // or another instance would fail.
    EXPECT_EQ(crate->GetComponent<Station>()->anchor.Get(), &crate->Find("Lid")->transform());
    EXPECT_EQ(crate->transform().position(), glm::vec3(5, 0, 0));

    // Scene events call their bindings in order, with fixed arguments where given.
    s->onPaid.Invoke(4);
    auto* t = w.FindByPath("Store/Target")->GetComponent<Target>();
    // Hit and HitWith add one each, which makes 2. Only HitWith stores the 4 passed to Invoke, and
    // Named receives the "fixed" from the JSON instead.
    EXPECT_EQ(t->hits, 2);
    EXPECT_EQ(t->lastArg, 4);
    EXPECT_EQ(t->lastName, "fixed");
    // Money starts at 3 from the JSON and its Add binding receives the 4, giving 7.
    EXPECT_EQ(money->Value, 7);

    // Instantiating a template at run time.
    GameObject* made = w.Instantiate(*s->spawn, {0, 0, 9}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(made, nullptr);
    // The price is the template's own 2. The 7 given to the scene's crate applied to that instance
    // and did not change the template.
    EXPECT_EQ(made->GetComponent<Station>()->price, 2);
    EXPECT_EQ(made->GetComponent<Station>()->anchor.Get(), &made->Find("Lid")->transform());

    // Persist marks carry stable keys.
    auto& marks = w.Service<PersistMarks>();
    // The scene marks one field with "persist" and one object with "persistActive", so one entry
    // of each sort is expected. A field's key is path, component type and field name; an active
    // mark's key is the path and the word active.
    ASSERT_EQ(marks.members.size(), 1u);
    EXPECT_EQ(marks.members[0].key, "Store/Shelf|Station|price");
    ASSERT_EQ(marks.actives.size(), 1u);
    EXPECT_EQ(marks.actives[0].key, "Store/Shelf|active");
}

TEST(Content, StateDumpListsScalarsVectorsListLengthsAndReferences) {
    Loaded l(kAssets, kTemplates, kScene);
    ASSERT_TRUE(l.ok) << l.error;
    const Json objects = DumpObjects(l.world);
    // Points into objects, which therefore has to stay alive for the rest of the test.
    const Json* shelf = nullptr;
    for (const Json& o : objects)
        if (o["path"] == "Store/Shelf") shelf = &o;
    ASSERT_NE(shelf, nullptr);
    const Json& st = (*shelf)["components"]["Station"];
    EXPECT_EQ(st["price"], 9);
    EXPECT_EQ(st["title"], "Tomatoes");
    EXPECT_EQ(st["mood"], "Busy");
    // Lists are dumped as their length: three levels here, and four bindings for onPaid below.
    EXPECT_EQ(st["levels"], 3);
    EXPECT_EQ(st["counter"], "Money");
    // A component reference is written as the path of the object that holds it, while assets and
    // templates appear by name.
    EXPECT_EQ(st["target"], "Store/Target");
    EXPECT_EQ(st["spawn"], "Crate");
    EXPECT_EQ(st["onPaid"], 4);
    EXPECT_FALSE(st.contains("tuning"));  // records are not scalars
    EXPECT_EQ((*shelf)["position"], Json({1.0, 0.0, 2.0}));
}

// Each case puts one mistake into otherwise loadable content and compares the whole message. Field
// errors read file, object path, Component.field, then the reason; a list element of the wrong
// kind adds its index, as in levels[1].
TEST(Content, BrokenContentGivesOneLineNamingFileObjectComponentAndField) {
    struct Case {
        const char* name;
        const char* assets;
        const char* templates;
        const char* scene;
        const char* expected;
    };
    // Loadable content for the parts a case does not test. It has an asset named Money, so the
    // "Mony" case fails on the spelling and not on an empty asset list.
    const char* okA = R"({"assets": [{"name": "Money", "type": "Counter"}]})";
    const char* okT = R"({"templates": []})";
    // The large numbers are picked to catch silent conversion. 4294967299 is 2^32 + 3, which cut
    // to 32 bits would become a plausible price or layer of 3; 2.5e9 is whole but above the int
    // limit of 2147483647; 1e39 is too large for a float. A range error on a list prints the
    // entire list, whereas a wrong kind names the one element.
    const Case cases[] = {
        {"unknown component type", okA, okT, R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "scenes/Main.json: A: components[0]: unknown component type \"Nope\""},
        {"unknown field", okA, okT,
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Station", "prise": 1}]}]}]})",
         "scenes/Main.json: A/B: Station.prise: unknown field"},
        {"wrong kind", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "price": "cheap"}]}]})",
         "scenes/Main.json: A: Station.price: expected a whole number, got a string"},
        {"wrong kind in a list", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "levels": [1, true]}]}]})",
         "scenes/Main.json: A: Station.levels[1]: expected a whole number, got a boolean"},
        {"dangling object reference", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "other": {"object": "A/Gone"}}]}]})",
         "scenes/Main.json: A: Station.other: no object at \"A/Gone\""},
        {"dangling asset reference", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "counter": {"asset": "Mony"}}]}]})",
         "scenes/Main.json: A: Station.counter: no asset named \"Mony\""},
        {"unknown method", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Target"}, {"type": "Station", "onPaid": [{"object": "A", "component": "Target", "method": "Miss"}]}]}]})",
         "scenes/Main.json: A: Station.onPaid[0]: Target has no bindable method \"Miss\""},
        {"method of the wrong signature", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Target"}, {"type": "Station", "onPaid": [{"object": "A", "component": "Target", "method": "Named"}]}]}]})",
         "scenes/Main.json: A: Station.onPaid[0]: Target.Named does not take this event's arguments"},
        {"unknown enum value", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "mood": "Sleepy"}]}]})",
         "scenes/Main.json: A: Station.mood: unknown value \"Sleepy\" (one of: Calm, Busy)"},
        {"unknown asset type", R"({"assets": [{"name": "X", "type": "Station"}]})", okT, R"({"objects": []})",
         "assets/a.json: X: \"Station\" is not an asset type"},
        {"unknown asset field", R"({"assets": [{"name": "X", "type": "Counter", "Valu": 1}]})", okT,
         R"({"objects": []})", "assets/a.json: X: Counter.Valu: unknown field"},
        {"broken template", okA,
         R"({"templates": [{"name": "T", "components": [{"type": "Station", "anchor": {"object": "T/None"}}]}]})",
         R"({"objects": []})", "templates/t.json: T: Station.anchor: no object at \"T/None\""},
        {"missing template", okA, okT, R"({"objects": [{"template": "Ghost"}]})",
         "scenes/Main.json: no template named \"Ghost\""},
        {"unknown object key", okA, okT, R"({"objects": [{"name": "A", "colour": 1}]})",
         "scenes/Main.json: colour: unknown key of an object"},
        {"a whole number beyond the field (as a float)", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "price": 2.5e9}]}]})",
         "scenes/Main.json: A: Station.price: expected a whole number from -2147483648 to 2147483647"},
        {"a whole number beyond the field", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "price": 4294967299}]}]})",
         "scenes/Main.json: A: Station.price: expected a whole number from -2147483648 to 2147483647"},
        {"an enum number that names nothing", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "mood": 7}]}]})",
         "scenes/Main.json: A: Station.mood: unknown value 7 (a name or the number of one)"},
        {"a position out of the world", okA, okT, R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         "scenes/Main.json: A: position: expected numbers within +-100000"},
        {"a layer that wraps", okA, okT, R"({"objects": [{"name": "A", "layer": 4294967299}]})",
         "scenes/Main.json: A: layer: \"layer\" must be a whole number 0-31"},
        {"a number below its field's range", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "delay": -0.5}]}]})",
         "scenes/Main.json: A: Station.delay: expected a value >= 0, got -0.5"},
        {"a list element outside its field's range", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "levels": [-1, 2, 0]}]}]})",
         "scenes/Main.json: A: Station.levels: expected a value -1 or > 0, got [-1,2,0]"},
        {"persisting a non-integer", okA, okT,
         R"({"objects": [{"name": "A", "components": [{"type": "Station", "persist": ["title"]}]}]})",
         "scenes/Main.json: A: Station.persist: field \"title\" is not a whole number or a boolean and cannot persist"},
    };
    for (const Case& c : cases) {
        // A new world for each case, so nothing loaded by one case can satisfy a reference in the
        // next.
        Loaded l(c.assets, c.templates, c.scene);
        EXPECT_FALSE(l.ok) << c.name;
        EXPECT_EQ(l.error, c.expected) << c.name;
        EXPECT_EQ(l.error.find('\n'), std::string::npos) << c.name;
    }
}

TEST(Content, SceneNamesArePlainNamesNeverPaths) {
    for (const char* bad : {"../outside", "/etc/passwd", "a/b", "..", ".hidden", "", "a\\b"}) {
        testutil::TempDir t;
        t.File("scenes/index.json", std::string(R"({"scenes": [")") + bad + R"("]})");
        // This file exists one level above the scenes folder, so "../outside" would lead to a real
        // file. It must be refused for its form, not for being absent.
        t.File("outside.json", R"({"objects": []})");
        World w;
        std::string error;
        EXPECT_FALSE(w.Service<Content>().LoadFolder(t.path, &error)) << bad;
        // A scene file that was not found would also make LoadFolder return false, so the reason
        // has to be checked as well.
        EXPECT_NE(error.find("is not a plain name"), std::string::npos) << bad << ": " << error;
    }
    // Dashes, underscores and a dot inside the name are allowed; it is the leading dot that rules
    // out ".hidden".
    for (const char* good : {"Store", "Store-2", "level_1.b"}) EXPECT_TRUE(IsPlainName(good)) << good;
}

TEST(Content, LoadFolderReportsMissingAndMalformedFiles) {
    World w;
    std::string error;
    // The message is compared whole: it opens with the path exactly as it was passed in.
    EXPECT_FALSE(w.Service<Content>().LoadFolder("/nonexistent/content", &error));
    EXPECT_EQ(error, "/nonexistent/content: no such content folder");
}

TEST(Content, JsonFilesThatCannotBeUsedAreRefusedWithOneLine) {
    testutil::TempDir t;
    // 100000 nested arrays would cost a recursive reader a stack frame for each level, so the
    // depth limit has to stop such text with an ordinary error.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Exactly at the limit and expected to load, which makes kMaxJsonDepth the deepest level
    // allowed, not the first one refused.
    const std::string justDeepEnough =
        std::string(size_t(kMaxJsonDepth), '[') + std::string(size_t(kMaxJsonDepth), ']');
    // 1e999 and -1e400 follow the JSON grammar but exceed the range of a double, hence "not
    // usable" instead of the "not valid" given for text that breaks off.
    struct Case {
        std::string text;
        std::string expected;  // empty: reads fine
    } cases[] = {
        {R"({"height": 1e999})", "not usable JSON"},
        {R"([1, 2, -1e400])", "not usable JSON"},
        {"{\"a\": [1, 2", "not valid JSON"},
        {deep, "nested deeper than 128 levels"},
        {justDeepEnough, ""},
        {"// a comment\n{\"a\": 1}", ""},
    };
    for (const Case& c : cases) {
        const std::string path = t.File("f.json", c.text);
        Json j;
        std::string error;
        const bool ok = ReadJsonFile(path, j, &error);
        // Only the first 40 characters are printed, since the deep text is 200000 characters long.
        EXPECT_EQ(ok, c.expected.empty()) << c.text.substr(0, 40) << ": " << error;
        if (!c.expected.empty()) {
            // Searched for instead of compared whole, so the message may carry more detail after
            // the expected part.
            EXPECT_NE(error.find(path + ": " + c.expected), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

namespace {
// Two distinct types made to compete for one name. They are used by no other test, because what
// they register stays in the registry for the rest of the run.
struct FirstOwner : Component {
    int a = 0;
};
struct SecondOwner : Component {
    int b = 0;
};
}  // namespace

TEST(Registry, ANameTakenByAnotherTypeThrowsAndTheSameTypeAgainAddsNothing) {
    Register<FirstOwner>("OwnedName").Field("a", &FirstOwner::a);
    // Repeating a registration is harmless, and its fields are dropped, even the new "extra". The
    // count below therefore stays at 1.
    Register<FirstOwner>("OwnedName").Field("a", &FirstOwner::a).Field("extra", &FirstOwner::a);
    const TypeInfo* info = TypeRegistry::Get().Find("OwnedName");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fields.size(), 1u);
    try {
        Register<SecondOwner>("OwnedName").Field("b", &SecondOwner::b);
        // Reached only if Register did not throw.
        FAIL() << "a second type under a taken name was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"OwnedName\""), std::string::npos) << e.what();
    }
    // The refused registration left the first owner's entry in place.
    EXPECT_EQ(TypeRegistry::Get().Find("OwnedName")->type, std::type_index(typeid(FirstOwner)));
}
