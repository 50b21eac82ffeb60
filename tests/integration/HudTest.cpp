// The shipped store's HUD at any screen: every screen-canvas piece inside the screen and
// clear of the window's settings button and notices; the joystick drawn only while held,
// where the finger went down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "IntegrationUtil.h"
#include "StoreWorld.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Ui/MaxCarryBoard.h"
#include "app/Hud.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"
#include "render/HudLayout.h"
#include "render/SceneSnapshot.h"
#include "render/Sprites.h"

using namespace integration;

namespace {

// The shipped content's sprite styles, as the program hands them to the window.
const render::SpriteTable& Sprites() {
    static const render::SpriteTable table = [] {
        render::SpriteTable t;
        std::string error;
        EXPECT_TRUE(t.LoadFile(FARM_CONTENT "/ui/sprites.json", &error)) << error;
        return t;
    }();
    return table;
}

// The HUD read once and the scene collected with its presentation moves, as the window does.
struct HudView {
    render::HudWorld hud;
    render::SceneSnapshot snap;
};
HudView ReadHudAndCollect(engine::World& world) {
    HudView v;
    app::HudReader(world).Read(v.hud);
    render::SceneCollector collector;
    for (const auto& [o, by] : v.hud.drawMoves) collector.drawOffset[o] = by;
    collector.Collect(world, v.snap);
    return v;
}

bool IsJoystick(const render::UiItem& item) {
    if (!item.image) return false;
    const render::SpriteShape s = Sprites().Style(item.image->sprite).shape;
    return s == render::SpriteShape::JoystickBase || s == render::SpriteShape::JoystickHandle;
}

// An item's box in window points for a window that shows the screen 1:1 (origin top-left).
render::HudRect Box(const render::UiItem& item, glm::vec2 screen) {
    glm::vec2 size;
    if (item.image) {
        size = item.image->size * glm::abs(glm::vec2(item.scale));
    } else {
        // DejaVu Sans Bold: a character is at most ~0.72 of the size wide.
        const float em = item.label->fontSize * std::abs(item.scale.y);
        size = {0.72f * em * static_cast<float>(item.label->text.size()), 1.2f * em};
    }
    const glm::vec2 c(item.position.x, screen.y - item.position.y);
    return {c - size * 0.5f, c + size * 0.5f};
}

}  // namespace

TEST(Hud, FitsInsideEveryScreenPortraitAndLandscape) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    // The move hint counts too: a new player sees it with the money.
    s.world->FindByPath("HUD/MoveHint")->SetActive(true);
    const glm::ivec2 sizes[] = {{1080, 1920}, {540, 960},  {720, 1280}, {1170, 2532}, {2048, 2732},
                                {1920, 1080}, {1280, 720}, {800, 600},  {2532, 1170}};
    render::SceneCollector collector;
    render::SceneSnapshot snap;
    for (const glm::ivec2 sz : sizes) {
        SCOPED_TRACE(std::to_string(sz.x) + "x" + std::to_string(sz.y));
        const glm::vec2 screen(sz);
        s.world->Service<engine::Input>().SetScreenSize(sz.x, sz.y);
        collector.Collect(*s.world, snap);
        const render::HudLayout hud = render::LayoutHud({{0, 0}, screen}, screen);
        EXPECT_TRUE(hud.settingsButton.Inside(hud.safe));
        EXPECT_TRUE(hud.safe.Inside(hud.picture));
        EXPECT_TRUE(hud.notices.Inside(hud.safe));
        EXPECT_GE(hud.settingsButton.Size().x, 44.0f);  // a touch target
        EXPECT_FALSE(hud.notices.Overlaps(hud.settingsButton));
        int pieces = 0;
        bool money = false;
        for (const render::CanvasGroup& g : snap.canvases) {
            if (!g.screenSpace) continue;
            for (const render::UiItem& item : g.items) {
                if (IsJoystick(item)) continue;  // drawn where the finger is
                ++pieces;
                const render::HudRect r = Box(item, screen);
                const std::string what = item.label ? item.label->text : item.image->sprite;
                EXPECT_TRUE(r.Inside(hud.picture))
                    << what << " at " << r.min.x << "," << r.min.y << " - " << r.max.x << "," << r.max.y;
                EXPECT_FALSE(r.Overlaps(hud.settingsButton)) << what;
                EXPECT_FALSE(r.Overlaps(hud.notices)) << what;
                if (item.label && item.label->text == std::to_string(s.Value("PlayerMoney"))) {
                    money = true;
                    EXPECT_LT(r.max.y, 0.15f * screen.y) << "the money is at the top";
                }
            }
        }
        EXPECT_TRUE(money);
        EXPECT_GE(pieces, 4);  // panel, coin, money, hint
    }
}

