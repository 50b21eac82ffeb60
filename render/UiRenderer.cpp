#include "render/UiRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <imgui.h>

#include "engine/core/World.h"
#include "engine/core/content/StateDump.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"
#include "render/Sprites.h"

#ifndef FARM_UI_FONT_DIR
#define FARM_UI_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace render {

namespace {

constexpr float kPi = 3.14159265f;

ImVec2 V(glm::vec2 p) { return {p.x, p.y}; }

ImU32 Col(glm::vec4 c) {
    c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

glm::vec4 Tint(glm::vec4 base, glm::vec4 tint) { return base * tint; }

glm::vec4 Darker(glm::vec4 c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

float Unit(uint64_t h, int which) { return static_cast<float>((h >> (which * 16)) & 0xFFFF) / 65536.0f; }

void Ellipse(ImDrawList* dl, glm::vec2 c, glm::vec2 r, ImU32 col, int segments = 28) {
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        dl->PathLineTo(ImVec2(c.x + r.x * std::cos(a), c.y + r.y * std::sin(a)));
    }
    dl->PathFillConvex(col);
}

// A filled pie from angle a0 to a1 (radians, clockwise on screen from +x), split into
// pieces of at most a quarter turn so each stays convex.
void Pie(ImDrawList* dl, glm::vec2 c, float r, float a0, float a1, ImU32 col) {
    for (float a = a0; a < a1 - 1e-4f; a += kPi * 0.5f) {
        const float b = std::min(a + kPi * 0.5f, a1);
        dl->PathLineTo(V(c));
        dl->PathArcTo(V(c), r, a, b, std::max(2, static_cast<int>((b - a) * 12)));
        dl->PathFillConvex(col);
    }
}

void Triangle(ImDrawList* dl, glm::vec2 a, glm::vec2 b, glm::vec2 c, ImU32 col) {
    dl->AddTriangleFilled(V(a), V(b), V(c), col);
}

void Leaf(ImDrawList* dl, glm::vec2 base, glm::vec2 tip, float width, ImU32 col) {
    const glm::vec2 d = tip - base;
    const glm::vec2 side = glm::vec2(-d.y, d.x) * (width / std::max(glm::length(d), 1e-3f));
    const glm::vec2 mid = base + d * 0.45f;
    dl->PathLineTo(V(base));
    dl->PathLineTo(V(mid + side));
    dl->PathLineTo(V(tip));
    dl->PathLineTo(V(mid - side));
    dl->PathFillConvex(col);
}

void CentredText(ImDrawList* dl, ImFont* font, float size, glm::vec2 centre, ImU32 col, const char* text) {
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text);
    dl->AddText(font, size, ImVec2(centre.x - ts.x * 0.5f, centre.y - ts.y * 0.5f), col, text);
}

// Sprite name -> style, looked up once per name (names made up at run time cannot grow
// the table without bound).
const SpriteStyle& StyleOf(const std::string& sprite) {
    static std::map<std::string, SpriteStyle> cache;
    if (cache.size() > 4096) cache.clear();
    auto it = cache.find(sprite);
    if (it == cache.end()) it = cache.emplace(sprite, ClassifySprite(sprite)).first;
    return it->second;
}

// Where an item of a canvas lands in the window, and how many points one of its units
// (screen pixel, or metre at its depth) covers. False when it is behind the camera.
bool Place(const UiFrame& f, const CanvasGroup& g, const UiItem& item, glm::vec2& at, float& unit) {
    if (g.screenSpace) {
        at = ScreenToWindow(glm::vec2(item.position), f.box, f.screenSize);
        unit = f.box.size.y / std::max(f.screenSize.y, 1.0f);
        return true;
    }
    const SceneView& view = f.scene->view;
    const glm::vec3 sp = view.pose.WorldToScreenPoint(item.position, f.box.size);
    if (!(sp.z >= view.nearPlane)) return false;  // behind the camera, or a view that is not a number
    at = {f.box.origin.x + sp.x, f.box.origin.y + f.box.size.y - sp.y};
    unit = f.box.size.y / (2 * sp.z * std::tan(glm::radians(view.pose.fieldOfView) * 0.5f));
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(unit);
}

// Scales the opacity of everything drawn into the list since vertex `from`.
void FadeSince(ImDrawList* dl, int from, float alpha) {
    for (int i = from; i < dl->VtxBuffer.Size; ++i) {
        ImU32& c = dl->VtxBuffer[i].col;
        const float a = static_cast<float>((c & IM_COL32_A_MASK) >> IM_COL32_A_SHIFT) * alpha;
        c = (c & ~IM_COL32_A_MASK) | (static_cast<ImU32>(a + 0.5f) << IM_COL32_A_SHIFT);
    }
}

}  // namespace

