// Sprite names to drawn shapes, and the primitive meshes' geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "render/Meshes.h"
#include "render/Sprites.h"

namespace {

using render::SpriteShape;

TEST(Sprites, NamesPickShapesByWholeWords) {
    struct Case {
        const char* name;
        SpriteShape shape;
    };
    const Case cases[] = {
        {"TomatoIcon", SpriteShape::Tomato},
        {"icon_apple", SpriteShape::Apple},
        {"Carrots", SpriteShape::Carrot},
        {"CornIcon", SpriteShape::Corn},
        {"RoundCorner", SpriteShape::Disc},  // "corner" is not corn
        {"pumpkin-2", SpriteShape::Pumpkin},
        {"JoystickBackground", SpriteShape::JoystickBase},
        {"JoystickHandle", SpriteShape::JoystickHandle},  // handle wins over joystick
        {"Knob", SpriteShape::JoystickHandle},
        {"ProgressRing", SpriteShape::Ring},
        {"PoisonBar", SpriteShape::Bar},
        {"UIPanel", SpriteShape::Panel},
        {"TutorialArrow", SpriteShape::Arrow},
        {"CoinIcon", SpriteShape::Coin},
        {"MoneyPanel", SpriteShape::Panel},  // the holder, not what it holds
        {"TomatoBubble", SpriteShape::Panel},
        {"", SpriteShape::Panel},
        {"Strawberry", SpriteShape::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(render::ClassifySprite(c.name).shape, c.shape) << c.name;
}

TEST(Sprites, FillStyleAndInitials) {
    EXPECT_EQ(render::ClassifySprite("PoisonBar").fill, render::FillStyle::Horizontal);
    EXPECT_EQ(render::ClassifySprite("ProgressRing").fill, render::FillStyle::Radial);
    EXPECT_EQ(render::ClassifySprite("TomatoIcon").fill, render::FillStyle::Radial);
    EXPECT_EQ(render::ClassifySprite("strawberry").initial, 'S');
    EXPECT_EQ(render::ClassifySprite("_9lives").initial, '9');
    EXPECT_EQ(render::ClassifySprite("+++").initial, '?');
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
    const Case cases[] = {
        {render::MeshKind::Box, "box", 1.0f, 1e-4f},
        {render::MeshKind::Cylinder, "cylinder", kPi / 4, 0.04f},
        {render::MeshKind::Sphere, "sphere", kPi / 6, 0.08f},
        {render::MeshKind::Cone, "cone", kPi / 12, 0.02f},
    };
    for (const Case& c : cases) {
        const std::vector<render::MeshVertex> v = render::BuildMesh(c.kind);
        ASSERT_FALSE(v.empty()) << c.name;
        ASSERT_EQ(v.size() % 3, 0u) << c.name;
        float volume = 0;
        for (size_t i = 0; i < v.size(); i += 3) {
            const glm::vec3 a = v[i].position, b = v[i + 1].position, d = v[i + 2].position;
            const glm::vec3 n = glm::cross(b - a, d - a);
            EXPECT_GT(glm::dot(n, a + b + d), 0) << c.name << " face " << i / 3 << " faces inward";
            EXPECT_NEAR(glm::length(v[i].normal), 1, 1e-4f) << c.name;
            EXPECT_GT(glm::dot(v[i].normal, n), 0) << c.name << " normal disagrees with winding";
            volume += glm::dot(a, glm::cross(b, d)) / 6;
            for (const auto& p : {a, b, d})
                EXPECT_LE(glm::max(glm::abs(p.x), glm::max(glm::abs(p.y), glm::abs(p.z))), 0.5f + 1e-5f) << c.name;
        }
        EXPECT_NEAR(volume, c.volume, c.tolerance) << c.name;
    }
    const auto plane = render::BuildMesh(render::MeshKind::Plane);
    ASSERT_EQ(plane.size(), 6u);
    for (const auto& p : plane) EXPECT_EQ(p.normal, glm::vec3(0, 1, 0));
}

}  // namespace