TEST(Hud, TheJoystickIsDrawnOnlyWhileHeldAndCentredWhereThePressWas) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    auto& input = s.world->Service<engine::Input>();
    render::SceneCollector collector;
    render::SceneSnapshot snap;
    const auto look = [&] {
        collector.Collect(*s.world, snap);
        glm::vec2 base(0), handle(0);
        for (const render::CanvasGroup& g : snap.canvases)
            for (const render::UiItem& item : g.items)
                if (IsJoystick(item)) {
                    if (Sprites().Style(item.image->sprite).shape == render::SpriteShape::JoystickBase)
                        base = glm::vec2(item.position);
                    else
                        handle = glm::vec2(item.position);
                }
        return render::FloatJoystick(input.PointerHeld(), input.PressPosition(), base, handle);
    };
    s.world->Advance(0.5);
    EXPECT_FALSE(look().visible);
    input.PointerDown(200, 1500);
    s.world->Advance(0.1);
    input.PointerMove(260, 1500);  // within the rim (150 px)
    s.world->Advance(0.1);
    render::JoystickDraw d = look();
    EXPECT_TRUE(d.visible);
    EXPECT_NEAR(d.base.x, 200, 0.5f);
    EXPECT_NEAR(d.base.y, 1500, 0.5f);
    EXPECT_NEAR(d.handle.x, 260, 0.5f);  // under the finger
    EXPECT_NEAR(d.handle.y, 1500, 0.5f);
    input.PointerMove(600, 1500);  // past the rim: the handle stays on it
    s.world->Advance(0.1);
    d = look();
    EXPECT_NEAR(d.handle.x, 350, 0.5f);
    input.PointerUp();
    s.world->Advance(0.1);
    EXPECT_FALSE(look().visible);
}

namespace {

// Closest distance between segments ab and cd.
float SegmentDistance(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    float best = 1e9f;
    // Fine sampling is plenty for a test: 400 steps along the sight line.
    for (int i = 0; i <= 400; ++i) {
        const glm::vec3 p = glm::mix(a, b, static_cast<float>(i) / 400.0f);
        const glm::vec3 cd = d - c;
        const float t = std::clamp(glm::dot(p - c, cd) / glm::dot(cd, cd), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (c + cd * t)));
    }
    return best;
}

}  // namespace

TEST(Hud, TheCarriedStackIsSeenFromThePlayCameraAtEveryHeading) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    s.world->Advance(2);  // the camera settles behind the player
    engine::GameObject* player = s.world->FindByPath("Player");
    auto* carrier = player->GetComponent<farm::_01_Scripts::Gameplay::ItemCarrier>();
    ASSERT_NE(carrier, nullptr);
    for (float heading : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        player->transform().SetRotation(glm::quat(glm::radians(glm::vec3(0, heading, 0))));
        const glm::vec3 eye = render::ResolveView(*s.world).pose.position;
        const glm::vec3 feet = player->transform().position();
        // The body: a capsule 1.8 m tall and 0.8 m wide, as the character models are.
        const glm::vec3 spineLow = feet + glm::vec3(0, 0.4f, 0), spineHigh = feet + glm::vec3(0, 1.4f, 0);
        for (size_t k = 0; k < 13; ++k) {  // up to the largest carry capacity
            const glm::vec3 item = carrier->SlotWorldPosition(k) + glm::vec3(0, 0.2f, 0);  // its middle
            EXPECT_GT(SegmentDistance(eye, item, spineLow, spineHigh), 0.4f) << "item " << k << " hidden by the body";
            // Held in front of the chest.
            const glm::vec3 ahead = player->transform().InverseTransformPoint(item);
            EXPECT_NEAR(ahead.z, 0.7f, 0.05f);
            EXPECT_GE(ahead.y, 1.15f);
        }
    }
}