void UiRenderer::LoadFonts(float pixelScale) {
    ImGuiIO& io = ImGui::GetIO();
    pixelScale = std::clamp(pixelScale, 1.0f, 4.0f);
    // Latin-1, general punctuation (… • –) and arrows: what prices, timers and hints use.
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x2190, 0x21FF, 0};
    auto load = [&](const char* file, float size) -> ImFont* {
        const std::string path = std::string(FARM_UI_FONT_DIR) + "/" + file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            std::fprintf(stderr, "render: font %s not found; using ImGui's own font\n", path.c_str());
            return nullptr;
        }
        return io.Fonts->AddFontFromFileTTF(path.c_str(), size * pixelScale, nullptr, kRanges);
    };
    uiFont_ = load("DejaVuSans.ttf", 16);
    if (!uiFont_) uiFont_ = io.Fonts->AddFontDefault();
    labelFont_ = load("DejaVuSans-Bold.ttf", 48);
    if (!labelFont_) labelFont_ = uiFont_;
    io.FontDefault = uiFont_;
    io.FontGlobalScale = 1.0f / pixelScale;
}

void UiRenderer::DrawScene(const UiFrame& frame) {
    if (!frame.scene) return;
    time_ = frame.scene->time;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const glm::vec2 lo = frame.box.origin, hi = frame.box.origin + frame.box.size;
    dl->PushClipRect(V(lo), V(hi), true);

    // World labels and icons that pass under the joystick fade, so neither hides the other.
    struct Circle {
        glm::vec2 centre;
        float radius;
    };
    std::vector<Circle> sticks;
    for (const CanvasGroup& g : frame.scene->canvases) {
        if (!g.screenSpace) continue;
        for (const UiItem& item : g.items) {
            if (!item.image || StyleOf(item.image->sprite).shape != SpriteShape::JoystickBase) continue;
            glm::vec2 at;
            float unit = 0;
            if (!Place(frame, g, item, at, unit)) continue;
            const glm::vec2 size = item.image->size * glm::abs(glm::vec2(item.scale)) * unit;
            sticks.push_back({at, 0.5f * std::max(size.x, size.y)});
        }
    }
    const auto underStick = [&](glm::vec2 at, float reach) {
        for (const Circle& c : sticks)
            if (glm::length(at - c.centre) < c.radius + reach) return true;
        return false;
    };
    constexpr float kUnderStickAlpha = 0.25f;

    bool particlesDrawn = false;
    for (const CanvasGroup& g : frame.scene->canvases) {
        // Particles go over the world's labels and under the screen's HUD.
        if (g.screenSpace && !particlesDrawn) {
            DrawParticles(dl, frame);
            particlesDrawn = true;
        }
        for (const UiItem& item : g.items) {
            glm::vec2 at;
            float unit = 0;
            if (!Place(frame, g, item, at, unit)) continue;
            const glm::vec2 scale(item.scale);
            if (item.image) {
                const glm::vec2 size = item.image->size * glm::abs(scale) * unit;
                const float reach = std::max(size.x, size.y);
                if (at.x + reach < lo.x || at.x - reach > hi.x || at.y + reach < lo.y || at.y - reach > hi.y) continue;
                const int from = dl->VtxBuffer.Size;
                DrawImage(dl, *item.image, at, size, item.key);
                if (!g.screenSpace && underStick(at, 0.5f * reach)) FadeSince(dl, from, kUnderStickAlpha);
            } else if (item.label) {
                // Screen canvases: pixels; world canvases: a hundredth of a metre per unit.
                const float perUnit = g.screenSpace ? 1.0f : 0.01f;
                const float size = item.label->fontSize * perUnit * std::abs(scale.y) * unit;
                if (at.x < lo.x - 4 * size || at.x > hi.x + 4 * size || at.y < lo.y - size || at.y > hi.y + size)
                    continue;
                const int from = dl->VtxBuffer.Size;
                DrawLabel(dl, *item.label, at, size);
                if (!g.screenSpace && underStick(at, size)) FadeSince(dl, from, kUnderStickAlpha);
            }
        }
    }
    if (!particlesDrawn) DrawParticles(dl, frame);
    dl->PopClipRect();
}

