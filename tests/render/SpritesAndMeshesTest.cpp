// The sprite table, and the primitive meshes' geometry.
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "engine/core/content/Content.h"
#include "render/Meshes.h"
#include "render/Sprites.h"

namespace {

using render::FillStyle;
using render::SpriteShape;

// Parses the text and loads it into a new table. A failure in either step is reported as a test
// failure, but the table is returned all the same, so callers check the error text before relying
// on it.
render::SpriteTable Parse(const std::string& text, std::string* error) {
    engine::Json j;
    render::SpriteTable t;
    EXPECT_TRUE(engine::ParseJsonText(text, "sprites.json", j, error)) << *error;
    // Emptied so that any text found afterwards comes from Load and not from the parser.
    error->clear();
    EXPECT_EQ(t.Load(j, "sprites.json", error), error->empty());
    return t;
}

TEST(Sprites, TheTableGivesEachNameItsShapeAndFill) {
    std::string error;
    const render::SpriteTable t = Parse(R"({"sprites": {
        "money_panel": {"shape": "panel", "fill": "horizontal"},
        "joystick_knob": {"shape": "joystickHandle", "fill": "radial"},
        "odd": {"shape": "bar", "fill": "radial"}}})",
                                        &error);
    ASSERT_EQ(error, "");
    // The table decides, not the words of the name.
    EXPECT_EQ(t.Style("money_panel").shape, SpriteShape::Panel);
    EXPECT_EQ(t.Style("money_panel").fill, FillStyle::Horizontal);
    EXPECT_EQ(t.Style("joystick_knob").shape, SpriteShape::JoystickHandle);
    EXPECT_EQ(t.Style("odd").shape, SpriteShape::Bar);
    // "odd" pairs a bar with a radial fill, which shows that the fill is read from its own key and
    // doesn't follow from the shape.
    EXPECT_EQ(t.Style("odd").fill, FillStyle::Radial);
    // No name is a plain panel; a name the table lacks is the neutral square with its initial.
    EXPECT_EQ(t.Style("").shape, SpriteShape::Panel);
    EXPECT_EQ(t.Style("").fill, FillStyle::Horizontal);
    struct Missing {
        const char* name;
        char initial;
    };
    // The initial is the first letter or digit of the name, in upper case: "_9lives" skips the
    // underscore and gives 9, and "+++" has neither and gives a question mark. "MoneyPanel" is
    // missing although "money_panel" is in the table, because names must match exactly.
    for (const Missing& m :
         {Missing{"strawberry", 'S'}, Missing{"_9lives", '9'}, Missing{"+++", '?'}, Missing{"MoneyPanel", 'M'}}) {
        EXPECT_EQ(t.Style(m.name).shape, SpriteShape::Unknown) << m.name;
        EXPECT_EQ(t.Style(m.name).initial, m.initial) << m.name;
    }
}