// At a marked tile the price, the marker and a player standing there each have a place of
// their own on screen: the price on the tile below his feet, the marker above his head.
TEST(Hud, AMarkedTilesPriceLiesOnItAndItsMarkerFloatsOverThePlayer) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    s.world->Advance(1);
    engine::GameObject* marker = s.world->FindByPath("Markers/FirstTile");
    engine::GameObject* tile = s.world->FindByPath("Tiles/TomatoFieldTile");
    ASSERT_TRUE(marker && tile);
    ASSERT_TRUE(marker->activeInHierarchy()) << "the first step marks the first tile";
    const auto* price = tile->GetComponent<farm::_01_Scripts::Gameplay::GroundUnlockerMoney>()->priceTxt.Get();
    ASSERT_NE(price, nullptr);

    const auto [hud, snap] = ReadHudAndCollect(*s.world);

    const glm::vec2 screen(1080, 1920);
    const auto& pose = snap.view.pose;
    const glm::vec3 spot = tile->transform().position();
    const glm::vec3 feet = pose.WorldToScreenPoint(spot, screen);  // y up, z depth
    const float head = pose.WorldToScreenPoint(spot + glm::vec3(0, 1.8f, 0), screen).y;
    const float perMetre = screen.y / (2 * feet.z * std::tan(glm::radians(pose.fieldOfView) * 0.5f));

    bool seen = false;
    for (const render::CanvasGroup& g : snap.canvases)
        for (const render::UiItem& item : g.items) {
            if (item.label != price) continue;
            seen = true;
            const float y = pose.WorldToScreenPoint(item.position, screen).y;
            const float half = 0.5f * price->fontSize * 0.01f * std::abs(item.scale.y) * perMetre;
            EXPECT_LE(y + half, feet.y + 0.1f * perMetre) << "the price is under the feet";
            EXPECT_GE(y - half, feet.y - 1.6f * perMetre) << "and still on the tile";
        }
    EXPECT_TRUE(seen) << "the price is drawn";

    float tip = -1e9f;
    for (const render::MeshInstance& m : snap.meshes) {
        if (m.mesh != render::MeshKind::Cone) continue;
        const glm::vec3 c(m.model[3]);
        if (glm::length(glm::vec2(c.x - spot.x, c.z - spot.z)) > 3) continue;
        const glm::vec3 ends[] = {glm::vec3(m.model * glm::vec4(0, -0.5f, 0, 1)),
                                  glm::vec3(m.model * glm::vec4(0, 0.5f, 0, 1))};
        const glm::vec3 low = ends[0].y < ends[1].y ? ends[0] : ends[1];
        tip = std::max(tip, pose.WorldToScreenPoint(low, screen).y);
    }
    EXPECT_GT(tip, head) << "the marker's tip is over the head of a player on the tile";
    // The content keeps its places: only the drawing moves.
    EXPECT_NEAR(marker->transform().position().y, 2.4f, 1e-4f);
}