void UiRenderer::DrawLabel(ImDrawList* dl, const engine::TextLabel& label, glm::vec2 centre, float size) const {
    if (!(size >= 4)) return;  // shrunk away (a pop-in tween at its start)
    size = std::min(size, 200.0f);
    const char* text = label.text.c_str();
    const ImVec2 ts = labelFont_->CalcTextSizeA(size, FLT_MAX, 0, text);
    const ImVec2 pos(std::round(centre.x - ts.x * 0.5f), std::round(centre.y - ts.y * 0.5f));
    const glm::vec4 c = label.color;
    // A dark rim keeps light text readable on any ground; dark text sits on its own panel.
    const float luminance = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    if (luminance > 0.5f) {
        const ImU32 rim = Col({0.08f, 0.08f, 0.1f, 0.7f * c.a});
        const float o = std::max(1.0f, size / 20.0f);
        for (const ImVec2 d : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o), ImVec2(0, 1.6f * o)})
            dl->AddText(labelFont_, size, ImVec2(pos.x + d.x, pos.y + d.y), rim, text);
    }
    dl->AddText(labelFont_, size, pos, Col(c), text);
}

void UiRenderer::DrawImage(ImDrawList* dl, const engine::UIImage& image, glm::vec2 c, glm::vec2 size,
                           uint32_t key) const {
    if (size.x < 1 || size.y < 1) return;
    const SpriteStyle& style = StyleOf(image.sprite);
    const float fill = std::isnan(image.fillAmount) ? 0.0f : std::clamp(image.fillAmount, 0.0f, 1.0f);
    const glm::vec4 tint = image.color;
    const glm::vec2 h = size * 0.5f;
    const float r = std::min(h.x, h.y);
    const float top = -kPi * 0.5f;
    const ImU32 shade = Col({0, 0, 0, 0.45f * tint.a});

    switch (style.shape) {
        case SpriteShape::Bar: {
            // A light frame round a dark track: the fill reads on any ground, one of its own
            // colour included (a poisoned field under its poison bar).
            const float round = std::min(h.y, h.x);
            const float frame = std::max(1.5f, h.y * 0.35f);
            dl->AddRectFilled(V(c - h - glm::vec2(frame)), V(c + h + glm::vec2(frame)), Col({1, 1, 1, 0.9f * tint.a}),
                              round + frame);
            dl->AddRectFilled(V(c - h), V(c + h), Col({0.12f, 0.12f, 0.14f, 0.85f * tint.a}), round);
            if (fill > 0.001f)
                dl->AddRectFilled(V(c - h), V(glm::vec2(c.x - h.x + size.x * fill, c.y + h.y)), Col(tint), round);
            return;
        }
        case SpriteShape::Panel: {
            const float round = std::min(h.x, h.y) * 0.35f;
            if (fill >= 0.999f) {
                dl->AddRectFilled(V(c - h + glm::vec2(0, 2)), V(c + h + glm::vec2(0, 2)),
                                  Col({0, 0, 0, 0.18f * tint.a}), round);
                dl->AddRectFilled(V(c - h), V(c + h), Col(tint), round);
            } else {
                dl->AddRectFilled(V(c - h), V(c + h), shade, round);
                if (fill > 0.001f)
                    dl->AddRectFilled(V(c - h), V(glm::vec2(c.x - h.x + size.x * fill, c.y + h.y)), Col(tint), round);
            }
            return;
        }
        case SpriteShape::Disc:
            if (fill >= 0.999f)
                dl->AddCircleFilled(V(c), r, Col(tint), 40);
            else {
                dl->AddCircleFilled(V(c), r, shade, 40);
                Pie(dl, c, r, top, top + 2 * kPi * fill, Col(tint));
            }
            return;
        case SpriteShape::Ring: {
            const float thick = r * 0.28f;
            dl->AddCircle(V(c), r - thick * 0.5f, shade, 48, thick);
            if (fill > 0.001f) {
                dl->PathArcTo(V(c), r - thick * 0.5f, top, top + 2 * kPi * fill,
                              std::max(6, static_cast<int>(48 * fill)));
                dl->PathStroke(Col(tint), 0, thick);
            }
            return;
        }
        case SpriteShape::JoystickBase: {
            // A dark halo outside the light rim: white alone fades into a pale floor.
            const float rim = std::max(1.5f, r * 0.05f);
            dl->AddCircle(V(c), r + rim * 1.5f, Col({0, 0, 0, 0.5f * tint.a}), 48, rim * 2);
            dl->AddCircleFilled(V(c), r, Col(Tint({1, 1, 1, 0.22f}, tint)), 48);
            dl->AddCircle(V(c), r, Col(Tint({1, 1, 1, 0.65f}, tint)), 48, rim);
            return;
        }
        case SpriteShape::JoystickHandle:
            dl->AddCircleFilled(V(c + glm::vec2(0, r * 0.1f)), r, Col({0, 0, 0, 0.22f * tint.a}), 40);
            dl->AddCircleFilled(V(c), r, Col(Tint({1, 1, 1, 0.92f}, tint)), 40);
            dl->AddCircle(V(c), r, Col(Tint({0.55f, 0.58f, 0.62f, 0.8f}, tint)), 40, std::max(1.0f, r * 0.06f));
            return;
        default:
            break;
    }

    // Icons: centred in a square of side 2r.
    glm::vec2 ic = c;
    if (style.shape == SpriteShape::Arrow)
        ic.y -= std::abs(std::sin(static_cast<float>(time_) * 3.5f + static_cast<float>(key))) * 0.18f * r;
    const glm::vec4 green{0.25f, 0.7f, 0.25f, 1}, leafDark{0.15f, 0.5f, 0.18f, 1};
    switch (style.shape) {
        case SpriteShape::Tomato: {
            const glm::vec4 red{0.92f, 0.22f, 0.16f, 1};
            dl->AddCircleFilled(V(ic + glm::vec2(0, r * 0.1f)), r * 0.82f, Col(Tint(red, tint)), 32);
            dl->AddCircleFilled(V(ic + glm::vec2(-r * 0.3f, -r * 0.12f)), r * 0.18f,
                                Col(Tint({1, 0.6f, 0.55f, 0.8f}, tint)), 16);
            const glm::vec2 stem = ic + glm::vec2(0, -r * 0.62f);
            for (int i = 0; i < 5; ++i) {
                const float a = top + 2 * kPi * static_cast<float>(i) / 5;
                Leaf(dl, stem, stem + glm::vec2(std::cos(a), std::sin(a) * 0.6f) * (r * 0.42f), r * 0.1f,
                     Col(Tint(green, tint)));
            }
            break;
        }
        case SpriteShape::Apple: {
            const glm::vec4 red{0.85f, 0.12f, 0.15f, 1};
            const ImU32 body = Col(Tint(red, tint));
            dl->AddCircleFilled(V(ic + glm::vec2(-r * 0.3f, r * 0.12f)), r * 0.6f, body, 28);
            dl->AddCircleFilled(V(ic + glm::vec2(r * 0.3f, r * 0.12f)), r * 0.6f, body, 28);
            dl->AddCircleFilled(V(ic + glm::vec2(0, r * 0.3f)), r * 0.55f, body, 28);
            dl->AddCircleFilled(V(ic + glm::vec2(-r * 0.38f, -r * 0.05f)), r * 0.15f,
                                Col(Tint({1, 0.55f, 0.55f, 0.7f}, tint)), 14);
            dl->AddLine(V(ic + glm::vec2(0, -r * 0.4f)), V(ic + glm::vec2(r * 0.08f, -r * 0.9f)),
                        Col(Tint({0.45f, 0.28f, 0.12f, 1}, tint)), std::max(1.5f, r * 0.12f));
            Leaf(dl, ic + glm::vec2(r * 0.08f, -r * 0.72f), ic + glm::vec2(r * 0.55f, -r * 0.88f), r * 0.14f,
                 Col(Tint(green, tint)));
            break;
        }
        case SpriteShape::Carrot: {
            const glm::vec4 orange{1, 0.55f, 0.1f, 1};
            const glm::vec2 tl = ic + glm::vec2(-r * 0.36f, -r * 0.42f), tr = ic + glm::vec2(r * 0.36f, -r * 0.42f);
            const glm::vec2 tip = ic + glm::vec2(r * 0.08f, r * 0.95f);
            Triangle(dl, tl, tip, tr, Col(Tint(orange, tint)));
            dl->AddCircleFilled(V(ic + glm::vec2(0, -r * 0.42f)), r * 0.36f, Col(Tint(orange, tint)), 20);
            const ImU32 ridge = Col(Tint(Darker(orange, 0.75f), tint));
            for (float y : {-0.1f, 0.2f, 0.5f})
                dl->AddLine(V(ic + glm::vec2(-r * 0.22f * (1 - y * 0.6f), r * y)),
                            V(ic + glm::vec2(r * 0.02f, r * (y + 0.05f))), ridge, std::max(1.0f, r * 0.06f));
            for (float dx : {-0.28f, 0.0f, 0.28f})
                Leaf(dl, ic + glm::vec2(0, -r * 0.7f), ic + glm::vec2(r * dx, -r * 1.0f), r * 0.12f,
                     Col(Tint(green, tint)));
            break;
        }
        case SpriteShape::Corn: {
            const glm::vec4 yellow{1, 0.84f, 0.22f, 1};
            Ellipse(dl, ic + glm::vec2(0, -r * 0.12f), {r * 0.36f, r * 0.82f}, Col(Tint(yellow, tint)));
            const ImU32 kernel = Col(Tint({0.9f, 0.68f, 0.1f, 1}, tint));
            for (int row = 0; row < 6; ++row)
                for (int col = -1; col <= 1; ++col) {
                    const float y = -0.7f + 0.24f * static_cast<float>(row);
                    const float w = std::sqrt(std::max(0.0f, 1 - (y + 0.12f) * (y + 0.12f) / 0.7f));
                    dl->AddCircleFilled(V(ic + glm::vec2(r * 0.17f * static_cast<float>(col) * w, r * y)), r * 0.06f,
                                        kernel, 8);
                }
            Leaf(dl, ic + glm::vec2(-r * 0.1f, r * 0.95f), ic + glm::vec2(-r * 0.55f, -r * 0.3f), r * 0.18f,
                 Col(Tint(green, tint)));
            Leaf(dl, ic + glm::vec2(r * 0.1f, r * 0.95f), ic + glm::vec2(r * 0.55f, -r * 0.2f), r * 0.18f,
                 Col(Tint(leafDark, tint)));
            break;
        }
        case SpriteShape::Pumpkin: {
            const glm::vec4 orange{0.98f, 0.5f, 0.06f, 1};
            const ImU32 side = Col(Tint(Darker(orange, 0.82f), tint));
            Ellipse(dl, ic + glm::vec2(-r * 0.38f, r * 0.15f), {r * 0.48f, r * 0.68f}, side);
            Ellipse(dl, ic + glm::vec2(r * 0.38f, r * 0.15f), {r * 0.48f, r * 0.68f}, side);
            Ellipse(dl, ic + glm::vec2(0, r * 0.15f), {r * 0.45f, r * 0.72f}, Col(Tint(orange, tint)));
            dl->AddRectFilled(V(ic + glm::vec2(-r * 0.08f, -r * 0.82f)), V(ic + glm::vec2(r * 0.1f, -r * 0.5f)),
                              Col(Tint({0.35f, 0.45f, 0.15f, 1}, tint)), r * 0.04f);
            break;
        }
        case SpriteShape::Cabbage: {
            dl->AddCircleFilled(V(ic), r * 0.85f, Col(Tint({0.45f, 0.78f, 0.3f, 1}, tint)), 32);
            dl->AddCircleFilled(V(ic + glm::vec2(0, r * 0.08f)), r * 0.55f, Col(Tint({0.62f, 0.88f, 0.45f, 1}, tint)),
                                28);
            const ImU32 vein = Col(Tint({0.85f, 0.95f, 0.7f, 1}, tint));
            for (float a : {-2.2f, -1.57f, -0.9f})
                dl->AddLine(V(ic + glm::vec2(0, r * 0.5f)),
                            V(ic + glm::vec2(std::cos(a), std::sin(a)) * (r * 0.7f) + glm::vec2(0, r * 0.3f)), vein,
                            std::max(1.0f, r * 0.05f));
            break;
        }
        case SpriteShape::Coin: {
            const glm::vec4 gold{1, 0.8f, 0.2f, 1};
            dl->AddCircleFilled(V(ic), r * 0.9f, Col(Tint(Darker(gold, 0.8f), tint)), 32);
            dl->AddCircleFilled(V(ic), r * 0.72f, Col(Tint(gold, tint)), 32);
            // A dark edge: gold alone is lost on the pale shop floor.
            dl->AddCircle(V(ic), r * 0.9f, Col({0.35f, 0.22f, 0.02f, 0.85f * tint.a}), 32, std::max(1.0f, r * 0.1f));
            CentredText(dl, labelFont_, r * 1.1f, ic, Col(Tint({0.7f, 0.45f, 0.05f, 1}, tint)), "$");
            break;
        }
        case SpriteShape::Arrow: {
            const glm::vec4 yellow{1, 0.82f, 0.15f, 1};
            const ImU32 body = Col(Tint(yellow, tint)), rim = Col({0.2f, 0.15f, 0.05f, 0.6f * tint.a});
            const glm::vec2 a = ic + glm::vec2(-r * 0.75f, 0), b = ic + glm::vec2(r * 0.75f, 0),
                            tipP = ic + glm::vec2(0, r * 0.95f);
            dl->AddTriangleFilled(V(a + glm::vec2(0, 2)), V(b + glm::vec2(0, 2)), V(tipP + glm::vec2(0, 2)), rim);
            dl->AddRectFilled(V(ic + glm::vec2(-r * 0.32f, -r * 0.9f)), V(ic + glm::vec2(r * 0.32f, r * 0.05f)), body,
                              r * 0.08f);
            dl->AddTriangleFilled(V(a), V(b), V(tipP), body);
            break;
        }
        default: {  // unknown name: a neutral tile with its initial
            const glm::vec2 half(r * 0.85f);
            dl->AddRectFilled(V(ic - half), V(ic + half), Col(Tint({0.62f, 0.64f, 0.68f, 1}, tint)), r * 0.3f);
            const char text[2] = {style.initial, 0};
            CentredText(dl, labelFont_, r * 1.1f, ic, Col({1, 1, 1, tint.a}), text);
            break;
        }
    }
    // Partly filled icons: the part still to come is shaded, clockwise from the top.
    if (fill < 0.999f)
        Pie(dl, ic, r * 1.02f, top + 2 * kPi * fill, top + 2 * kPi, Col({0.1f, 0.1f, 0.12f, 0.55f * tint.a}));
}