TEST(Sprites, ABadTableIsOneLineNamingFileAndKey) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each error is a part of the expected message, which gives the path down to the key at fault.
    // "unknown" is refused as a shape although the enum has an Unknown value: that one is kept for
    // names the table lacks. Extra keys are refused too, so a misspelt one can't go unnoticed.
    const Case cases[] = {
        {R"({"sprites": {"coin": {"shape": "coins", "fill": "radial"}}})",
         "sprites.json: sprites.coin.shape: unknown shape \"coins\""},
        {R"({"sprites": {"coin": {"shape": "unknown", "fill": "radial"}}})", "sprites.coin.shape: unknown shape"},
        {R"({"sprites": {"coin": {"shape": 3, "fill": "radial"}}})", "sprites.coin.shape: expected a shape name"},
        {R"({"sprites": {"coin": {"fill": "radial"}}})", "sprites.coin.shape: expected a shape name"},
        {R"({"sprites": {"coin": {"shape": "coin", "fill": "up"}}})", "sprites.coin.fill: unknown fill \"up\""},
        {R"({"sprites": {"coin": {"shape": "coin"}}})", "sprites.coin.fill: expected"},
        {R"({"sprites": {"coin": {"shape": "coin", "fill": "radial", "size": 2}}})", "sprites.coin.size: unknown key"},
        {R"({"sprites": {"coin": "coin"}})", "sprites.coin: expected {"},
        {R"({"sprites": {"": {"shape": "coin", "fill": "radial"}}})", "sprites.: a sprite needs a name"},
        {R"({"sprites": ["coin"]})", "sprites.json: sprites: expected {"},
        {R"([])", "sprites.json: sprites: expected {"},
    };
    for (const Case& c : cases) {
        std::string error;
        engine::Json j;
        // The text itself must be valid JSON, so that the failure below comes from the table's own
        // checks.
        ASSERT_TRUE(engine::ParseJsonText(c.json, "sprites.json", j, &error)) << c.json;
        render::SpriteTable t;
        // An entry from before the load. It must outlive the failed one, so Load may not clear or
        // change the table until the whole input has proved good.
        t.Set("kept", SpriteShape::Coin, FillStyle::Radial);
        EXPECT_FALSE(t.Load(j, "sprites.json", &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " -> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(t.Has("kept")) << "a bad table leaves the old one";
    }
}

TEST(Sprites, TheShippedTableLoadsAndNamesOnlyKnownShapes) {
    render::SpriteTable t;
    std::string error;
    // This also proves that every shape and fill in the file is known, since Load fails on the
    // first that isn't.
    ASSERT_TRUE(t.LoadFile(FARM_CONTENT "/ui/sprites.json", &error)) << error;
    EXPECT_EQ(t.Style("coin").shape, SpriteShape::Coin);
    // A file that isn't there is an error that names it, not an empty table.
    EXPECT_FALSE(t.LoadFile(FARM_CONTENT "/ui/none.json", &error));
    EXPECT_NE(error.find("none.json"), std::string::npos) << error;
}

// Every closed mesh must face outward (or the renderer culls what should show) and hold
// about the volume of the shape it stands for.
TEST(Meshes, ClosedMeshesFaceOutwardWithTheRightVolume) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        render::MeshKind kind;
        const char* name;
        float volume;
        float tolerance;
    };
    // Volumes of shapes one unit wide and high: a cylinder of radius 0.5 holds pi * 0.25 * 1 = pi
    // / 4, and the cone a third of that. Flat faces cut inside a curved surface, so the round
    // shapes get a wider tolerance than the box.
    const Case cases[] = {
        {render::MeshKind::Box, "box", 1.0f, 1e-4f},
        {render::MeshKind::Cylinder, "cylinder", kPi / 4, 0.04f},
        {render::MeshKind::Sphere, "sphere", kPi / 6, 0.08f},
        {render::MeshKind::Cone, "cone", kPi / 12, 0.02f},
    };
    for (const Case& c : cases) {
        const std::vector<render::MeshVertex> v = render::BuildMesh(c.kind);
        ASSERT_FALSE(v.empty()) << c.name;
        // The list has no indices: every three vertices are one triangle. A count that isn't a
        // multiple of three would make the loop below read past the end.
        ASSERT_EQ(v.size() % 3, 0u) << c.name;
        float volume = 0;
        for (size_t i = 0; i < v.size(); i += 3) {
            const glm::vec3 a = v[i].position, b = v[i + 1].position, d = v[i + 2].position;
            const glm::vec3 n = glm::cross(b - a, d - a);
            // a + b + d is three times the triangle's centre. These shapes are convex with the
            // origin inside, so an outward normal points the same way as the centre and the dot
            // product is positive.
            EXPECT_GT(glm::dot(n, a + b + d), 0) << c.name << " face " << i / 3 << " faces inward";
            EXPECT_NEAR(glm::length(v[i].normal), 1, 1e-4f) << c.name;
            EXPECT_GT(glm::dot(v[i].normal, n), 0) << c.name << " normal disagrees with winding";
            // The signed volume of the tetrahedron from the origin to this triangle. Over a closed
            // mesh these add up to the volume inside, so a missing or doubled face shows in the
            // sum.
            volume += glm::dot(a, glm::cross(b, d)) / 6;
            for (const auto& p : {a, b, d})
                EXPECT_LE(glm::max(glm::abs(p.x), glm::max(glm::abs(p.y), glm::abs(p.z))), 0.5f + 1e-5f) << c.name;
        }
        EXPECT_NEAR(volume, c.volume, c.tolerance) << c.name;
    }
    const auto plane = render::BuildMesh(render::MeshKind::Plane);
    // The plane is two triangles and encloses nothing, so it has no volume to test. Only its count
    // and its upward normals are checked.
    ASSERT_EQ(plane.size(), 6u);
    for (const auto& p : plane) EXPECT_EQ(p.normal, glm::vec3(0, 1, 0));
}

}  // namespace