// Harvesting under a field's marker with a full stack: the marker is drawn over the MAX board,
// never on it, wherever the player stands below it.
TEST(Hud, AFieldsMarkerStaysClearOfTheMaxBoardOverAFullStack) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    s.world->Advance(1);
    engine::GameObject* player = s.world->FindByPath("Player");
    engine::GameObject* marker = s.world->FindByPath("Markers/Harvest");
    engine::GameObject* board = s.world->FindByPath("Player/MaxBoard");
    ASSERT_TRUE(player && marker && board);
    auto* carrier = player->GetComponent<farm::_01_Scripts::Gameplay::ItemCarrier>();
    engine::GameObject* text = s.world->FindByPath("Player/MaxBoard/Text");
    auto* max = text ? text->GetComponent<engine::TextLabel>() : nullptr;
    ASSERT_TRUE(carrier && max && carrier->maxCarryingCapacity);
    marker->SetActive(true);
    const glm::vec3 spot = marker->transform().position();
    const glm::vec2 screen(1080, 1920);

    int met = 0;  // places where the two would have met at the marker's usual height
    for (float dx : {-1.0f, 0.0f, 1.0f})
        for (float dz = -5.0f; dz <= 1.01f; dz += 0.5f) {
            SCOPED_TRACE("player at " + std::to_string(dx) + ", " + std::to_string(dz) + " from the marker");
            player->transform().SetPosition(glm::vec3(spot.x + dx, 0, spot.z + dz));
            player->transform().SetRotation(glm::quat(1, 0, 0, 0));
            s.world->Advance(1.0 / 60);  // the camera follows
            // As the sign is placed when the stack fills.
            board->transform().SetPosition(
                carrier->SlotWorldPosition(static_cast<size_t>(carrier->maxCarryingCapacity->Value)) +
                glm::vec3(0, farm::_01_Scripts::Ui::MaxCarryBoard::kAboveStack, 0));
            board->SetActive(true);

            const auto [hud, snap] = ReadHudAndCollect(*s.world);
            const auto& pose = snap.view.pose;

            glm::vec3 sign(0);
            bool seen = false;
            for (const render::CanvasGroup& g : snap.canvases)
                for (const render::UiItem& item : g.items)
                    if (item.label == max) {
                        sign = pose.WorldToScreenPoint(item.position, screen);
                        seen = true;
                    }
            ASSERT_TRUE(seen) << "the MAX board is drawn";
            const float perMetre = screen.y / (2 * sign.z * std::tan(glm::radians(pose.fieldOfView) * 0.5f));
            // The board's text, and the cone at its largest beat (x 1.25), in screen pixels.
            const glm::vec2 half(0.72f * 1.5f * max->fontSize * 0.01f * perMetre,
                                 0.6f * max->fontSize * 0.01f * perMetre);
            const render::HudRect boardBox{glm::vec2(sign) - half, glm::vec2(sign) + half};
            bool cone = false;
            for (const render::MeshInstance& m : snap.meshes) {
                if (m.mesh != render::MeshKind::Cone) continue;
                const glm::vec3 c(m.model[3]);
                if (glm::length(glm::vec2(c.x - spot.x, c.z - spot.z)) > 0.5f) continue;
                cone = true;
                const glm::vec3 at = pose.WorldToScreenPoint(c, screen);
                const glm::vec2 coneHalf(0.3f * 1.25f * perMetre, 0.45f * 1.25f * perMetre);
                const render::HudRect coneBox{glm::vec2(at) - coneHalf, glm::vec2(at) + coneHalf};
                EXPECT_FALSE(coneBox.Overlaps(boardBox)) << "the marker lies on the MAX board";
                const glm::vec3 usual = pose.WorldToScreenPoint(spot + glm::vec3(0, 2.6f, 0), screen);
                if (render::HudRect{glm::vec2(usual) - coneHalf, glm::vec2(usual) + coneHalf}.Overlaps(boardBox)) ++met;
            }
            EXPECT_TRUE(cone) << "the marker is drawn";
        }
    EXPECT_GT(met, 0) << "somewhere below it the two would meet, so the test shows something";
}

