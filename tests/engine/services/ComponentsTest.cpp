/*
 * Checks the presentation components, first as loaded from JSON and then one class at a time. The
 * content tests pass asset and scene text through Loaded into the world's Content service, find
 * components by object path, and compare the live values with the JSON that DumpObjects makes of
 * them. The later tests build a World by hand and move it on with Advance, Wake or service calls.
 * Some of them count the entries of the whole Log, so an extra warning from any step fails them
 * too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/StateDump.h"
#include "engine/services/Animator.h"
#include "engine/services/Camera.h"
#include "engine/services/Canvas.h"
#include "engine/services/Haptics.h"
#include "engine/services/Input.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/PlayCamera.h"
#include "engine/services/ServiceTypes.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

using namespace engine;

namespace {

// No parser callback; the two flags make malformed text throw and let comments inside the JSON be
// skipped.
Json J(const char* text) { return Json::parse(text, nullptr, true, true); }

// Only Grass has an _EmissionColor, while both materials have a _BaseColor, so a swap between them
// shows up in the base colour.
const char* kAssets = R"({"assets": [
    {"name": "Grass", "type": "Material", "colors": [{"name": "_BaseColor", "color": [0, 1, 0, 1]},
                                                     {"name": "_EmissionColor", "color": [0, 0, 0, 1]}]},
    {"name": "Poison", "type": "Material", "colors": [{"name": "_BaseColor", "color": [0.5, 0, 0.5, 1]}]}
]})";

// Field and Field2 use the same Grass asset, which lets a test tell a renderer's own colour from a
// shared one. Crate has no material, so its own colour counts. The camera names its target by
// path, in a different root object from its own.
const char* kScene = R"({"objects": [
  {"name": "Store", "children": [
    {"name": "Field", "components": [
      {"type": "MeshRenderer", "shape": "Plane", "size": [4, 1, 4], "material": {"asset": "Grass"}},
      {"type": "ParticleEffect", "duration": 0.5, "playOnAwake": true}]},
    {"name": "Field2", "components": [{"type": "MeshRenderer", "material": {"asset": "Grass"}}]},
    {"name": "Crate", "components": [{"type": "MeshRenderer", "shape": "Box", "color": [1, 0.5, 0, 1], "visible": false}]},
    {"name": "Player", "position": [1, 0, 2], "components": [{"type": "Animator", "state": "Idle"}]}
  ]},
  {"name": "Hud", "components": [{"type": "Canvas", "renderMode": "ScreenSpace", "anchor": [0.5, 0], "position": [0, 200]}],
   "children": [
    {"name": "Price", "components": [{"type": "TextLabel", "text": "$25", "fontSize": 48, "color": [1, 1, 0, 1]}]},
    {"name": "Ring", "components": [{"type": "UIImage", "sprite": "ring", "fillAmount": 0.25, "size": [200, 200]}]}]},
  {"name": "Cam", "tag": "MainCamera", "components": [
    {"type": "Camera", "fieldOfView": 40},
    {"type": "PlayCamera", "follow": {"object": "Store/Player"}, "offset": [0, 10, -10], "blendTime": 0.5}]}
]})";

// Loads content and then the scene into a fresh world. ok is true only when both steps succeed;
// otherwise error says what went wrong. Tests must check ok before they look anything up.
struct Loaded {
    World world;
    std::string error;
    bool ok = false;
    explicit Loaded(const char* scene, const char* assets = kAssets) {
        // The scene text names its components by type string, so the types are registered before
        // any of it is read.
        RegisterServiceTypes();
        RegisterServiceTypes();  // twice is harmless
        ok = world.Service<Content>().LoadJson({{"assets/a.json", J(assets)}}, {}, {{"scenes/Main.json", J(scene)}},
                                               {"Main"}, &error);
        // Scene 0 is the single "Main" in the list given to LoadJson. Skipping this step after a
        // failed load keeps the first error message.
        if (ok) ok = world.LoadSceneNow(0, &error);
    }
    // Gives null for a path that matches no object. The component belongs to the world, so the
    // pointer must not be used after this Loaded is gone.
    template <class T>
    T* Get(const char* path) {
        GameObject* o = world.FindByPath(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

// Returns a reference into the dump passed in, so the caller has to keep that dump alive while
// reading. A miss refers to a static null value, because a reference to a local one would dangle.
const Json& Components(const Json& objects, const std::string& path) {
    static const Json none;
    // One flat pass is enough: nested objects are entries of their own, told apart by full path
    // such as "Store/Field".
    for (const Json& o : objects)
        if (o["path"] == path) return o["components"];
    return none;
}

}  // namespace

// Checks the loaded values on the live components first, then runs one frame and checks the dump
// of the same objects.
TEST(ServiceComponents, LoadFromContentAndShowInTheStateDump) {
    Loaded l(kScene);
    ASSERT_TRUE(l.ok) << l.error;
    auto* field = l.Get<MeshRenderer>("Store/Field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->shape, PrimitiveShape::Plane);
    EXPECT_EQ(field->size, glm::vec3(4, 1, 4));
    EXPECT_EQ(field->BaseColor(), glm::vec4(0, 1, 0, 1));
    auto* crate = l.Get<MeshRenderer>("Store/Crate");
    EXPECT_EQ(crate->BaseColor(), glm::vec4(1, 0.5f, 0, 1)) << "no material: the renderer's own colour";
    EXPECT_FALSE(crate->visible);
    // playOnAwake started the effect during the scene load; no frame has run yet.
    EXPECT_TRUE(l.Get<ParticleEffect>("Store/Field")->IsPlaying());
    EXPECT_EQ(l.Get<Animator>("Store/Player")->CurrentState(), "Idle");
    EXPECT_EQ(l.Get<TextLabel>("Hud/Price")->Text(), "$25");
    EXPECT_FLOAT_EQ(l.Get<UIImage>("Hud/Ring")->FillAmount(), 0.25f);
    auto* play = l.Get<PlayCamera>("Cam");
    // The path in the scene text has become a pointer to the player's own transform.
    EXPECT_EQ(play->FollowTarget(), &l.world.FindByPath("Store/Player")->transform());
    EXPECT_EQ(Camera::Main(l.world), l.Get<Camera>("Cam"));

    // The screen canvas hangs from the bottom centre, 200 px up.
    EXPECT_EQ(l.world.FindByPath("Hud")->transform().position(), glm::vec3(540, 200, 0));

    l.Get<Animator>("Store/Player")->SetBool("IsMoving", true);
    l.Get<Animator>("Store/Player")->SetFloat("Speed", 0.5f);
    l.world.Frame(World::kHeadlessFrame);

    const Json objects = DumpObjects(l.world);
    const Json& f = Components(objects, "Store/Field");
    EXPECT_EQ(f["MeshRenderer"]["shape"], "Plane");
    EXPECT_EQ(f["MeshRenderer"]["material"], "Grass");
    EXPECT_EQ(f["MeshRenderer"]["baseColor"], Json({0.0, 1.0, 0.0, 1.0}));
    // The single headless frame is shorter than the effect's 0.5 s, so the first play is still
    // running.
    EXPECT_EQ(f["ParticleEffect"]["isPlaying"], true);
    EXPECT_EQ(f["ParticleEffect"]["playCount"], 1);
    const Json& p = Components(objects, "Store/Player");
    // Setting parameters alone does not move the animator out of its state.
    EXPECT_EQ(p["Animator"]["state"], "Idle");
    EXPECT_EQ(p["Animator"]["parameters"], "IsMoving=true, Speed=0.5");
    EXPECT_EQ(Components(objects, "Hud/Price")["TextLabel"]["text"], "$25");
    EXPECT_EQ(Components(objects, "Hud/Ring")["UIImage"]["sprite"], "ring");
    EXPECT_EQ(Components(objects, "Hud")["Canvas"]["renderMode"], "ScreenSpace");
    const Json& cam = Components(objects, "Cam");
    // The target is dumped as its object path, the same form the scene text uses.
    EXPECT_EQ(cam["PlayCamera"]["follow"], "Store/Player");
    // blendTime is 0.5, yet taking up the first target does not count as a blend.
    EXPECT_EQ(cam["PlayCamera"]["isBlending"], false);
    EXPECT_FLOAT_EQ(cam["Camera"]["fieldOfView"].get<float>(), 40.0f);
}

// A load error has to name both the offending value and the object that holds it.
TEST(ServiceComponents, ContentMistakesAreNamed) {
    struct Case {
        const char* scene;
        const char* expect;
    };
    // In turn: an unknown shape, a runtime value, a missing asset, and three bad models (a path, a
    // name with an extension, a number). isPlaying appears in the dump, but content may not set
    // it; a scene asks for playOnAwake instead.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "shape": "Pyramid"}]}]})", "Pyramid"},
        {R"({"objects": [{"name": "A", "components": [{"type": "ParticleEffect", "isPlaying": true}]}]})", "isPlaying"},
        {R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "material": {"asset": "Nope"}}]}]})",
         "Nope"},
        // A model is a name, never a path.
        {R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "model": "../../etc/x"}]}]})",
         "not a model name"},
        {R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "model": "crate.glb"}]}]})",
         "not a model name"},
        {R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "model": 3}]}]})", "model name"},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no error or half-loaded scene carries over. The default
        // assets are there, so "Nope" fails as an unknown name and not for want of any materials.
        Loaded l(c.scene);
        EXPECT_FALSE(l.ok) << c.scene;
        EXPECT_NE(l.error.find(c.expect), std::string::npos) << l.error;
        EXPECT_NE(l.error.find("A"), std::string::npos) << l.error;
    }
}

// Letters, digits, an underscore and a hyphen are accepted in a model name, and an empty string is
// valid too.
TEST(MeshRenderer, ModelNamesAreKeptAndListedButNotDumped) {
    Loaded l(R"({"objects": [
        {"name": "Crate", "components": [{"type": "MeshRenderer", "model": "crate_big-2"}]},
        {"name": "Box", "components": [{"type": "MeshRenderer", "model": ""}]}]})");
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.Get<MeshRenderer>("Crate")->model, "crate_big-2");
    // Box's empty model means no model and is left out of the set.
    EXPECT_EQ(l.world.Service<Content>().ModelNames(), std::set<std::string>{"crate_big-2"});
    // Presentation only: the state dump stays as it was without models.
    EXPECT_FALSE(Components(DumpObjects(l.world), "Crate")["MeshRenderer"].contains("model"));
}

// A renderer's colour is looked up in its own instance colours before the shared material.
// SetColor on the renderer changes the first, SetColor on the asset the second.
TEST(MeshRenderer, InstanceColoursStayOnOneRendererAndMaterialSwapsRestore) {
    Loaded l(kScene);
    ASSERT_TRUE(l.ok) << l.error;
    auto* a = l.Get<MeshRenderer>("Store/Field");
    auto* b = l.Get<MeshRenderer>("Store/Field2");
    auto* grass = l.world.assets().Find<Material>("Grass");

    a->SetColor("_BaseColor", {1, 0, 0, 1});
    EXPECT_EQ(a->BaseColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(b->BaseColor(), glm::vec4(0, 1, 0, 1)) << "sharing the material does not share the tween";
    grass->SetColor("_EmissionColor", {0.2f, 0.2f, 0.2f, 1});
    EXPECT_EQ(b->GetColor("_EmissionColor"), glm::vec4(0.2f, 0.2f, 0.2f, 1)) << "the shared asset reaches everyone";
    // a has no emission colour of its own, so this one is found through its material.
    EXPECT_TRUE(a->HasColor("_EmissionColor"));
    EXPECT_FALSE(a->HasColor("_Missing"));

    // Poison and cure: keep the state, swap, put it back.
    const MaterialRecord original = a->GetMaterial();
    // The red set on a does not survive the swap: the base colour read next is Poison's.
    EXPECT_TRUE(a->SetMaterial("Poison"));
    EXPECT_EQ(a->BaseColor(), glm::vec4(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(a->SharedMaterial()->assetName(), "Poison");
    // The record carries the instance colours along with the material, so the base colour comes
    // back red, not Grass's green.
    a->SetMaterial(original);
    EXPECT_EQ(a->SharedMaterial(), grass);
    EXPECT_EQ(a->BaseColor(), glm::vec4(1, 0, 0, 1));

    // An unknown name returns false, leaves the current material in place and logs a warning.
    EXPECT_FALSE(a->SetMaterial("Gold"));
    EXPECT_EQ(a->SharedMaterial(), grass);
    // This counts the whole log, so it also shows that the load and the earlier swaps logged
    // nothing.
    ASSERT_EQ(Log::Get().Entries().size(), 1u);
    EXPECT_NE(Log::Get().Entries()[0].message.find("Gold"), std::string::npos);
}

TEST(ParticleEffect, StopsAfterItsDurationUnlessLoopingAndCountsPlays) {
    World w;
    GameObject* o = w.CreateObject("Fx");
    // Both effects sit on one object, so each SetActive below reaches the two of them together.
    auto* burst = o->AddComponent<ParticleEffect>();
    auto* looping = o->AddComponent<ParticleEffect>();
    burst->duration = 0.5f;
    looping->duration = 0.5f;
    looping->loop = true;
    EXPECT_FALSE(burst->IsPlaying());

    burst->Play();
    looping->Play();
    w.Advance(0.4);
    EXPECT_TRUE(burst->IsPlaying());
    burst->Play();  // restarts: a new burst
    // The restart at 0.4 s moves the end from 0.5 s to 0.9 s. At 0.8 s the burst is still playing,
    // and the next step to 1.0 s passes its end.
    w.Advance(0.4);
    EXPECT_TRUE(burst->IsPlaying());
    w.Advance(0.2);
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_EQ(burst->PlayCount(), 2);

    looping->Stop();
    EXPECT_FALSE(looping->IsPlaying());
    looping->Play();
    o->SetActive(false);
    EXPECT_FALSE(looping->IsPlaying()) << "deactivating the object stops it";
    looping->Play();
    EXPECT_FALSE(looping->IsPlaying()) << "an inactive object plays nothing";
    // The two are the first Play and the one after Stop. Further rounds of the loop add nothing,
    // and neither does the Play refused while inactive.
    EXPECT_EQ(looping->PlayCount(), 2);

    // The flag is read at activation, so setting it on a component that woke long ago still takes
    // effect.
    looping->playOnAwake = true;
    o->SetActive(true);
    EXPECT_TRUE(looping->IsPlaying()) << "plays again on activation";
}

TEST(Animator, ParametersByKindTriggersAndStates) {
    World w;
    auto* anim = w.CreateObject("Player")->AddComponent<Animator>();
    // Starts from an empty log so that the single entry expected below can only come from this
    // animator.
    Log::Get().Clear();
    anim->SetFloat("Speed", 1.5f);
    anim->SetBool("IsMoving", true);
    anim->SetInteger("Tool", 2);
    anim->SetTrigger("Cut");
    anim->SetTrigger("Cut");
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 1.5f);
    EXPECT_TRUE(anim->GetBool("IsMoving"));
    EXPECT_EQ(anim->GetInteger("Tool"), 2);
    EXPECT_TRUE(anim->GetTrigger("Cut"));
    // Each SetTrigger is counted, even when the trigger is already set.
    EXPECT_EQ(anim->TriggerCount("Cut"), 2);
    anim->ResetTrigger("Cut");
    EXPECT_FALSE(anim->GetTrigger("Cut"));
    // Reading an unknown name gives the kind's default and logs nothing; the log still has just
    // one entry further down.
    EXPECT_FALSE(anim->GetBool("Unknown"));
    EXPECT_EQ(anim->GetFloat("Unknown"), 0.0f);

    // The same name used as another kind is refused, with a warning naming it.
    anim->SetBool("Speed", true);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 1.5f);
    ASSERT_EQ(Log::Get().Entries().size(), 1u);
    EXPECT_NE(Log::Get().Entries()[0].message.find("\"Speed\" is a float"), std::string::npos);

    w.Advance(0.5);
    anim->Play("TreeCut");
    EXPECT_EQ(anim->CurrentState(), "TreeCut");
    // The start time is the world's clock at the moment of Play, here after 0.5 s.
    EXPECT_NEAR(anim->StateStartTime(), 0.5, 1e-6);
    // Names come out sorted, not in the order they were set (Speed, IsMoving, Tool, Cut), and a
    // reset trigger stays listed as clear.
    EXPECT_EQ(anim->DescribeParameters(), "Cut=clear, IsMoving=true, Speed=1.5, Tool=2");
}

TEST(UIImage, FillAmountIsClamped) {
    UIImage image;
    // Pairs of input and expected result. NaN needs its own case because it compares false with
    // both limits, so an ordinary clamp would let it through.
    const std::pair<float, float> cases[] = {{-1, 0}, {0.5f, 0.5f}, {2, 1}, {std::nanf(""), 0}};
    for (auto [in, out] : cases) {
        image.SetFillAmount(in);
        EXPECT_FLOAT_EQ(image.FillAmount(), out) << in;
    }
}

TEST(Canvas, AScreenCanvasFollowsTheScreenSize) {
    World w;
    // The quiet calls build the object without waking it, so the canvas fields are set before it
    // first places itself.
    GameObject* hud = w.CreateObjectQuiet("Hud");
    auto* canvas = static_cast<Canvas*>(hud->AttachQuiet(std::make_unique<Canvas>()));
    canvas->renderMode = CanvasMode::ScreenSpace;
    canvas->anchor = {1, 1};
    canvas->position = {-50, -60};
    // x = 1 * 1080 - 50 = 1030 and y = 1 * 1920 - 60 = 1860.
    w.Wake(hud);
    EXPECT_EQ(hud->transform().position(), glm::vec3(1030, 1860, 0));
    w.Service<Input>().SetScreenSize(720, 1280);
    // The canvas moves at once, without a frame: 720 - 50 = 670 and 1280 - 60 = 1220.
    EXPECT_EQ(hud->transform().position(), glm::vec3(670, 1220, 0));
    hud->SetActive(false);
    w.Service<Input>().SetScreenSize(1080, 1920);
    EXPECT_EQ(hud->transform().position(), glm::vec3(670, 1220, 0)) << "inactive: left alone";
    // Activation places the canvas again from the current size, making up for the change it
    // missed.
    hud->SetActive(true);
    EXPECT_EQ(hud->transform().position(), glm::vec3(1030, 1860, 0));
}

TEST(DumpServices, GivesHapticCountsAndAnalyticsReports) {
    World w;
    // The keys are present with zeros and empty lists even when nothing has been started, so
    // readers of the dump need no special case.
    Json empty = DumpServices(w);
    EXPECT_EQ(empty["haptics"]["light"], 0);
    EXPECT_EQ(empty["analytics"], Json::array());
    EXPECT_EQ(w.FindService<Haptics>(), nullptr) << "dumping starts no service";

    // Service creates what it does not find, unlike FindService above, so the counter exists from
    // here on.
    w.Service<Haptics>().Play(HapticPreset::MediumImpact);
    Json d = DumpServices(w);
    EXPECT_EQ(d["haptics"]["medium"], 1);
}