void UiRenderer::DrawParticles(ImDrawList* dl, const UiFrame& frame) {
    ++stamp_;
    const SceneSnapshot& scene = *frame.scene;
    for (const ParticleItem& p : scene.particles) {
        const engine::ParticleEffect& fx = *p.effect;
        Burst& b = bursts_[p.key];
        if (b.playCount != fx.PlayCount()) {  // a new play: a new burst from now
            b.playCount = fx.PlayCount();
            b.start = scene.time;
        }
        b.seen = stamp_;
        const double age = scene.time - b.start;
        const double life = std::clamp(static_cast<double>(fx.duration), 0.3, 1.2);
        constexpr int kCount = 16;
        for (int i = 0; i < kCount; ++i) {
            double a = age;
            if (fx.loop) {
                // A steady stream from the first frame it is seen in, each sprite a step behind
                // the last: a picture of one frame (a screenshot) shows it as a player does.
                a = std::fmod(age + life - life * i / kCount, life);
            } else if (a > life) {
                continue;
            }
            const uint64_t h = Mix(p.key * 131 + static_cast<uint64_t>(i));
            const float u = static_cast<float>(a / life);
            const float t = static_cast<float>(a);
            const float angle = 2 * kPi * Unit(h, 0);
            const float spread = 0.8f + 1.6f * Unit(h, 1), rise = 2.2f + 2.0f * Unit(h, 2);
            glm::vec2 at;
            float radius;
            if (p.screenSpace) {
                const float px = frame.box.size.y / std::max(frame.screenSize.y, 1.0f);
                const glm::vec2 s =
                    glm::vec2(p.position) + glm::vec2(std::cos(angle) * spread * 160 * t, rise * 260 * t - 700 * t * t);
                at = ScreenToWindow(s, frame.box, frame.screenSize);
                radius = (10 + 10 * Unit(h, 3)) * px;
            } else {
                const glm::vec3 w = p.position + glm::vec3(std::cos(angle) * spread * t, rise * t - 4.9f * t * t,
                                                           std::sin(angle) * spread * t);
                const glm::vec3 sp = scene.view.pose.WorldToScreenPoint(w, frame.box.size);
                if (!(sp.z >= scene.view.nearPlane)) continue;
                at = {frame.box.origin.x + sp.x, frame.box.origin.y + frame.box.size.y - sp.y};
                radius = (0.12f + 0.1f * Unit(h, 3)) * frame.box.size.y /
                         (2 * sp.z * std::tan(glm::radians(scene.view.pose.fieldOfView) * 0.5f));
            }
            radius *= 1 - 0.6f * u;
            if (!(radius >= 0.5f) || !std::isfinite(at.x) || !std::isfinite(at.y)) continue;
            const float alpha = (u < 0.6f ? 1.0f : (1 - u) / 0.4f) * fx.color.a;
            // Lighter than the effect's colour, with a dark rim: an effect over ground of its own
            // colour (poison over poisoned soil) still shows.
            const float shadeK = 0.85f + 0.3f * Unit(h, 3);
            const glm::vec3 base = glm::mix(glm::vec3(fx.color) * shadeK, glm::vec3(1), 0.2f);
            dl->AddCircleFilled(V(at), radius, Col({base, alpha}), 12);
            dl->AddCircle(V(at), radius, Col({glm::vec3(fx.color) * 0.45f, 0.7f * alpha}), 12,
                          std::max(1.0f, radius * 0.2f));
            dl->AddCircleFilled(V(at - glm::vec2(radius * 0.3f)), radius * 0.35f, Col({1, 1, 1, 0.5f * alpha}), 8);
        }
    }
    for (auto it = bursts_.begin(); it != bursts_.end();) {
        if (it->second.seen != stamp_)
            it = bursts_.erase(it);
        else
            ++it;
    }
}