// A marker is judged by its cone, where it is drawn: wholly in the picture (come down toward
// its spot if it would be cut at the top), or not drawn and pointed at from the edge.
TEST(Hud, AMarkerIsWhollyInThePictureOrPointedAt) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    s.world->Advance(1);
    engine::GameObject* player = s.world->FindByPath("Player");
    engine::GameObject* marker = s.world->FindByPath("Markers/Register");
    ASSERT_TRUE(player && marker);
    marker->SetActive(true);
    const glm::vec3 spot = marker->transform().position();
    int full = 0, lowered = 0, cut = 0;
    for (const glm::ivec2 sz : {glm::ivec2(1080, 1920), glm::ivec2(1920, 1080)}) {
        const glm::vec2 screen(sz);
        s.world->Service<engine::Input>().SetScreenSize(sz.x, sz.y);
        // The player this far from the marker's spot (+z: beyond it, away from the camera).
        for (float dz = -24; dz <= 24; dz += 1) {
            SCOPED_TRACE("player " + std::to_string(dz) + " m beyond it at " + std::to_string(sz.x) + "x" +
                         std::to_string(sz.y));
            player->transform().SetPosition(glm::vec3(spot.x, 0, spot.z + dz));
            for (int i = 0; i < 120; ++i) s.world->Advance(1.0 / 60);  // the camera settles on him
            app::HudReader reader(*s.world);
            render::HudWorld hud;
            reader.Read(hud);
            const render::HudGuide* found = nullptr;
            for (const render::HudGuide& g : hud.guides)
                if (glm::length(glm::vec2(g.position.x - spot.x, g.position.z - spot.z)) < 1e-3f) found = &g;
            ASSERT_NE(found, nullptr) << "the marker is a guide";
            const render::HudGuide& g = *found;
            const bool hidden = std::find(hud.drawHidden.begin(), hud.drawHidden.end(), marker) != hud.drawHidden.end();
            EXPECT_EQ(hidden, g.cut) << "a marker pointed at is not drawn, one drawn is not pointed at";
            glm::vec3 by(0);
            for (const auto& [o, move] : hud.drawMoves)
                if (o == marker) by = move;
            EXPECT_NEAR(glm::length(g.position - (spot + by)), 0.0f, 1e-4f) << "judged where it is drawn";
            render::SceneCollector collector;
            for (const auto& [o, move] : hud.drawMoves) collector.drawOffset[o] = move;
            render::SceneSnapshot snap;
            collector.Collect(*s.world, snap);
            const auto& pose = snap.view.pose;
            // The cone's box at its largest beat.
            const glm::vec3 right = pose.rotation * glm::vec3(1, 0, 0), up = pose.rotation * glm::vec3(0, 1, 0);
            bool inside = true;
            for (const float sx : {-1.0f, 1.0f})
                for (const float sy : {-1.0f, 1.0f}) {
                    const glm::vec3 p =
                        pose.WorldToScreenPoint(g.position + right * (0.375f * sx) + up * (0.5625f * sy), screen);
                    inside = inside && p.z > 0 && p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y;
                }
            if (g.cut) {
                EXPECT_FALSE(inside) << "pointed at though it was whole in the picture";
                ++cut;
            } else {
                EXPECT_TRUE(inside) << "drawn cut at the edge";
                EXPECT_GE(by.y, 0.0f) << "never below its spot";
                EXPECT_LE(by.y, 2.6f + 1e-4f);
                (by.y > 2.6f - 1e-4f ? full : lowered)++;
                if (dz == 0) {
                    EXPECT_NEAR(by.y, 2.6f, 1e-4f) << "over the head of a player on its spot";
                }
            }
        }
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(lowered, 0) << "somewhere the marker comes down to be whole, so the test shows something";
    EXPECT_GT(cut, 0);
}

