// Models: reading .glb files (good ones and a table of broken ones), sampling and blending
// clips, and the pose a character takes for the animator parameters the game sets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/Animator.h"
#include "engine/services/MeshRenderer.h"
#include "render/Model.h"
#include "render/ModelAnimation.h"
#include "render/ModelLibrary.h"
#include "render/SceneSnapshot.h"
#include "tests/render/ModelFixture.h"

namespace {

namespace fs = std::filesystem;
using testutil::Glb;

fs::path Dir() {
    const fs::path d = fs::temp_directory_path() / ("farm_model_test_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

TEST(ModelLoad, ReadsAPropAndACharacter) {
    std::string error;
    render::ModelData prop;
    ASSERT_TRUE(render::LoadModelBytes(testutil::StaticProp().Bytes(), "prop.glb", prop, &error)) << error;
    EXPECT_FALSE(prop.Skinned());
    ASSERT_EQ(prop.parts.size(), 2u);
    EXPECT_EQ(prop.parts[0].role, render::MaterialRole::Base);
    EXPECT_EQ(prop.parts[1].role, render::MaterialRole::Own);
    EXPECT_NEAR(prop.parts[1].color.r, 0.95f, 1e-5f);
    EXPECT_TRUE(Near(prop.boundsMin, {-0.5f, 0, 0}) && Near(prop.boundsMax, {0.5f, 1, 0}));
    // glTF's +x is the model's left; in engine numbers that is -x, and the first triangle
    // stays counter-clockwise seen from the front (+z) in engine numbers.
    const glm::vec3 a = prop.vertices[prop.indices[0]].position, b = prop.vertices[prop.indices[1]].position,
                    c = prop.vertices[prop.indices[2]].position;
    EXPECT_TRUE(Near(a, {0.5f, 0, 0})) << "x is mirrored";
    EXPECT_GT(glm::cross(b - a, c - a).z, 0) << "winding follows the mirror";

    render::ModelData ch;
    ASSERT_TRUE(render::LoadModelBytes(testutil::Character().Bytes(), "farmer.glb", ch, &error)) << error;
    EXPECT_TRUE(ch.Skinned());
    EXPECT_EQ(ch.joints.size(), 2u);
    EXPECT_EQ(ch.clips.size(), 4u);
    EXPECT_FLOAT_EQ(ch.walkSpeed, 1.5f);
    EXPECT_FLOAT_EQ(ch.carryWalkSpeed, 1.2f);
    EXPECT_EQ(ch.parts[1].role, render::MaterialRole::Skin);
    // At rest every joint matrix is the identity: the mesh is drawn as authored.
    std::vector<glm::mat4> joints;
    render::JointMatrices(ch, {}, joints);
    ASSERT_EQ(joints.size(), 3u);
    for (const glm::mat4& j : joints)
        for (int col = 0; col < 4; ++col) EXPECT_TRUE(Near(glm::vec3(j[col]), glm::vec3(glm::mat4(1)[col])));
}

TEST(ModelLoad, BrokenFilesAreRefusedNamingTheFile) {
    using Edit = std::function<void(Glb&)>;
    struct Case {
        const char* what;
        Edit edit;
        const char* says;
    };
    const Case cases[] = {
        {"no mesh",
         [](Glb& m) {
             m.gltf["nodes"] = nlohmann::json::array({{{"name", "Empty"}}});
             m.gltf.erase("skins");
             m.gltf.erase("animations");
         },
         "no mesh"},
        {"a buffer view past the buffer", [](Glb& m) { m.gltf["bufferViews"][0]["byteLength"] = 1 << 20; }, "buffer"},
        {"an accessor past its view", [](Glb& m) { m.gltf["accessors"][0]["count"] = 500; }, "past the end"},
        {"an outside buffer",
         [](Glb& m) {
             m.gltf["buffers"] = {{{"byteLength", 4}}, {{"uri", "../../secret.bin"}, {"byteLength", 16}}};
         },
         "outside"},
        {"an image",
         [](Glb& m) {
             m.gltf["images"] = {{{"uri", "skin.png"}}};
         },
         "image"},
        {"a joint that is no node",
         [](Glb& m) {
             m.gltf["skins"][0]["joints"] = {1, 99};
         },
         "skin"},
        {"inverse binds that do not match", [](Glb& m) { m.gltf["skins"][0]["joints"] = {1}; }, "bad skin"},
        {"a skin that does not exist", [](Glb& m) { m.gltf["nodes"][3]["skin"] = 4; }, "skin"},
        {"lines, not triangles", [](Glb& m) { m.gltf["meshes"][0]["primitives"][0]["mode"] = 1; }, "triangle"},
        {"a clip with an unknown target",
         [](Glb& m) { m.gltf["animations"][0]["channels"][0]["target"]["path"] = "colour"; }, "clip"},
        {"a clip with falling key times",
         [](Glb& m) {
             const int in = m.gltf["animations"][1]["samplers"][0]["input"];
             const size_t view = m.gltf["accessors"][static_cast<size_t>(in)]["bufferView"];
             const size_t at = m.gltf["bufferViews"][view]["byteOffset"];
             const float late = 2;
             std::memcpy(&m.bin[at], &late, 4);
         },
         "rise"},
    };
    for (const Case& c : cases) {
        Glb m = testutil::Character();
        c.edit(m);
        render::ModelData out;
        std::string error;
        EXPECT_FALSE(render::LoadModelBytes(m.Bytes(), "content/models/bad.glb", out, &error)) << c.what;
        EXPECT_EQ(error.rfind("content/models/bad.glb: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }

    // Files: missing, not a glTF binary, cut short.
    const fs::path dir = Dir();
    std::string error;
    render::ModelData out;
    EXPECT_FALSE(render::LoadModelFile((dir / "nothing.glb").string(), out, &error));
    EXPECT_NE(error.find("nothing.glb: no such model file"), std::string::npos) << error;
    std::ofstream(dir / "text.glb") << "{\"asset\": {\"version\": \"2.0\"}}";
    EXPECT_FALSE(render::LoadModelFile((dir / "text.glb").string(), out, &error));
    EXPECT_NE(error.find("text.glb: not a glTF binary"), std::string::npos) << error;
    std::vector<unsigned char> bytes = testutil::Character().Bytes();
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(render::LoadModelBytes(bytes, "short.glb", out, &error));
    EXPECT_EQ(error.rfind("short.glb: bad glTF binary", 0), 0u) << error;

    // The library loads by name only, and a missing model is an error naming its file.
    testutil::StaticProp().Write((dir / "crate.glb").string());
    render::ModelLibrary lib;
    EXPECT_TRUE(lib.Load(dir.string(), {"crate"}, &error)) << error;
    EXPECT_GE(lib.IndexOf("crate"), 0);
    EXPECT_FALSE(lib.Load(dir.string(), {"crate", "barrel"}, &error));
    EXPECT_NE(error.find("barrel.glb: no such model file"), std::string::npos) << error;
    EXPECT_FALSE(lib.Load(dir.string(), {"../crate"}, &error));
    EXPECT_NE(error.find("not a model name"), std::string::npos) << error;
    fs::remove_all(dir);
}

// The model-space position of the head triangle's tip (authored at y 1.7) under a pose.
glm::vec3 HeadTip(const render::ModelData& m, const std::vector<render::ClipSample>& s) {
    std::vector<glm::mat4> j;
    render::JointMatrices(m, s, j);
    return glm::vec3(j[1] * glm::vec4(0, 1.7f, 0, 1));
}

TEST(ModelClips, SampleAsGltfSaysAndBlend) {
    render::ModelData m;
    std::string error;
    ASSERT_TRUE(render::LoadModelBytes(testutil::Character().Bytes(), "c.glb", m, &error)) << error;
    const int idle = m.ClipIndex("Idle"), walk = m.ClipIndex("Walk"), cut = m.ClipIndex("Cut");
    std::vector<render::ModelNode> local;
    struct Case {
        const char* what;
        std::vector<render::ClipSample> samples;
        int node;
        glm::vec3 translation;
        float yawDegrees;  // the node's turn about y
    };
    const Case cases[] = {
        {"linear rotation is a slerp", {{idle, 0.5f, 1}}, 2, {0, 0.5f, 0}, 45},
        {"past the end holds the last key", {{idle, 3, 1}}, 2, {0, 0.5f, 0}, 90},
        {"step holds its key", {{walk, 0.49f, 1}}, 1, {0, 1, 0}, 0},
        {"step takes the next key at its time", {{walk, 0.5f, 1}}, 1, {0, 1.1f, 0}, 0},
        {"cubic with flat tangents eases", {{cut, 0.25f, 1}}, 2, {0, 0.5f + 0.2f * 0.15625f, 0}, 0},
        {"a half-and-half blend", {{idle, 1, 1}, {cut, 1, 1}}, 2, {0, 0.6f, 0}, 45},
        {"no weight is the rest pose", {{idle, 1, 0}}, 2, {0, 0.5f, 0}, 0},
    };
    for (const Case& c : cases) {
        render::SampleNodes(m, c.samples, local);
        const render::ModelNode& n = local[static_cast<size_t>(c.node)];
        EXPECT_TRUE(Near(n.translation, c.translation)) << c.what;
        // The engine's numbers mirror x, which turns a yaw the other way.
        const glm::vec3 fwd = n.rotation * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::degrees(std::atan2(-fwd.x, fwd.z)), c.yawDegrees, 0.05f) << c.what;
    }
    // The joint matrices carry the clip to the vertices: the head tip rises with the cut.
    EXPECT_TRUE(Near(HeadTip(m, {{cut, 1, 1}}), {0, 1.9f, 0}));
}

TEST(CharacterPose, FollowsTheAnimatorParameters) {
    render::ModelData m;
    std::string error;
    ASSERT_TRUE(render::LoadModelBytes(testutil::Character().Bytes(), "c.glb", m, &error)) << error;
    engine::World world;
    engine::GameObject* o = world.CreateObject("Customer");
    auto* a = o->AddComponent<engine::Animator>();

    render::CharacterAnimation state;
    std::vector<render::ClipSample> out;
    auto weightOf = [&](const char* clip) {
        float w = 0;
        for (const auto& s : out)
            if (s.clip == m.ClipIndex(clip)) w += s.weight;
        return w;
    };
    auto run = [&](float seconds, float speed) {
        for (float t = 0; t < seconds; t += 0.02f)
            render::StepCharacter(m, state, render::ReadCharacterInputs(*a, speed), 0.02f, 0, out);
    };

    run(0.1f, 0);
    EXPECT_FLOAT_EQ(weightOf("Idle"), 1) << "standing still idles from the first frame";

    // Walking at twice the clip's own speed plays it at twice the rate.
    a->SetBool("IsMoving", true);
    run(2, 3.0f);
    EXPECT_NEAR(weightOf("Walk"), 1, 1e-3f);
    const float before = state.time[size_t(render::ClipSlot::Walk)];
    render::StepCharacter(m, state, render::ReadCharacterInputs(*a, 3.0f), 0.05f, 0, out);
    EXPECT_NEAR(std::fmod(state.time[size_t(render::ClipSlot::Walk)] - before + 1, 1.0f), 0.1f, 1e-4f);

    // Carrying while walking: the carry walk, at its own speed (1.2 m/s: rate 1 at 1.2).
    a->SetBool("IsCarrying", true);
    run(1, 1.2f);
    EXPECT_NEAR(weightOf("CarryWalk"), 1, 1e-3f);
    const float carryAt = state.time[size_t(render::ClipSlot::CarryWalk)];
    render::StepCharacter(m, state, render::ReadCharacterInputs(*a, 1.2f), 0.05f, 0, out);
    EXPECT_NEAR(state.time[size_t(render::ClipSlot::CarryWalk)] - carryAt, 0.05f, 1e-4f);
    // The bones follow: the hips are turned by the carry walk at its time.
    std::vector<glm::mat4> joints;
    render::JointMatrices(m, out, joints);
    const float angle = 90.0f * state.time[size_t(render::ClipSlot::CarryWalk)];
    const glm::vec3 up = glm::mat3(joints[0]) * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f))), angle, 0.5f);

    // A Cut trigger swings once, then the character goes back to what it did.
    a->SetBool("IsMoving", false);
    a->SetBool("IsCarrying", false);
    run(1, 0);
    a->SetTrigger("Cut");
    run(0.3f, 0);
    EXPECT_GT(weightOf("Cut"), 0.9f);
    run(2, 0);
    EXPECT_NEAR(weightOf("Idle"), 1, 1e-3f);
    EXPECT_EQ(weightOf("Cut"), 0);
}

// What a character carries is drawn larger about its middle, a tall thin item lying across
// the stack; the same item on the ground stands as the game placed it. Transforms stay.
TEST(CarriedItems, AreDrawnLargerAndTallOnesLieAcross) {
    render::ModelLibrary library;
    render::ModelData character;
    std::string error;
    ASSERT_TRUE(render::LoadModelBytes(testutil::Character().Bytes(), "c.glb", character, &error)) << error;
    character.name = "c";
    library.Add(std::move(character));
    render::ModelData cob;  // 0.2 x 0.5 x 0.2, standing on y = 0
    cob.name = "cob";
    cob.vertices.resize(3);
    cob.vertices[1].position = {0.2f, 0, 0};
    cob.vertices[2].position = {0, 0.5f, 0};
    cob.indices = {0, 1, 2};
    cob.boundsMin = {-0.1f, 0, -0.1f};
    cob.boundsMax = {0.1f, 0.5f, 0.1f};
    library.Add(std::move(cob));

    engine::World world;
    engine::GameObject* carrier = world.CreateObject("Carrier");
    carrier->AddComponent<engine::Animator>();
    carrier->AddComponent<engine::MeshRenderer>()->model = "c";
    auto item = [&](engine::GameObject* parent, glm::vec3 at) {
        engine::GameObject* o = world.CreateObject("Cob");
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->model = "cob";
        r->size = {0.2f, 0.5f, 0.2f};
        if (parent) o->SetParent(parent, false);
        o->transform().SetPosition(at);
        return o;
    };
    item(carrier, {0, 1.2f, 0.5f});
    item(nullptr, {3, 0.25f, 0});
    render::SceneCollector collector;
    collector.SetModels(&library);
    render::SceneSnapshot snap;
    collector.Collect(world, snap);
    const render::ModelInstance* carried = nullptr;
    const render::ModelInstance* ground = nullptr;
    for (const auto& m : snap.models)
        if (library.At(m.modelIndex).name == "cob") (m.model[3].x > 1 ? ground : carried) = &m;
    ASSERT_TRUE(carried && ground);
    // Carried: its middle on the item's place, its length across, 1.3 times as large.
    EXPECT_TRUE(Near(glm::vec3(carried->model * glm::vec4(0, 0.25f, 0, 1)), {0, 1.2f, 0.5f}));
    const glm::vec3 along = glm::vec3(carried->model * glm::vec4(0, 1, 0, 0));
    EXPECT_NEAR(along.y, 0, 1e-4f);
    EXPECT_NEAR(glm::length(along), 1.3f, 1e-4f);
    // On the ground: upright, on the bottom of its box, its own size.
    EXPECT_TRUE(Near(glm::vec3(ground->model[3]), {3, 0, 0}));
    EXPECT_TRUE(Near(glm::vec3(ground->model[1]), {0, 1, 0}));
    EXPECT_TRUE(Near(world.FindByPath("Carrier/Cob")->transform().position(), {0, 1.2f, 0.5f}));
}

}  // namespace