UiActions UiRenderer::DrawControls(const UiFrame& frame, const UiControls& controls) {
    UiActions actions;
    if (!controls.hasHaptics && !controls.hasRestart && !controls.hasSound) return actions;
    const float button = std::clamp(frame.box.size.x * 0.075f, 28.0f, 56.0f);
    ImGui::SetNextWindowPos(ImVec2(frame.box.origin.x + frame.box.size.x - 8, frame.box.origin.y + 8), ImGuiCond_Always,
                            ImVec2(1, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::Begin("##controls", nullptr, flags)) {
        const bool clicked = ImGui::InvisibleButton("settings", ImVec2(button, button));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 mn = ImGui::GetItemRectMin();
        const glm::vec2 c(mn.x + button * 0.5f, mn.y + button * 0.5f);
        const float r = button * 0.5f;
        const bool hot = ImGui::IsItemHovered();
        // A round button with a gear drawn on it.
        dl->AddCircleFilled(V(c + glm::vec2(0, 2)), r, Col({0, 0, 0, 0.2f}), 32);
        dl->AddCircleFilled(V(c), r, Col(hot ? glm::vec4(1, 1, 1, 0.95f) : glm::vec4(0.96f, 0.96f, 0.94f, 0.85f)), 32);
        const ImU32 gear = Col({0.35f, 0.38f, 0.42f, 1});
        for (int i = 0; i < 8; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 8;
            const glm::vec2 d(std::cos(a), std::sin(a));
            dl->AddLine(V(c + d * (r * 0.3f)), V(c + d * (r * 0.62f)), gear, r * 0.2f);
        }
        dl->AddCircleFilled(V(c), r * 0.45f, gear, 24);
        dl->AddCircleFilled(V(c), r * 0.2f, Col({0.96f, 0.96f, 0.94f, 1}), 16);
        if (clicked) {
            actions.clicked = true;
            ImGui::OpenPopup("settings");
            confirmRestart_ = false;
        }
        ImGui::SetNextWindowPos(ImVec2(mn.x + button, mn.y + button + 6), ImGuiCond_Always, ImVec2(1, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 12));
        if (ImGui::BeginPopup("settings")) {
            if (controls.hasHaptics) {
                bool on = controls.hapticsOn;
                if (ImGui::Checkbox("Vibration", &on)) actions.toggleHaptics = actions.clicked = true;
            }
            if (controls.hasSound) {
                engine::AudioSettings s = controls.sound;
                // Each switch with its volume beside it, in percent.
                auto line = [&](const char* label, const char* id, bool& on, float& volume) {
                    if (ImGui::Checkbox(label, &on)) actions.soundChanged = actions.clicked = true;
                    ImGui::SameLine();
                    ImGui::SetNextItemWidth(std::max(80.0f, frame.box.size.x * 0.22f));
                    int percent = static_cast<int>(std::lround(volume * 100));
                    if (ImGui::SliderInt(id, &percent, 0, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp)) {
                        volume = static_cast<float>(percent) / 100.0f;
                        actions.soundChanged = true;
                    }
                };
                line("Sound", "##effectsVolume", s.effectsOn, s.effectsVolume);
                line("Music", "##musicVolume", s.musicOn, s.musicVolume);
                if (actions.soundChanged) actions.sound = s;
            }
            if (controls.hasRestart) {
                if (!confirmRestart_) {
                    if (ImGui::Button("Restart")) confirmRestart_ = actions.clicked = true;
                } else {
                    ImGui::TextUnformatted("Restart the game?");
                    if (ImGui::Button("Yes")) {
                        actions.restart = actions.clicked = true;
                        confirmRestart_ = false;
                        ImGui::CloseCurrentPopup();
                    }
                    ImGui::SameLine();
                    if (ImGui::Button("No")) {
                        confirmRestart_ = false;
                        actions.clicked = true;
                    }
                }
            }
            ImGui::EndPopup();
        }
        ImGui::PopStyleVar();
    }
    ImGui::End();
    ImGui::PopStyleVar();
    return actions;
}

void UiRenderer::DrawObjectTree(engine::GameObject& o) {
    if (o.IsDestroying()) return;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool open = ImGui::TreeNodeEx(&o, flags, "%s", o.name().c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &o;
    if (open) {
        for (size_t i = 0; i < o.childCount(); ++i)
            if (engine::GameObject* child = o.GetChild(i)) DrawObjectTree(*child);
        ImGui::TreePop();
    }
}

namespace {

std::string Short(const engine::Json& v) {
    if (v.is_string()) return v.get<std::string>();
    std::string s = v.dump();
    if (s.size() > 80) s = s.substr(0, 77) + "...";
    return s;
}

}  // namespace

void UiRenderer::DrawInspector(engine::World& world, bool* open) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(380.0f, io.DisplaySize.x - 16), io.DisplaySize.y * 0.7f),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.88f);
    if (!ImGui::Begin("Inspector (F1)", open, ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::End();
        return;
    }
    ImGui::Text("t = %.2f s   frame %llu   %zu objects", world.time(),
                static_cast<unsigned long long>(world.frameCount()), world.ObjectCount());
    ImGui::BeginChild("tree", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.45f), true);
    for (engine::GameObject* root : world.roots())
        if (root) DrawObjectTree(*root);
    ImGui::EndChild();

    engine::GameObject* o = selected_.Get();
    if (!o) {
        ImGui::TextDisabled("Select an object above.");
        ImGui::End();
        return;
    }
    ImGui::BeginChild("details");
    ImGui::TextWrapped("%s", o->Path().c_str());
    ImGui::Text("active %s, in hierarchy %s, tag %s, layer %d", o->activeSelf() ? "yes" : "no",
                o->activeInHierarchy() ? "yes" : "no", o->tag().c_str(), o->layer());
    if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
        const engine::Transform& t = o->transform();
        const glm::vec3 p = t.position(), lp = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
        ImGui::Text("position       %.2f, %.2f, %.2f", p.x, p.y, p.z);
        ImGui::Text("local position %.2f, %.2f, %.2f", lp.x, lp.y, lp.z);
        ImGui::Text("local rotation %.1f, %.1f, %.1f", e.x, e.y, e.z);
        ImGui::Text("local scale    %.2f, %.2f, %.2f", s.x, s.y, s.z);
    }
    for (const auto& comp : o->components()) {
        const std::string& type = comp->TypeName();
        ImGui::PushID(comp.get());
        const std::string title =
            (type.empty() ? std::string("(unregistered component)") : type) + (comp->enabled() ? "" : " (disabled)");
        if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            const engine::Json fields = engine::DumpFields(*comp);
            if (fields.is_object() && !fields.empty()) {
                for (const auto& [name, value] : fields.items())
                    ImGui::BulletText("%s: %s", name.c_str(), Short(value).c_str());
            } else {
                ImGui::TextDisabled("no listed fields");
            }
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::End();
}

}  // namespace render