// The HUD's panels (the money) and the settings button are kept clear of: a marker near the
// top of a portrait picture or at a landscape corner comes down out from under them or is
// pointed at, and the arrow that points at it lies clear of them too, still pointing its way.
TEST(Hud, AMarkerAndItsEdgeArrowKeepClearOfTheHudsPanels) {
    TempDir t;
    StoreWorld s(t / "save", 1);
    s.world->Advance(1);
    engine::GameObject* player = s.world->FindByPath("Player");
    engine::GameObject* marker = s.world->FindByPath("Markers/Register");
    ASSERT_TRUE(player && marker);
    marker->SetActive(true);
    const glm::vec3 spot = marker->transform().position();
    int underWithout = 0, arrowUnderWithout = 0, cut = 0, drawn = 0;
    for (const glm::ivec2 sz : {glm::ivec2(1080, 1920), glm::ivec2(1920, 1080)}) {
        const glm::vec2 screen(sz);
        s.world->Service<engine::Input>().SetScreenSize(sz.x, sz.y);
        render::SceneCollector collector;
        render::SceneSnapshot snap;
        collector.Collect(*s.world, snap);
        const render::Letterbox box{{0, 0}, screen};
        const std::vector<render::HudRect> panels = render::HudPanels(snap.canvases, Sprites(), box, screen);
        ASSERT_GE(panels.size(), 2u) << "the settings button and the money's panel";
        const render::HudLayout layout = render::LayoutHud(box, screen);
        const float arrow = std::max(layout.edgeMargin * 0.7f, 18.0f) * 1.4f;  // as the window draws it
        // The player at spots round the marker's: it shows at the top, the sides and the corners.
        for (float dx = -12; dx <= 12; dx += 4)
            for (float dz = -24; dz <= 24; dz += 3) {
                SCOPED_TRACE("player at " + std::to_string(dx) + ", " + std::to_string(dz) + " from it, " +
                             std::to_string(sz.x) + "x" + std::to_string(sz.y));
                player->transform().SetPosition(glm::vec3(spot.x + dx, 0, spot.z + dz));
                for (int i = 0; i < 90; ++i) s.world->Advance(1.0 / 60);  // the camera settles on him
                render::HudWorld plain, hud;
                hud.panels = panels;
                app::HudReader(*s.world).Read(plain);
                app::HudReader(*s.world).Read(hud);
                const render::HudGuide* g = nullptr;
                const render::HudGuide* before = nullptr;
                for (const render::HudGuide& x : hud.guides)
                    if (glm::length(glm::vec2(x.position.x - spot.x, x.position.z - spot.z)) < 1e-3f) g = &x;
                for (const render::HudGuide& x : plain.guides)
                    if (glm::length(glm::vec2(x.position.x - spot.x, x.position.z - spot.z)) < 1e-3f) before = &x;
                ASSERT_TRUE(g && before);
                collector.Collect(*s.world, snap);
                const auto& pose = snap.view.pose;
                const glm::vec3 right = pose.rotation * glm::vec3(1, 0, 0), up = pose.rotation * glm::vec3(0, 1, 0);
                // The cone's box at its largest beat, window points (origin top-left).
                const auto coneBox = [&](glm::vec3 at) {
                    render::HudRect b{glm::vec2(1e9f), glm::vec2(-1e9f)};
                    for (const float sx : {-1.0f, 1.0f})
                        for (const float sy : {-1.0f, 1.0f}) {
                            const glm::vec3 p =
                                pose.WorldToScreenPoint(at + right * (0.375f * sx) + up * (0.5625f * sy), screen);
                            b.min = glm::min(b.min, glm::vec2(p.x, screen.y - p.y));
                            b.max = glm::max(b.max, glm::vec2(p.x, screen.y - p.y));
                        }
                    return b;
                };
                const auto onPanel = [&](const render::HudRect& b) {
                    return std::any_of(panels.begin(), panels.end(), [&](const auto& p) { return b.Overlaps(p); });
                };
                if (!before->cut && onPanel(coneBox(before->position))) ++underWithout;
                if (!g->cut) {
                    ++drawn;
                    EXPECT_FALSE(onPanel(coneBox(g->position))) << "drawn under a panel";
                    continue;
                }
                ++cut;
                const glm::vec3 sp = pose.WorldToScreenPoint(g->position, screen);
                const glm::vec2 at(sp.x, screen.y - sp.y);
                const auto a = render::PlaceEdgeArrow(at, !(sp.z > 0), layout, true, panels, arrow);
                ASSERT_TRUE(a.has_value());
                EXPECT_FALSE(onPanel({a->at - glm::vec2(arrow), a->at + glm::vec2(arrow)}))
                    << "the arrow under a panel";
                const auto edge = render::PlaceEdgeArrow(at, !(sp.z > 0), layout, true);
                EXPECT_NEAR(a->angle, edge->angle, 1e-4f) << "it points the same way";
                if (onPanel({edge->at - glm::vec2(arrow), edge->at + glm::vec2(arrow)})) ++arrowUnderWithout;
            }
    }
    EXPECT_GT(underWithout, 0) << "somewhere the marker would lie under a panel, so the test shows something";
    EXPECT_GT(arrowUnderWithout, 0) << "somewhere the arrow at the edge would lie under one";
    EXPECT_GT(drawn, 0);
    EXPECT_GT(cut, 0);
}
