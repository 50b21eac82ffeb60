// The world calls each frame hook only on components whose class overrides it, in the order
// they came to life, and keeps its rules for components that come or go during a pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string> gCalls;

struct Tagged : Component {
    explicit Tagged(std::string t) : tag(std::move(t)) {}
    std::string tag;
    std::function<void()> onUpdate;  // runs inside Update, for the tests that reshape the lists
    void Log(const char* hook) { gCalls.push_back(tag + "." + hook); }
};
struct UpdateOnly : Tagged {
    using Tagged::Tagged;
    void Update() override {
        Log("U");
        if (onUpdate) onUpdate();
    }
};
struct LateOnly : Tagged {
    using Tagged::Tagged;
    void LateUpdate() override { Log("L"); }
};
// Inherits Update and adds FixedUpdate.
struct UpdateAndFixed : UpdateOnly {
    using UpdateOnly::UpdateOnly;
    void FixedUpdate() override { Log("F"); }
};
// An override the engine cannot name from outside still counts.
class HiddenLate : public Tagged {
public:
    using Tagged::Tagged;

private:
    void LateUpdate() override { Log("L"); }
};
// Only ever attached as a plain Component, so the engine never sees its type.
struct Unseen : Tagged {
    using Tagged::Tagged;
    void Update() override { Log("U"); }
};
struct NoHooks : Tagged {
    using Tagged::Tagged;
};

static_assert(detail::HooksOf<UpdateOnly>() == detail::kHookUpdate);
static_assert(detail::HooksOf<UpdateAndFixed>() == (detail::kHookUpdate | detail::kHookFixedUpdate));
static_assert(detail::HooksOf<HiddenLate>() == detail::kHookLateUpdate);
static_assert(detail::HooksOf<NoHooks>() == 0);

// Runs one frame of exactly one physics step and returns its hook calls.
std::vector<std::string> OneFrame(World& w) {
    gCalls.clear();
    w.Frame(w.fixedDeltaTime());
    return gCalls;
}

}  // namespace

TEST(HookLists, EachHookReachesTheClassesThatOverrideItInTheOrderTheyCameToLife) {
    World w;
    GameObject* o = w.CreateObject("O");
    o->AddComponent<LateOnly>("a");
    o->AddComponent<NoHooks>("b");
    o->AddComponent<UpdateAndFixed>("c");
    // Attached without its static type in view: still called.
    o->AttachQuiet(std::unique_ptr<Component>(std::make_unique<Unseen>("d").release()));
    w.Wake(o);
    o->AddComponent<HiddenLate>("e");
    o->AddComponent<UpdateOnly>("f");
    w.Frame(0);  // Start
    EXPECT_EQ(OneFrame(w), (std::vector<std::string>{"c.F", "c.U", "f.U", "a.L", "e.L"}));
}

TEST(HookLists, ComponentsThatComeOrGoDuringAPass) {
    struct Case {
        const char* name;
        // Called with the list a, b, c (all UpdateOnly but c, a LateOnly) during a's Update.
        std::function<void(World&, UpdateOnly& a, UpdateOnly& b, LateOnly& c)> during;
        std::vector<std::string> sameFrame, nextFrame;
    };
    const std::vector<Case> cases = {
        {"disabling a later one skips it this pass and every other",
         [](World&, UpdateOnly&, UpdateOnly& b, LateOnly& c) {
             b.SetEnabled(false);
             c.SetEnabled(false);
         },
         {"a.U"},
         {"a.U"}},
        {"disabling and enabling again moves it to the end from the next pass",
         [](World&, UpdateOnly&, UpdateOnly& b, LateOnly&) {
             b.SetEnabled(false);
             b.SetEnabled(true);
         },
         {"a.U", "c.L"},
         {"a.U", "b.U", "c.L"}},
        {"a component destroyed meanwhile is not called",
         [](World& w, UpdateOnly&, UpdateOnly& b, LateOnly&) { w.Destroy(&b); },
         {"a.U", "c.L"},
         {"a.U", "c.L"}},
        {"one added meanwhile starts next frame and runs after those before it",
         [](World&, UpdateOnly& a, UpdateOnly&, LateOnly&) { a.gameObject()->AddComponent<LateOnly>("n"); },
         {"a.U", "b.U", "c.L"},
         {"a.U", "b.U", "c.L", "n.L"}},
        {"an object deactivated meanwhile takes its components out of every list",
         [](World&, UpdateOnly&, UpdateOnly& b, LateOnly&) { b.gameObject()->SetActive(false); },
         {"a.U"},
         {"a.U"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        GameObject* first = w.CreateObject("First");
        GameObject* second = w.CreateObject("Second");
        auto* a = first->AddComponent<UpdateOnly>("a");
        auto* b = second->AddComponent<UpdateOnly>("b");
        auto* c = second->AddComponent<LateOnly>("c");
        w.Frame(0);  // Start
        bool once = true;
        a->onUpdate = [&] {
            if (once) k.during(w, *a, *b, *c);
            once = false;
        };
        EXPECT_EQ(OneFrame(w), k.sameFrame);
        // The next frame without a physics step.
        gCalls.clear();
        w.Frame(0);
        EXPECT_EQ(gCalls, k.nextFrame);
    }
}
