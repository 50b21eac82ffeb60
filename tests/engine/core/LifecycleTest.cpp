/*
 * Checks when components get their hooks and how long objects live, from waking and starting
 * through frames to destruction, and also lookup and scene changes. Recorders append each hook
 * call to one global list, which the tests compare whole and clear between steps, so that a
 * comparison covers just the act before it. PairTemplate and TestScene build their trees quietly,
 * without running hooks; the World wakes the finished tree afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Shared by every Recorder in every World, so it has to be cleared before the act whose calls are
// to be compared.
std::vector<std::string> gCalls;

// Records every hook as "<tag>.<Hook>".
struct Recorder : Component {
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    std::string tag;
    // Off by default, so that a Frame run only to trigger Start or finish a destruction adds no
    // per-frame calls to the expected lists.
    bool recordFrames = false;
    void Awake() override { gCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag + ".OnEnable"); }
    void Start() override { gCalls.push_back(tag + ".Start"); }
    void Update() override {
        if (recordFrames) gCalls.push_back(tag + ".Update");
    }
    void FixedUpdate() override {
        if (recordFrames) gCalls.push_back(tag + ".FixedUpdate");
    }
    void LateUpdate() override {
        if (recordFrames) gCalls.push_back(tag + ".LateUpdate");
    }
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag + ".OnDestroy"); }
};

// A code template: a root with a Recorder and one child with a Recorder.
struct PairTemplate : ObjectTemplate {
    std::string name = "Pair";
    // Returns a reference, so the name has to be a member that lives as long as the template.
    const std::string& TemplateName() const override { return name; }
    // Returns the root still asleep. Waking is left to Instantiate, which can then go through the
    // complete tree, P before C; hooks run during the build would let P wake before its child
    // exists.
    GameObject* Build(World& w, GameObject* parent) const override {
        GameObject* root = w.CreateObjectQuiet("Pair", parent);
        root->AttachQuiet(std::make_unique<Recorder>("P"));
        GameObject* child = w.CreateObjectQuiet("Child", root);
        child->AttachQuiet(std::make_unique<Recorder>("C"));
        return root;
    }
};

// A scene of two roots A (with child A1) and B (inactive), each with two recorders.
struct TestScene : SceneSource {
    std::string name;
    explicit TestScene(std::string n) : name(std::move(n)) {}
    const std::string& SceneName() const override { return name; }
    // The error string is left unnamed because this build cannot report a failure.
    bool Build(World& w, std::string*) const override {
        GameObject* a = w.CreateObjectQuiet("A");
        a->AttachQuiet(std::make_unique<Recorder>("A#1"));
        a->AttachQuiet(std::make_unique<Recorder>("A#2"));
        GameObject* a1 = w.CreateObjectQuiet("A1", a);
        a1->AttachQuiet(std::make_unique<Recorder>("A1"));
        GameObject* b = w.CreateObjectQuiet("B");
        b->AttachQuiet(std::make_unique<Recorder>("B"));
        // The Recorder was attached quietly, so it has not had its Awake yet. With B inactive,
        // loading passes over it, and Awake waits until the object is first activated.
        b->SetActive(false);
        return true;
    }
};

// gtest makes a new fixture, and so a new world, for each test. gCalls is global and would
// otherwise carry over from the test before.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    World world;
};

}  // namespace

TEST_F(LifecycleTest, SceneLoadWakesActiveObjectsInHierarchyOrderThenStartsBeforeFirstUpdate) {
    std::vector<std::unique_ptr<SceneSource>> scenes;
    scenes.push_back(std::make_unique<TestScene>("Main"));
    // The world takes ownership of the scenes, and their position in the vector is the index that
    // LoadSceneNow uses.
    world.SetScenes(std::move(scenes));
    ASSERT_TRUE(world.LoadSceneNow(0));
    // Each component gets Awake and OnEnable together before the next one is woken, components in
    // the order attached and parents before children. B is absent because it is inactive.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A#1.Awake", "A#1.OnEnable", "A#2.Awake", "A#2.OnEnable", "A1.Awake",
                                                "A1.OnEnable"}));
    gCalls.clear();
    world.Frame(World::kHeadlessFrame);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A#1.Start", "A#2.Start", "A1.Start"}));
    gCalls.clear();
    world.FindByPath("B")->SetActive(true);
    // Activation wakes the object inside SetActive itself, while Start still waits for the next
    // frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"B.Awake", "B.OnEnable"}));
    gCalls.clear();
    world.Frame(World::kHeadlessFrame);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"B.Start"}));
}

TEST_F(LifecycleTest, HookOrderForEachWayOfComingToLife) {
    struct Case {
        const char* name;
        std::function<void(World&)> act;
        std::vector<std::string> expected;  // calls during act and the next frame
    };
    const Case cases[] = {
        {"created active",
         [](World& w) { w.CreateObject("X")->AddComponent<Recorder>("X"); },
         {"X.Awake", "X.OnEnable", "X.Start"}},
        {"added to an inactive object, then activated",
         [](World& w) {
             GameObject* o = w.CreateObject("X");
             o->SetActive(false);
             o->AddComponent<Recorder>("X");
             o->SetActive(true);
         },
         {"X.Awake", "X.OnEnable", "X.Start"}},
        {"disabled component on active object: Awake only",
         [](World& w) {
             GameObject* o = w.CreateObject("X");
             // The object is switched off first because adding to an active one runs Awake and
             // OnEnable at once, too early for the component to be disabled beforehand.
             o->SetActive(false);
             o->AddComponent<Recorder>("X")->SetEnabled(false);
             o->SetActive(true);
         },
         {"X.Awake"}},
        {"instantiated template: parent before child",
         [](World& w) {
             w.Instantiate(PairTemplate{}, {1, 2, 3}, glm::quat(1, 0, 0, 0));
         },
         {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "P.Start", "C.Start"}},
        {"activated then deactivated in the same frame: no Start",
         [](World& w) {
             GameObject* o = w.CreateObject("X");
             o->AddComponent<Recorder>("X");
             // The component is off again by the time the frame hands out Start, so Start is not
             // called.
             o->SetActive(false);
         },
         {"X.Awake", "X.OnEnable", "X.OnDisable"}},
        {"destroyed in the frame it was made",
         [](World& w) {
             GameObject* o = w.CreateObject("X");
             o->AddComponent<Recorder>("X");
             // Destroy also switches the object off, which gives OnDisable before OnDestroy and
             // leaves nothing to start.
             w.Destroy(o);
         },
         {"X.Awake", "X.OnEnable", "X.OnDisable", "X.OnDestroy"}},
    };
    for (const Case& c : cases) {
        World w;
        // Cleared after the new world is made, so the list holds only the calls of this case.
        gCalls.clear();
        c.act(w);
        w.Frame(World::kHeadlessFrame);
        EXPECT_EQ(gCalls, c.expected) << c.name;
    }
}

TEST_F(LifecycleTest, StartRunsOnceAndFrameHooksFollowTheDocumentedOrder) {
    GameObject* o = world.CreateObject("X");
    auto* r = o->AddComponent<Recorder>("X");
    r->recordFrames = true;
    gCalls.clear();
    world.Frame(0.02);  // exactly one physics step
    // Start comes before even the first physics step, so FixedUpdate can rely on it having run.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"X.Start", "X.FixedUpdate", "X.Update", "X.LateUpdate"}));
    gCalls.clear();
    o->SetActive(false);
    o->SetActive(true);
    // Half a step of 0.02, so FixedUpdate is missing from the list. Start is missing too: turning
    // the object off and on repeats OnEnable but not Start.
    world.Frame(0.01);  // no physics step
    EXPECT_EQ(gCalls, (std::vector<std::string>{"X.OnDisable", "X.OnEnable", "X.Update", "X.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRefsReadNullAfterwards) {
    GameObject* parent = world.CreateObject("P");
    GameObject* child = world.CreateObject("C", parent);
    auto* rc = child->AddComponent<Recorder>("C");
    // These are handles that read as null once their object is gone; the plain pointers above must
    // not be used after the Frame below.
    Ref<GameObject> refParent = parent, refChild = child;
    Ref<Recorder> refComp = rc;
    world.Destroy(parent);
    EXPECT_TRUE(refChild);                     // still there until the frame ends
    EXPECT_FALSE(child->activeInHierarchy());  // but deactivated at once
    // The search skips inactive objects, so the Recorder is already hidden although it still
    // exists.
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
    world.Frame(World::kHeadlessFrame);
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refComp);
    // Destroying the parent took the child with it.
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    GameObject* o = world.CreateObject("X");
    auto* r = o->AddComponent<Recorder>("X");
    gCalls.clear();
    world.Destroy(r);
    // The lookup stops finding the component at once, before the frame that finishes its
    // destruction.
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    world.Frame(World::kHeadlessFrame);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"X.OnDisable", "X.OnDestroy"}));
    EXPECT_TRUE(o->components().empty());
}

TEST_F(LifecycleTest, SixtyHeadlessFramesGiveFiftyPhysicsSteps) {
    world.Advance(1.0);
    // One second is cut into 60 frames, while physics advances in steps of 0.02, so 1 / 0.02 = 50
    // steps fit into it.
    EXPECT_EQ(world.frameCount(), 60u);
    EXPECT_EQ(world.fixedStepCount(), 50u);
    EXPECT_NEAR(world.time(), 1.0, 1e-9);
    world.Advance(59.0);
    // The count runs on from the first call: 60 seconds in total at 50 steps each make 3000. A
    // rounding error that grew with each frame would show up here as a missing or extra step.
    EXPECT_EQ(world.fixedStepCount(), 3000u);
}

TEST_F(LifecycleTest, FindAndGetComponentByClassOrInterface) {
    struct IRole {
        virtual ~IRole() = default;
    };
    // The interface is a second base beside Component and unrelated to it, so finding a Role as an
    // IRole takes a cast at run time from one base to the other.
    struct Role : Component, IRole {};
    GameObject* a = world.CreateObject("A");
    GameObject* b = world.CreateObject("B", a);
    b->AddComponent<Recorder>("B");
    Role* role = b->AddComponent<Role>();
    EXPECT_EQ(b->GetComponent<IRole>(), role);
    EXPECT_EQ(world.FindObjectOfType<Role>(), role);
    EXPECT_EQ(world.FindByPath("A/B"), b);
    EXPECT_EQ(b->Path(), "A/B");
    GameObject* b2 = world.CreateObject("B", a);
    // Siblings that share a name are told apart by an index counted from 0. The first keeps the
    // bare "A/B" and the second becomes "A/B[1]", a form FindByPath accepts as well.
    EXPECT_EQ(b2->Path(), "A/B[1]");
    EXPECT_EQ(world.FindByPath("A/B[1]"), b2);
    b->SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Role>(), nullptr);
    // Passing true includes inactive objects in the search.
    EXPECT_EQ(world.FindObjectOfType<Role>(true), role);
}

TEST_F(LifecycleTest, MissingSceneIsAWarningAndChangesNothing) {
    std::vector<std::unique_ptr<SceneSource>> scenes;
    scenes.push_back(std::make_unique<TestScene>("Main"));
    world.SetScenes(std::move(scenes));
    ASSERT_TRUE(world.LoadSceneNow(0));
    const size_t before = world.ObjectCount();
    // Only index 0 exists, so 1 is just past the end; the next line tries a name that no scene
    // has.
    EXPECT_FALSE(world.LoadScene(1));
    EXPECT_FALSE(world.LoadScene("Nowhere"));
    // Runs a frame so that a scene change wrongly left pending would take effect and alter the
    // count or the index.
    world.Frame(World::kHeadlessFrame);
    EXPECT_EQ(world.ObjectCount(), before);
    EXPECT_EQ(world.activeSceneIndex(), 0);
    // One entry for each refused load, so anything else in the log would break the count.
    ASSERT_EQ(Log::Get().Entries().size(), 2u);
    EXPECT_EQ(Log::Get().Entries()[0].level, LogEntry::Level::Warning);
}

TEST_F(LifecycleTest, SceneReloadDestroysOldObjectsAndKeepsAssets) {
    struct Counter : DataAsset {
        int enables = 0;
        void OnEnable() override { ++enables; }
    };
    auto* asset = world.assets().Create<Counter>("Count");
    std::vector<std::unique_ptr<SceneSource>> scenes;
    scenes.push_back(std::make_unique<TestScene>("Main"));
    world.SetScenes(std::move(scenes));
    int loads = 0;
    // Runs after every load, both the direct one and the reload, and marks the asset as used each
    // time. The lambda holds loads and asset by reference, so they must outlive the loads.
    world.OnSceneLoaded.Add([&] {
        ++loads;
        world.assets().Use(asset);
    });
    ASSERT_TRUE(world.LoadSceneNow(0));
    Ref<GameObject> oldA = world.FindByPath("A");
    EXPECT_TRUE(world.LoadScene("Main"));
    world.Frame(World::kHeadlessFrame);
    // The new scene has an A at the same path, but the handle follows the object and not the path,
    // so it reads as null.
    EXPECT_FALSE(oldA);
    EXPECT_NE(world.FindByPath("A"), nullptr);
    EXPECT_EQ(loads, 2);
    // Use was called twice, once per load, yet OnEnable ran only once: the asset survived the
    // reload and was not enabled again.
    EXPECT_EQ(asset->enables, 1);
}
