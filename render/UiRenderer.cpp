/*
 * Draws the two-dimensional layer over the game with ImGui: canvases, particles, money pops, goal
 * pointers, settings, notices and a debug inspector. Fonts have to be loaded first, since the text
 * helpers use them unchecked. The scene pass paints into the background draw list; it works out
 * the joystick, the screen panels and the boxes of world labels before drawing, and the pops,
 * badge and guides then read those results. Number changes and particle bursts are kept between
 * frames by key and dropped when no longer seen. The controls pass opens ImGui windows and returns
 * what was pressed for the caller to act on.
 */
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
// Used when the build does not define a font directory itself.
#define FARM_UI_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace render {

namespace {

constexpr float kPi = 3.14159265f;

ImVec2 V(glm::vec2 p) { return {p.x, p.y}; }

// The clamp comes first because each channel is packed into one byte: a tint that pushes a colour
// above 1 saturates at full brightness.
ImU32 Col(glm::vec4 c) {
    c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

glm::vec4 Tint(glm::vec4 base, glm::vec4 tint) { return base * tint; }

glm::vec4 Darker(glm::vec4 c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Scrambles an integer so that neighbouring inputs, such as seed and seed + 1, give unrelated
// bits. It keeps no state: the same input gives the same result, which is how confetti and
// particles hold their course from frame to frame without being stored.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Reads one of four independent 16-bit slices of a hash as a number from 0 up to, but not
// including, 1; a slice of 0x8000 gives 0.5. which has to be 0 to 3, since 4 would shift by the
// full 64 bits, which is undefined.
float Unit(uint64_t h, int which) { return static_cast<float>((h >> (which * 16)) & 0xFFFF) / 65536.0f; }

// Points run round the ellipse without repeating the first one, because the fill closes the path
// itself.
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
    // A sweep of 234 degrees is drawn as pieces of 90, 90 and 54. The small tolerance keeps
    // rounding from adding a last sliver, and a sweep of zero draws nothing. A full quarter gets
    // 18 arc segments.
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

// Draws a kite of four points: base, tip and two corners set width to either side of the point 45
// % of the way along, so the leaf is twice width across.
void Leaf(ImDrawList* dl, glm::vec2 base, glm::vec2 tip, float width, ImU32 col) {
    const glm::vec2 d = tip - base;
    // (-d.y, d.x) is d turned a quarter, scaled here to length width. The floor on the length
    // avoids a division by zero when base and tip coincide.
    const glm::vec2 side = glm::vec2(-d.y, d.x) * (width / std::max(glm::length(d), 1e-3f));
    const glm::vec2 mid = base + d * 0.45f;
    dl->PathLineTo(V(base));
    dl->PathLineTo(V(mid + side));
    dl->PathLineTo(V(tip));
    dl->PathLineTo(V(mid - side));
    dl->PathFillConvex(col);
}

// Measures the text without wrapping and shifts it by half its size, because AddText places text
// by its top left corner.
void CentredText(ImDrawList* dl, ImFont* font, float size, glm::vec2 centre, ImU32 col, const char* text) {
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text);
    dl->AddText(font, size, ImVec2(centre.x - ts.x * 0.5f, centre.y - ts.y * 0.5f), col, text);
}

// Bold text with a dark rim all round and a drop shadow: reads over grass, planks and sand alike.
void OutlinedText(ImDrawList* dl, ImFont* font, float size, glm::vec2 centre, glm::vec4 col, glm::vec3 rim,
                  const char* text) {
    // The rim is a fourteenth of the text size but at least 1.5 points: size 28 gives 2, size 14
    // gives 1.5. Shadow and rim take their opacity from col.a, so the whole text fades as one.
    const float r = std::max(1.5f, size / 14);
    CentredText(dl, font, size, centre + glm::vec2(0, r * 1.8f), Col({rim, 0.45f * col.a}), text);
    // Eight copies at 45 degree steps build the rim, and the coloured text goes on last to cover
    // their middles.
    for (int i = 0; i < 8; ++i) {
        const float a = kPi * 0.25f * static_cast<float>(i);
        CentredText(dl, font, size, centre + r * glm::vec2(std::cos(a), std::sin(a)), Col({rim, 0.9f * col.a}), text);
    }
    CentredText(dl, font, size, centre, Col(col), text);
}

// Where an item of a canvas lands in the window, and how many points one of its units
// (screen pixel, or metre at its depth) covers. False when it is behind the camera.
bool Place(const UiFrame& f, const CanvasGroup& g, const UiItem& item, glm::vec2& at, float& unit) {
    // Canvas pixels are scaled by the height of the picture: a box 600 points high showing a
    // screen 1200 pixels high gives a unit of 0.5. The floor of 1 guards against a screen height
    // of zero.
    if (g.screenSpace) {
        at = ScreenToWindow(glm::vec2(item.position), f.box, f.screenSize);
        unit = f.box.size.y / std::max(f.screenSize.y, 1.0f);
        return true;
    }
    const SceneView& view = f.scene->view;
    const glm::vec3 sp = view.pose.WorldToScreenPoint(item.position, f.box.size);
    if (!(sp.z >= view.nearPlane)) return false;  // behind the camera, or a view that is not a number
    // The projected point counts y upwards and the window counts it downwards, hence the flip:
    // with the box starting at y = 10 and 600 high, a projected y of 150 lands at 460.
    at = {f.box.origin.x + sp.x, f.box.origin.y + f.box.size.y - sp.y};
    // At depth z the view is 2 * z * tan(fov / 2) metres high. With a 90 degree field of view and
    // z = 10 that is 20 metres, so a box 600 points high gives 30 points per metre.
    unit = f.box.size.y / (2 * sp.z * std::tan(glm::radians(view.pose.fieldOfView) * 0.5f));
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(unit);
}

// Scales the opacity of everything drawn into the list since vertex `from`.
void FadeSince(ImDrawList* dl, int from, float alpha) {
    // Works on vertices already written, so shapes made of many calls fade without each colour
    // being changed. The caller notes VtxBuffer.Size before drawing and passes it as from. An
    // opacity byte of 200 at alpha 0.25 becomes 50; adding 0.5 rounds to the nearest value.
    for (int i = from; i < dl->VtxBuffer.Size; ++i) {
        ImU32& c = dl->VtxBuffer[i].col;
        const float a = static_cast<float>((c & IM_COL32_A_MASK) >> IM_COL32_A_SHIFT) * alpha;
        c = (c & ~IM_COL32_A_MASK) | (static_cast<ImU32>(a + 0.5f) << IM_COL32_A_SHIFT);
    }
}

}  // namespace

// Fonts are rasterised larger by pixelScale and FontGlobalScale shrinks ImGui's own text by the
// same factor: at 2, the 16 point font is built at 32 pixels and still laid out as 16, only
// sharper. Needs a current ImGui context, and has to come before any drawing that uses the fonts.
void UiRenderer::LoadFonts(float pixelScale) {
    ImGuiIO& io = ImGui::GetIO();
    pixelScale = std::clamp(pixelScale, 1.0f, 4.0f);
    // Latin-1, general punctuation (… • –) and arrows: what prices, timers and hints use.
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x2190, 0x21FF, 0};
    // The glyph ranges are static because ImGui keeps the pointer to them and reads it when the
    // atlas is built, which can be after this function returns. The file is looked for first so
    // that a missing font prints a message and yields null, and the error_code form keeps the
    // check from throwing.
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
    // The fallbacks form a chain, so their order matters: the UI font falls back to ImGui's
    // built-in one, and the label and HUD fonts fall back to the UI font, which has been settled
    // by then.
    if (!uiFont_) uiFont_ = io.Fonts->AddFontDefault();
    labelFont_ = load("DejaVuSans-Bold.ttf", 48);
    if (!labelFont_) labelFont_ = uiFont_;
    // Settings and notices: touch-sized, drawn scaled from this size.
    hudFont_ = load("DejaVuSans.ttf", 40);
    if (!hudFont_) hudFont_ = uiFont_;
    io.FontDefault = uiFont_;
    io.FontGlobalScale = 1.0f / pixelScale;
}

// Makes several passes over the canvases: find the joystick, collect what labels must keep clear
// of, record where world items lie, then draw. With no scene it returns before touching any kept
// state. It has to run inside an ImGui frame.
void UiRenderer::DrawScene(const UiFrame& frame) {
    if (!frame.scene) return;
    time_ = frame.scene->time;
    // Marks this frame. TrackNumber copies the stamp into the entries it touches, so further down
    // an entry with an older stamp is known to have no label on screen now.
    ++labelStamp_;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const glm::vec2 lo = frame.box.origin, hi = frame.box.origin + frame.box.size;
    const HudLayout hud = LayoutHud(frame.box, frame.screenSize);
    dl->PushClipRect(V(lo), V(hi), true);

    // The joystick floats: drawn only while a finger is down, centred where it went down.
    glm::vec2 restBase(0), handleAt(0);
    bool hasBase = false;
    // Runs ahead of the drawing because world labels, which are drawn earlier than the joystick,
    // need to know where it will be. If several images qualify, the first base and the last handle
    // are taken.
    for (const CanvasGroup& g : frame.scene->canvases) {
        if (!g.screenSpace) continue;
        for (const UiItem& item : g.items) {
            if (!item.image) continue;
            const SpriteShape shape = sprites_.Style(item.image->sprite).shape;
            if (shape == SpriteShape::JoystickBase && !hasBase) {
                restBase = glm::vec2(item.position);
                hasBase = true;
            } else if (shape == SpriteShape::JoystickHandle) {
                handleAt = glm::vec2(item.position);
            }
        }
    }
    const JoystickDraw stick = FloatJoystick(frame.pointerHeld, frame.pressAt, restBase, handleAt);

    // World labels and icons that pass under the joystick fade, so neither hides the other.
    struct Circle {
        glm::vec2 centre;
        float radius;
    };
    // Filled only while the joystick shows, so at other times no label fades.
    std::vector<Circle> sticks;
    for (const CanvasGroup& g : frame.scene->canvases) {
        if (!g.screenSpace || !stick.visible) continue;
        for (const UiItem& item : g.items) {
            if (!item.image || sprites_.Style(item.image->sprite).shape != SpriteShape::JoystickBase) continue;
            // A base 300 pixels wide at scale 1 with a pointScale of 0.5 covers 150 points, which
            // makes a circle of radius 75. abs keeps a mirrored item, with a negative scale, from
            // giving a negative size.
            const glm::vec2 size = item.image->size * glm::abs(glm::vec2(item.scale)) * hud.pointScale;
            sticks.push_back(
                {ScreenToWindow(stick.base, frame.box, frame.screenSize), 0.5f * std::max(size.x, size.y)});
        }
    }
    // Treats both the joystick and the label as circles: they touch when their centres are closer
    // than the two radii added together.
    const auto underStick = [&](glm::vec2 at, float reach) {
        for (const Circle& c : sticks)
            if (glm::length(at - c.centre) < c.radius + reach) return true;
        return false;
    };
    constexpr float kUnderStickAlpha = 0.25f;
    // Measuring and drawing share this one size, so the boxes kept for labels match the text that
    // appears. It depends on the picture's longer side, which makes it the same for a picture
    // turned on its side.
    const auto worldLabelSize = [&](const UiItem& item, float unit) {
        return WorldLabelSize(item.label->fontSize, item.scale.y, unit, std::max(frame.box.size.x, frame.box.size.y));
    };
    // World labels near the edge are pulled inside it rather than cut.
    const HudRect inner{lo + glm::vec2(4), hi - glm::vec2(4)};
    // ... and off the screen's panels (the money) and the settings button, which they would
    // otherwise run under near the top edge.
    panels_ = HudPanels(frame.scene->canvases, sprites_, frame.box, frame.screenSize);
    const std::vector<HudRect>& keepOut = panels_;
    // Moves a label vertically and leaves x alone. A label 20 points high that overlaps a panel in
    // the top half ending at y = 100 gets its centre at 112: half its height and a gap of 2 below
    // the panel.
    const auto clearOfPanels = [&](glm::vec2 at, glm::vec2 size) {
        for (const HudRect& r : keepOut) {
            const HudRect box{at - size * 0.5f, at + size * 0.5f};
            if (!box.Overlaps(r)) continue;
            // Below a panel in the top half, above one in the bottom half.
            at.y = r.Centre().y < (lo.y + hi.y) * 0.5f ? r.max.y + size.y * 0.5f + 2 : r.min.y - size.y * 0.5f - 2;
        }
        return at;
    };

    // Where the world's labels and icons lie, for the stack's badge to keep clear of.
    worldBoxes_.clear();
    // Records a box for each world image or label that shows at least partly in the picture and is
    // at least 2 points in each direction. DrawFeedback reads the list later in this call.
    for (const CanvasGroup& g : frame.scene->canvases) {
        if (g.screenSpace) continue;
        for (const UiItem& item : g.items) {
            glm::vec2 at;
            float unit = 0;
            if (!Place(frame, g, item, at, unit)) continue;
            glm::vec2 half(0);
            if (item.image) {
                half = 0.5f * item.image->size * glm::abs(glm::vec2(item.scale)) * unit;
            } else if (item.label) {
                // The limits of 200 and 4 repeat those in DrawLabel: larger text is drawn at 200
                // and smaller text is not drawn, so neither leaves a box that differs from the
                // picture.
                const float size = std::min(worldLabelSize(item, unit), 200.0f);
                if (!(size >= 4)) continue;
                const ImVec2 ts = labelFont_->CalcTextSizeA(size, FLT_MAX, 0, item.label->text.c_str());
                half = {ts.x * 0.5f, ts.y * 0.5f};
            }
            if (half.x >= 1 && half.y >= 1 && at.x + half.x > lo.x && at.x - half.x < hi.x && at.y + half.y > lo.y &&
                at.y - half.y < hi.y)
                worldBoxes_.push_back({at - half, at + half});
        }
    }

    bool particlesDrawn = false;
    // Draws in list order, and the first screen canvas triggers the effects. World canvases
    // therefore have to come before screen canvases in the list for the layering to hold.
    for (const CanvasGroup& g : frame.scene->canvases) {
        // Particles and guides go over the world's labels and under the screen's HUD.
        if (g.screenSpace && !particlesDrawn) {
            DrawParticles(dl, frame);
            DrawFeedback(dl, frame, hud);
            DrawGuides(dl, frame, hud);
            particlesDrawn = true;
        }
        // A world canvas's labels move together: pulled inside the picture and off the panels
        // as one, so a price and the line over it never land on each other at an edge. Only
        // while what they label is in the picture: beyond it they are not drawn, so a ship's
        // task out at sea never hangs in a corner, whole or cut, away from anything it names.
        glm::vec2 shift(0);
        if (!g.screenSpace) {
            // The condition is written as a negated "in view" test, so an anchor that projects to
            // a value that is not a number fails it too. The continue drops the whole canvas,
            // images included.
            const glm::vec3 a = frame.scene->view.pose.WorldToScreenPoint(g.anchor, frame.box.size);
            if (!(a.z >= frame.scene->view.nearPlane && a.x >= 0 && a.x <= frame.box.size.x && a.y >= 0 &&
                  a.y <= frame.box.size.y))
                continue;

            // Starts inside out, with min above max, so the first label sets both corners. If no
            // label qualifies it stays that way, the test after the loop fails and the canvas is
            // not shifted.
            HudRect all{glm::vec2(FLT_MAX), glm::vec2(-FLT_MAX)};
            for (const UiItem& item : g.items) {
                glm::vec2 at;
                float unit = 0;
                if (!item.label || !Place(frame, g, item, at, unit)) continue;
                const float size = worldLabelSize(item, unit);
                // Labels well outside the picture are left out of the joint box, since they would
                // stretch it and drag the visible ones along. The margin is wider sideways because
                // text is longer than it is high.
                if (!(size >= 4) || at.x < lo.x - 4 * size || at.x > hi.x + 4 * size || at.y < lo.y - size ||
                    at.y > hi.y + size)
                    continue;
                const float s = std::min(size, 200.0f);
                const ImVec2 ts = labelFont_->CalcTextSizeA(s, FLT_MAX, 0, item.label->text.c_str());
                // The extra s / 20 at the sides is the width of the rim DrawLabel puts round light
                // text.
                const glm::vec2 half(ts.x * 0.5f + s / 20, ts.y * 0.5f);
                all.min = glm::min(all.min, at - half);
                all.max = glm::max(all.max, at + half);
            }
            if (all.min.x <= all.max.x) {
                const glm::vec2 c = all.Centre();
                // Only the difference between the corrected and the original centre is kept, and
                // each item of the canvas is moved by it, so images stay aligned with their
                // labels. The panels are applied after the edges, so clearing a panel has the last
                // word.
                shift = clearOfPanels(KeepInside(c, all.Size(), inner), all.Size()) - c;
            }
        }
        for (const UiItem& item : g.items) {
            glm::vec2 at;
            float unit = 0;
            if (!Place(frame, g, item, at, unit)) continue;
            at += shift;
            const glm::vec2 scale(item.scale);
            if (item.image) {
                const SpriteShape shape = sprites_.Style(item.image->sprite).shape;
                if (g.screenSpace && (shape == SpriteShape::JoystickBase || shape == SpriteShape::JoystickHandle)) {
                    if (!stick.visible) continue;
                    // The joystick images ignore the place the scene gives them and use the one
                    // worked out from the press; the items supply just their size and colour.
                    at = ScreenToWindow(shape == SpriteShape::JoystickBase ? stick.base : stick.handle, frame.box,
                                        frame.screenSize);
                }
                const glm::vec2 size = item.image->size * glm::abs(scale) * unit;
                // The full longer side is used and not half of it. This leaves room for parts
                // drawn outside the item's own size, such as frames, halos and shadows, before the
                // image is judged to be out of the picture.
                const float reach = std::max(size.x, size.y);
                if (at.x + reach < lo.x || at.x - reach > hi.x || at.y + reach < lo.y || at.y - reach > hi.y) continue;
                // Noted before drawing, so that the fade below reaches this image's vertices and
                // none of the earlier ones.
                const int from = dl->VtxBuffer.Size;
                DrawImage(dl, *item.image, at, size, item.key);
                if (!g.screenSpace && underStick(at, 0.5f * reach)) FadeSince(dl, from, kUnderStickAlpha);
            } else if (item.label) {
                // Screen canvases: pixels; world canvases: a hundredth of a metre per unit.
                float size =
                    g.screenSpace ? item.label->fontSize * std::abs(scale.y) * unit : worldLabelSize(item, unit);
                if (at.x < lo.x - 4 * size || at.x > hi.x + 4 * size || at.y < lo.y - size || at.y > hi.y + size)
                    continue;
                // Only screen labels are tracked. The call stores the size without the bump and
                // returns the factor to apply, so the bump does not feed into the size of the "+N"
                // text.
                if (g.screenSpace) size *= TrackNumber(item.key, item.label->text, at, size, false);
                const int from = dl->VtxBuffer.Size;
                DrawLabel(dl, *item.label, at, size);
                if (!g.screenSpace && underStick(at, size)) FadeSince(dl, from, kUnderStickAlpha);
            }
        }
    }
    // With no screen canvas in the list the loop had no point at which to draw these, so they are
    // drawn here, once either way.
    if (!particlesDrawn) {
        DrawParticles(dl, frame);
        DrawFeedback(dl, frame, hud);
        DrawGuides(dl, frame, hud);
    }
    // "+N" / "-N" beside the screen's numbers that just changed (the money counter).
    constexpr double kPopLife = 0.9;
    for (auto it = changes_.begin(); it != changes_.end();) {
        Change& c = it->second;
        // An entry outlives its label by 120 drawn frames: last seen at stamp 10, it goes at 131.
        // A counter hidden for a moment thus keeps its old value, and a change made meanwhile
        // still shows when it returns.
        if (c.seen + 120 < labelStamp_) {
            it = changes_.erase(it);
            // erase has already moved the iterator on, so the increment at the end of the loop
            // must be skipped.
            continue;
        }
        const double age = time_ - c.at;
        // The age test also covers a scene clock that has gone back, where the age is negative.
        // The stamp test hides the change when its label was not drawn this frame.
        if (c.delta != 0 && age >= 0 && age < kPopLife && c.seen == labelStamp_) {
            const float u = static_cast<float>(age / kPopLife);
            char text[32];
            // The sign is printed apart from the magnitude, so a gain gets a "+", which %lld alone
            // would leave out.
            std::snprintf(text, sizeof text, "%s%lld", c.delta > 0 ? "+" : "-", std::llabs(c.delta));
            const float size = c.size * 0.7f;
            // Window y grows downwards, so the text starts 0.9 of the label's size below the
            // number and sinks to 1.7. Its opacity is 1 - u * u, still 0.75 half way through.
            const glm::vec2 p = c.where + glm::vec2(0, c.size * (0.9f + 0.8f * u));
            const glm::vec4 col =
                c.delta > 0 ? glm::vec4(0.55f, 1, 0.45f, 1 - u * u) : glm::vec4(1, 0.55f, 0.45f, 1 - u * u);
            CentredText(dl, labelFont_, size, p + glm::vec2(0, 2), Col({0, 0, 0, 0.5f * (1 - u * u)}), text);
            CentredText(dl, labelFont_, size, p, Col(col), text);
        }
        ++it;
    }
    dl->PopClipRect();
}

// Reads a number out of a label, compares it with the one last seen under the same key, and
// returns the factor by which to enlarge the label. The change itself is left in changes_, from
// which DrawScene draws the "+N". Text that is not a plain number returns 1 and leaves no entry:
// "$ 123" is read as 123, while "12/20" and "1,200" are turned away.
float UiRenderer::TrackNumber(uint32_t key, const std::string& text, glm::vec2 at, float size, bool world) {
    // The number in the text, if it is one ("123", "$ 123").
    long long value = 0;
    bool digits = false, negative = false;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            value = value * 10 + (ch - '0');
            digits = true;
            // Stops long before long long overflows: a value that passes is at most 2^50, and ten
            // times that still fits.
            if (value > (1ll << 50)) return 1.0f;
        } else if (ch == '-' && !digits) {
            // A minus counts only ahead of the first digit; after one it falls through to the
            // branch that rejects the text.
            negative = true;
        } else if (digits || (ch != ' ' && ch != '$')) {
            return 1.0f;  // not a plain number
        }
    }
    if (!digits) return 1.0f;
    if (negative) value = -value;
    Change& c = changes_[key];
    c.seen = labelStamp_;
    c.where = at;
    c.size = size;
    c.world = world;
    // The first sighting just stores the value, so a counter that appears showing 120 does not
    // announce "+120".
    if (c.known && value != c.value) {
        // Changes close together add up into one "+N".
        if (time_ - c.at > 0.9 || (c.delta > 0) != (value > c.value)) c.delta = 0;
        // From 120 to 125 and then 130 within 0.9 seconds shows "+5" and then "+10". A drop to 110
        // straight after reverses the direction, so the sum starts again and shows "-20". Each
        // change also restarts the clock for the text and the bump.
        c.delta += value - c.value;
        c.at = time_;
    }
    c.value = value;
    c.known = true;
    // A bump: up quickly, back with a little overshoot.
    const double age = time_ - c.at;
    if (age < 0 || age > 0.3) return 1.0f;
    const float u = static_cast<float>(age / 0.3);
    // Half way, at u = 0.5, the factor is 1 + 0.22 * 0.75 = 1.165. At both ends the sine is zero
    // and the factor 1, so the label does not jump when the bump starts or stops.
    return 1.0f + 0.22f * std::sin(u * kPi) * (1 - u * 0.5f);
}

// Draws what has just happened in the world: money pops, celebrations and the count of a carried
// stack. It uses frame.scene without a check, which DrawScene has made, and expects worldBoxes_ to
// be filled for this frame.
void UiRenderer::DrawFeedback(ImDrawList* dl, const UiFrame& frame, const HudLayout& hud) {
    if (!frame.hud) return;
    const SceneView& view = frame.scene->view;
    // The same projection as in Place, for a bare world point: it gives the window position and
    // the points per metre at that depth, and false for a point nearer than the near plane.
    const auto project = [&](glm::vec3 w, glm::vec2& at, float& perMetre) {
        const glm::vec3 sp = view.pose.WorldToScreenPoint(w, frame.box.size);
        if (!(sp.z >= view.nearPlane)) return false;
        at = {frame.box.origin.x + sp.x, frame.box.origin.y + frame.box.size.y - sp.y};
        perMetre = frame.box.size.y / (2 * sp.z * std::tan(glm::radians(view.pose.fieldOfView) * 0.5f));
        return std::isfinite(at.x) && std::isfinite(at.y);
    };
    const float longSide = std::max(frame.box.size.x, frame.box.size.y);
    const HudRect picture{frame.box.origin, frame.box.origin + frame.box.size};
    // Money over the pile it came from or the tile it went into.
    for (const HudPop& pop : frame.hud->pops) {
        constexpr float kLife = 1.0f;
        if (pop.amount == 0 || pop.age > kLife) continue;
        glm::vec2 spot;
        float perMetre = 0;
        // The spot is projected twice: here at the ground, for the scale that sets the text's
        // size, and below at 2 metres plus the rise, for where the text goes. The second call
        // overwrites perMetre with the scale at that height.
        if (!project(pop.position, spot, perMetre)) continue;
        const PopLook look = PopAt(pop.since, pop.age, kLife, perMetre, longSide);
        glm::vec2 at;
        // Left of the spot and over a standing player's head: the marker floats over the
        // spot, the price lies under it and the stack's count is on the right.
        if (look.size <= 0 || !project(pop.position + glm::vec3(0, 2.0f + look.rise, 0), at, perMetre)) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s%d", pop.amount > 0 ? "+" : "-", std::abs(pop.amount));
        const ImVec2 ts = labelFont_->CalcTextSizeA(look.size, FLT_MAX, 0, text);
        // Moving by half the text's width as well puts its right edge, and not its centre, 0.6
        // metres to the left of the spot.
        at.x -= 0.6f * perMetre + ts.x * 0.5f;
        // The size is passed twice, plain and enlarged by a fifth of the type size, along with the
        // boxes of the world's labels and the bounds of the picture.
        at = PlacePop(at, glm::vec2(ts.x, ts.y), glm::vec2(ts.x, ts.y) + look.size * 0.2f, worldBoxes_, picture);
        // Money in is green, money out is gold.
        const glm::vec4 col =
            pop.amount > 0 ? glm::vec4(0.55f, 1, 0.35f, look.alpha) : glm::vec4(1, 0.84f, 0.2f, look.alpha);
        OutlinedText(dl, labelFont_, look.size, at, col, {0.06f, 0.1f, 0.05f}, text);
    }
    // A bought tile or an upgrade: a ring that widens, confetti, and an upgrade's new level.
    for (const HudCelebration& c : frame.hud->celebrations) {
        if (c.age < 0 || c.age > 1.6f) continue;
        glm::vec2 at;
        float perMetre = 0;
        if (!project(c.position + glm::vec3(0, 0.3f, 0), at, perMetre)) continue;
        const float u = c.age / 1.6f;
        // The seed comes from the place, rounded to centimetres, so a celebration throws the same
        // confetti on each frame without anything being stored, while one elsewhere throws its
        // own.
        const uint64_t seed = Mix(static_cast<uint64_t>(std::llround(c.position.x * 100)) * 7919u +
                                  static_cast<uint64_t>(std::llround(c.position.z * 100)));
        // Over 0.6 seconds the ring grows from 0.6 to 2.8 metres while its opacity falls from 0.8
        // to 0 and its line thins to no less than 2 points.
        if (c.age < 0.6f) {
            const float k = c.age / 0.6f;
            dl->AddCircle(V(at), perMetre * (0.6f + 2.2f * k), Col({1, 0.9f, 0.35f, 0.8f * (1 - k)}), 40,
                          std::max(2.0f, perMetre * 0.12f * (1 - k)));
        }
        constexpr int kPieces = 36;
        static const glm::vec4 kColours[] = {
            {1, 0.35f, 0.4f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.8f, 1, 1}, {0.5f, 0.95f, 0.4f, 1}, {0.95f, 0.5f, 1, 1}};
        for (int i = 0; i < kPieces; ++i) {
            const uint64_t h = Mix(seed + static_cast<uint64_t>(i));
            const float angle = 2 * kPi * Unit(h, 0), speed = 2.5f + 3.0f * Unit(h, 1), up = 4 + 4 * Unit(h, 2);
            const float t = c.age;
            // The position follows from the age alone, so a skipped frame does no harm. With up =
            // 4 a piece is at 0.4 + 2 - 0.98 = 1.42 metres after half a second.
            const glm::vec3 w =
                c.position + glm::vec3(std::cos(angle) * speed * t * 0.6f, 0.4f + up * t - 4.9f * t * t * 0.8f,
                                       std::sin(angle) * speed * t * 0.6f);
            glm::vec2 p;
            float pm = 0;
            // Pieces that have fallen below y = 0 are dropped, so none are drawn as if under the
            // floor.
            if (w.y < 0 || !project(w, p, pm)) continue;
            const float sz = std::clamp(pm * 0.09f, 2.0f, 14.0f);
            const float spin = t * (6 + 6 * Unit(h, 3)) + angle;
            // Halving the y part makes the corner vector shrink as it turns, and b is the same
            // vector turned a quarter. The square thus pulses between full and half size, which
            // reads as tumbling.
            const glm::vec2 a(std::cos(spin) * sz, std::sin(spin) * sz * 0.5f);
            const glm::vec2 b(-a.y, a.x);
            glm::vec4 col = kColours[h % 5];
            // Solid for three quarters of the time, then fading in a straight line: u = 0.9 gives
            // 0.4.
            col.a = u < 0.75f ? 1.0f : (1 - u) / 0.25f;
            dl->AddQuadFilled(V(p - a - b), V(p + a - b), V(p + a + b), V(p - a + b), Col(col));
        }
        if (!c.text.empty()) {
            glm::vec2 tp;
            float pm = 0;
            // The level text climbs from 2.2 to 2.7 metres over the life of the celebration.
            if (project(c.position + glm::vec3(0, 2.2f + 0.5f * u, 0), tp, pm)) {
                const PopLook look = PopAt(c.age, c.age, 1.6f, pm, longSide);
                if (look.size > 0)
                    OutlinedText(dl, labelFont_, look.size, tp, {1, 0.9f, 0.3f, look.alpha}, {0.1f, 0.05f, 0.2f},
                                 c.text.c_str());
            }
        }
    }
    // While carrying: how full the stack is, beside its top (over it is where a marker
    // floats when the player stands on a marked spot). A full stack has its MAX board instead.
    if (frame.hud->hasPlayer && frame.hud->carried > 0 && frame.hud->carried < frame.hud->carryMax) {
        glm::vec2 at;
        float perMetre = 0;
        if (project(frame.hud->stackTop, at, perMetre)) {
            char text[32];
            std::snprintf(text, sizeof text, "%d/%d", frame.hud->carried, frame.hud->carryMax);
            // Never under 2.3 % of the picture (~22 px at 960): it is read at a glance while walking.
            const float size = std::clamp(perMetre * 0.32f, 0.023f * longSide, 40.0f) * std::max(1.0f, hud.scale);
            const ImVec2 ts = labelFont_->CalcTextSizeA(size, FLT_MAX, 0, text);
            // The margin round the text is part of the size handed on for placing, so the whole
            // badge is kept clear and not just its digits.
            const glm::vec2 half(ts.x * 0.5f + size * 0.3f, ts.y * 0.5f + size * 0.05f);
            if (BadgeShows(at, half, picture)) {
                at = PlaceBadge(at, half, 0.3f * perMetre, 0.5f * size, worldBoxes_, picture);
                // A corner radius of half the height gives the badge round ends.
                dl->AddRectFilled(V(at - half), V(at + half), Col({0.1f, 0.12f, 0.16f, 0.7f}), half.y);
                CentredText(dl, labelFont_, size, at, Col({1, 1, 1, 1}), text);
            }
        }
    }
}

// For each guide draws one of three things: a badge at the edge with an arrow, a pointer over the
// place of a goal that is in view, or nothing. It relies on panels_, which DrawScene sets earlier
// in the same frame.
void UiRenderer::DrawGuides(ImDrawList* dl, const UiFrame& frame, const HudLayout& hud) {
    if (!frame.hud) return;
    const SceneView& view = frame.scene->view;
    // Swings between 0 and 1 about every 1.26 seconds and drives both the badge and the pointer,
    // so they move in step.
    const float bob = 0.5f + 0.5f * std::sin(static_cast<float>(time_) * 5.0f);
    for (const HudGuide& g : frame.hud->guides) {
        const glm::vec3 sp = view.pose.WorldToScreenPoint(g.position, frame.box.size);
        // A place behind the camera is noted and not skipped, because an arrow can still lead to
        // it. Its projected point cannot be used as a position, so the flag is passed on with it.
        const bool behind = !(sp.z >= view.nearPlane);
        const glm::vec2 at{frame.box.origin.x + sp.x, frame.box.origin.y + frame.box.size.y - sp.y};
        const float size = std::max(hud.edgeMargin * 0.7f, 18.0f);
        // The next goal's pointer over its place, if it shows: under a panel it is pointed at.
        float perMetre = 0;
        glm::vec2 tip(0);
        float r = 0;
        bool underPanel = false;
        if (g.goal && !behind) {
            perMetre = frame.box.size.y / (2 * sp.z * std::tan(glm::radians(view.pose.fieldOfView) * 0.5f));
            const glm::vec3 up =
                view.pose.WorldToScreenPoint(g.position + glm::vec3(0, 1.6f + 0.25f * bob, 0), frame.box.size);
            tip = {frame.box.origin.x + up.x, frame.box.origin.y + frame.box.size.y - up.y};
            r = std::clamp(perMetre * 0.5f, 13.0f, 70.0f);
            // Matches the pointer drawn further down: the shaft's top is 2.2 * r above the tip,
            // the head is r to each side, and the 2 points below take in the shadow.
            const HudRect pointer{tip - glm::vec2(r, r * 2.2f), tip + glm::vec2(r, 2)};
            for (const HudRect& p : panels_) underPanel = underPanel || pointer.Overlaps(p);
        }
        // The badge's reach: its disc and the arrow out of it.
        if (auto edge = PlaceEdgeArrow(at, behind, hud, g.cut || underPanel, panels_, size * 1.4f)) {
            // A round badge at the edge with an arrow out of it toward the place.
            const glm::vec2 d(std::cos(edge->angle), std::sin(edge->angle));
            const glm::vec2 n(-d.y, d.x);
            // The bob pulls the badge back from its place by up to a quarter of its size, so it
            // does not move further out than where it was put.
            const glm::vec2 c = edge->at - d * (bob * size * 0.25f);
            const glm::vec4 fill = g.goal ? glm::vec4(0.35f, 0.85f, 1, 0.95f) : glm::vec4(1, 0.82f, 0.15f, 1);
            dl->AddCircleFilled(V(c + glm::vec2(0, 2)), size * 0.75f, Col({0, 0, 0, 0.3f}), 28);
            dl->AddCircleFilled(V(c), size * 0.75f, Col(fill), 28);
            dl->AddCircle(V(c), size * 0.75f, Col({0.15f, 0.1f, 0.05f, 0.7f}), 28, std::max(1.5f, size * 0.08f));
            // The arrow's base, at 0.55 * size, lies inside the disc of radius 0.75 * size, so the
            // two join without a gap.
            Triangle(dl, c + d * (size * 1.35f), c + d * (size * 0.55f) + n * (size * 0.5f),
                     c + d * (size * 0.55f) - n * (size * 0.5f), Col(fill));
            Triangle(dl, c + d * (size * 0.5f), c - d * (size * 0.35f) + n * (size * 0.32f),
                     c - d * (size * 0.35f) - n * (size * 0.32f), Col({1, 1, 1, 0.95f}));
        } else if (g.goal && !behind) {
            // In view: a soft pointer over the place, smaller than the tutorial's markers.
            const ImU32 col = Col({0.35f, 0.85f, 1, 0.9f}), rim = Col({0.05f, 0.2f, 0.3f, 0.7f});
            // The rim colour goes down first, 2 points lower, and the head covers all but its
            // lower edge.
            Triangle(dl, tip + glm::vec2(-r, -r * 1.2f) + glm::vec2(0, 2),
                     tip + glm::vec2(r, -r * 1.2f) + glm::vec2(0, 2), tip + glm::vec2(0, 2), rim);
            Triangle(dl, tip + glm::vec2(-r, -r * 1.2f), tip + glm::vec2(r, -r * 1.2f), tip, col);
            dl->AddRectFilled(V(tip + glm::vec2(-r * 0.4f, -r * 2.2f)), V(tip + glm::vec2(r * 0.4f, -r * 1.15f)), col,
                              r * 0.1f);
        }
    }
}

// Draws one label centred on a point, at no more than 200 points. The measuring code in DrawScene
// uses the same bounds and has to change along with these.
void UiRenderer::DrawLabel(ImDrawList* dl, const engine::TextLabel& label, glm::vec2 centre, float size) const {
    // Written as a negation so that a size that is not a number is turned away as well.
    if (!(size >= 4)) return;  // shrunk away (a pop-in tween at its start)
    size = std::min(size, 200.0f);
    const char* text = label.text.c_str();
    const ImVec2 ts = labelFont_->CalcTextSizeA(size, FLT_MAX, 0, text);
    // Rounded to whole points, which keeps the glyphs from blurring between pixels. The rim copies
    // are offset from this same corner and so stay centred round the text.
    const ImVec2 pos(std::round(centre.x - ts.x * 0.5f), std::round(centre.y - ts.y * 0.5f));
    const glm::vec4 c = label.color;
    // A dark rim keeps light text readable on any ground; dark text sits on its own panel.
    const float luminance = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    // White scores 1 and gets a rim. The task bubble's count in the test scene, at 0.25, 0.25,
    // 0.3, scores about 0.26 and is drawn plain.
    if (luminance > 0.5f) {
        const ImU32 rim = Col({0.08f, 0.08f, 0.1f, 0.7f * c.a});
        const float o = std::max(1.0f, size / 20.0f);
        // Four copies make an even rim, and the fifth, 1.6 times as far down, makes it heavier at
        // the bottom like a small shadow.
        for (const ImVec2 d : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o), ImVec2(0, 1.6f * o)})
            dl->AddText(labelFont_, size, ImVec2(pos.x + d.x, pos.y + d.y), rim, text);
    }
    dl->AddText(labelFont_, size, pos, Col(c), text);
}

// Runs through two switches. Panels, bars, discs, rings and the joystick parts are finished in the
// first and return from it. The other shapes are icons, which break out, are drawn in the second
// and share the shading of the unfilled part at the end. key serves only to set the arrows'
// bobbing apart.
void UiRenderer::DrawImage(ImDrawList* dl, const engine::UIImage& image, glm::vec2 c, glm::vec2 size,
                           uint32_t key) const {
    if (size.x < 1 || size.y < 1) return;
    // Style returns by value; binding the result to a const reference keeps it alive until the
    // function ends.
    const SpriteStyle& style = sprites_.Style(image.sprite);
    // std::clamp would hand a value that is not a number straight back, so that case is turned
    // into an empty fill first.
    const float fill = std::isnan(image.fillAmount) ? 0.0f : std::clamp(image.fillAmount, 0.0f, 1.0f);
    const glm::vec4 tint = image.color;
    const glm::vec2 h = size * 0.5f;
    const float r = std::min(h.x, h.y);
    // Angles here run clockwise from the right because y points down, so minus a quarter turn is
    // the top, where radial fills begin.
    const float top = -kPi * 0.5f;
    const ImU32 shade = Col({0, 0, 0, 0.45f * tint.a});

    switch (style.shape) {
        case SpriteShape::Bar: {
            // A light frame round a dark track: the fill reads on any ground, one of its own
            // colour included (a poisoned field under its poison bar).
            const float round = std::min(h.y, h.x);
            // The frame lies outside the item's size: a bar 20 points high gets 3.5 points on each
            // side, and its track keeps the full size.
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
            // A full panel gets a soft shadow and its colour. A partly filled one is laid out as a
            // dark base with the coloured part growing from the left, so at 0.25 a panel 200
            // points wide shows 50 of them.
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
                // A fill of 0.5 runs from the top down the right side to the bottom.
                Pie(dl, c, r, top, top + 2 * kPi * fill, Col(tint));
            }
            return;
        case SpriteShape::Ring: {
            // A stroke is centred on its path, so the path is moved in by half the thickness to
            // put the outer edge at r. With r = 50 the ring is 14 thick, drawn at 43, and covers
            // 36 to 50.
            const float thick = r * 0.28f;
            dl->AddCircle(V(c), r - thick * 0.5f, shade, 48, thick);
            if (fill > 0.001f) {
                // Fewer segments for a shorter arc keep its smoothness even, with at least 6 so
                // that a small one still looks curved.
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
    // abs turns the sine into hops above the resting place, up to 0.18 * r high. Adding the key
    // puts arrows with different keys out of step with each other.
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
            // Five leaves 72 degrees apart, the first pointing up. Their vertical part is reduced
            // to 0.6, so the star looks seen at a slant.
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
            // Three overlapping discs make the body. They share one colour, so no seams show while
            // the tint is opaque.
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
            // The left ends move inward as the carrot narrows: 0.23 * r from the middle for the
            // top ridge and 0.15 * r for the bottom one.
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
                    // Pulls the outer columns in along the outline of the cob. At the top row, y =
                    // -0.7, w is about 0.72, and near the middle it is close to 1, so the kernels
                    // stay on the ellipse.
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
            // The darker side lobes are drawn first so that the brighter middle one overlaps them.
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
            // A darker disc with a smaller, brighter one on top leaves a band that looks like the
            // coin's raised rim.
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
            // The shadow lies 2 points lower and comes first; the shaft then runs slightly into
            // the head, so no gap opens between them.
            dl->AddTriangleFilled(V(a + glm::vec2(0, 2)), V(b + glm::vec2(0, 2)), V(tipP + glm::vec2(0, 2)), rim);
            dl->AddRectFilled(V(ic + glm::vec2(-r * 0.32f, -r * 0.9f)), V(ic + glm::vec2(r * 0.32f, r * 0.05f)), body,
                              r * 0.08f);
            dl->AddTriangleFilled(V(a), V(b), V(tipP), body);
            break;
        }
        default: {  // unknown name: a neutral tile with its initial
            const glm::vec2 half(r * 0.85f);
            dl->AddRectFilled(V(ic - half), V(ic + half), Col(Tint({0.62f, 0.64f, 0.68f, 1}, tint)), r * 0.3f);
            // The zero after the initial ends the string, which the text call needs.
            const char text[2] = {style.initial, 0};
            CentredText(dl, labelFont_, r * 1.1f, ic, Col({1, 1, 1, tint.a}), text);
            break;
        }
    }
    // Partly filled icons: the part still to come is shaded, clockwise from the top.
    if (fill < 0.999f)
        Pie(dl, ic, r * 1.02f, top + 2 * kPi * fill, top + 2 * kPi, Col({0.1f, 0.1f, 0.12f, 0.55f * tint.a}));
}

// Draws 16 sprites for each effect, with positions worked out from the age of the burst and a
// hash, so nothing is stored per sprite. What is kept in bursts_ is the start time and play count
// of each effect. Entries are stamped as they are used, and those without the current stamp are
// removed at the end.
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
        // The effect's duration is held between 0.3 and 1.2 seconds: 0.9 is used as it is, and 5
        // becomes 1.2.
        const double life = std::clamp(static_cast<double>(fx.duration), 0.3, 1.2);
        constexpr int kCount = 16;
        for (int i = 0; i < kCount; ++i) {
            // A looping effect gives each sprite its own age: with a life of 0.8 and an age of
            // 0.1, sprite 4 is at (0.1 + 0.8 - 0.2) modulo 0.8 = 0.7. Adding life first keeps the
            // value from going below zero at the start. In a single burst all sprites share one
            // age and vanish once it passes life.
            double a = age;
            if (fx.loop) {
                // A steady stream from the first frame it is seen in, each sprite a step behind
                // the last: a picture of one frame (a screenshot) shows it as a player does.
                a = std::fmod(age + life - life * i / kCount, life);
            } else if (a > life) {
                continue;
            }
            // Multiplying the key by 131 leaves room for the 16 sprite numbers, so effects with
            // neighbouring keys do not share inputs. The time is left out, which keeps a sprite on
            // one course.
            const uint64_t h = Mix(p.key * 131 + static_cast<uint64_t>(i));
            const float u = static_cast<float>(a / life);
            const float t = static_cast<float>(a);
            const float angle = 2 * kPi * Unit(h, 0);
            const float spread = 0.8f + 1.6f * Unit(h, 1), rise = 2.2f + 2.0f * Unit(h, 2);
            glm::vec2 at;
            float radius;
            if (p.screenSpace) {
                const float px = frame.box.size.y / std::max(frame.screenSize.y, 1.0f);
                // The same throw and fall as in the world branch, with distances in screen pixels.
                // y counts upwards here, and ScreenToWindow takes it from there.
                const glm::vec2 s =
                    glm::vec2(p.position) + glm::vec2(std::cos(angle) * spread * 160 * t, rise * 260 * t - 700 * t * t);
                at = ScreenToWindow(s, frame.box, frame.screenSize);
                radius = (10 + 10 * Unit(h, 3)) * px;
            } else {
                // Sprites leave in random directions at 0.8 to 2.4 metres per second sideways and
                // 2.2 to 4.2 upwards, and the t * t term pulls them down again.
                const glm::vec3 w = p.position + glm::vec3(std::cos(angle) * spread * t, rise * t - 4.9f * t * t,
                                                           std::sin(angle) * spread * t);
                const glm::vec3 sp = scene.view.pose.WorldToScreenPoint(w, frame.box.size);
                if (!(sp.z >= scene.view.nearPlane)) continue;
                at = {frame.box.origin.x + sp.x, frame.box.origin.y + frame.box.size.y - sp.y};
                radius = (0.12f + 0.1f * Unit(h, 3)) * frame.box.size.y /
                         (2 * sp.z * std::tan(glm::radians(scene.view.pose.fieldOfView) * 0.5f));
            }
            // Shrinks to 40 % of the starting size. The negated test after it drops sprites under
            // half a point as well as those whose radius is not a number.
            radius *= 1 - 0.6f * u;
            if (!(radius >= 0.5f) || !std::isfinite(at.x) || !std::isfinite(at.y)) continue;
            // Solid for the first 60 % of the life, then fading: u = 0.8 gives half the opacity of
            // the effect's colour.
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
    // Effects absent from this snapshot lose their entry, so the map cannot keep growing as
    // effects come and go.
    for (auto it = bursts_.begin(); it != bursts_.end();) {
        if (it->second.seen != stamp_)
            it = bursts_.erase(it);
        else
            ++it;
    }
}

// Draws the notices, the settings button and, when open, its panel, and reports the presses of
// this one frame. It changes none of the settings itself: the caller applies the actions and
// passes the new state in controls next time. Notices are drawn even when there are no controls to
// show.
UiActions UiRenderer::DrawControls(const UiFrame& frame, const UiControls& controls) {
    UiActions actions;
    const HudLayout hud = LayoutHud(frame.box, frame.screenSize);
    DrawNotices(frame, hud, actions);
    if (!controls.hasHaptics && !controls.hasReload && !controls.hasNewGame && !controls.hasSound) return actions;
    const float button = hud.settingsButton.Size().x;
    ImGui::SetNextWindowPos(V(hud.settingsButton.min), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // With no padding the window is exactly as large as the button, so the place a touch lands on
    // is the one given by the layout. This is undone after End, apart from the six styles pushed
    // inside.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::Begin("##controls", nullptr, flags)) {
        // ImGui handles the press, and the look is painted over the same area below.
        // GetItemRectMin refers to the item submitted last, so it has to stay directly after the
        // button.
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
        // Eight thick spokes from 0.3 to 0.62 of the radius form the teeth. The disc of 0.45 drawn
        // after them covers their inner ends, and the small light disc makes the hole.
        for (int i = 0; i < 8; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 8;
            const glm::vec2 d(std::cos(a), std::sin(a));
            dl->AddLine(V(c + d * (r * 0.3f)), V(c + d * (r * 0.62f)), gear, r * 0.2f);
        }
        dl->AddCircleFilled(V(c), r * 0.45f, gear, 24);
        dl->AddCircleFilled(V(c), r * 0.2f, Col({0.96f, 0.96f, 0.94f, 1}), 16);
        // The caller can open the panel without a press, and in that case clicked stays false.
        // Opening it clears both confirmations, so a question left unanswered last time does not
        // come back.
        if (clicked || controls.openSettings) {
            actions.clicked = clicked;
            ImGui::OpenPopup("settings");
            confirmRestart_ = confirmNewGame_ = false;
        }
        // The panel: type and buttons scale with the window, every button a touch target.
        const float font = hud.fontSize;
        const float pad = font * 0.6f;
        // The pivot (1, 0) ties the panel's top right corner to the button's right edge, so it
        // grows to the left and down.
        ImGui::SetNextWindowPos(ImVec2(mn.x + button, mn.y + button + 6), ImGuiCond_Always, ImVec2(1, 0));
        // Six style values, a font and six colours are pushed before BeginPopup, since the popup
        // reads its padding and rounding as it opens. They are popped whether or not it is open,
        // and the counts below have to follow if one is added.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pad, pad));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(font * 0.6f, font * 0.45f));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(font * 0.4f, font * 0.45f));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, font * 0.35f);
        ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, font * 0.4f);
        ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, font * 0.9f);
        ImGui::PushFont(hudFont_);
        // Boxes and slider tracks that show on the light panel.
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.84f, 0.87f, 0.92f, 1));
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.78f, 0.83f, 0.92f, 1));
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.72f, 0.79f, 0.92f, 1));
        ImGui::PushStyleColor(ImGuiCol_SliderGrab, ImVec4(0.25f, 0.55f, 0.95f, 1));
        ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ImVec4(0.18f, 0.45f, 0.85f, 1));
        ImGui::PushStyleColor(ImGuiCol_CheckMark, ImVec4(0.18f, 0.48f, 0.95f, 1));
        // Unlike Begin and End, EndPopup may be called only when BeginPopup returned true.
        if (ImGui::BeginPopup("settings")) {
            // hudFont_ is loaded at size 40, so font / 40 brings the text to the size the layout
            // asks for.
            ImGui::SetWindowFontScale(font / 40.0f);
            const float wide = font * 14;
            // Two half buttons and the gap between them make one full width: with wide at 14 *
            // font each is 6.8 * font, and the spacing adds 0.4 * font.
            const ImVec2 full(wide, 0), half(wide * 0.5f - font * 0.2f, 0);
            if (controls.hasHaptics) {
                // The checkbox flips a local copy. What goes back is the wish to toggle, and the
                // mark on the next frame comes from controls again.
                bool on = controls.hapticsOn;
                if (ImGui::Checkbox("Vibration", &on)) actions.toggleHaptics = actions.clicked = true;
            }
            if (controls.hasSound) {
                // Both lines edit this one copy, so a change to either switch or volume sends back
                // the complete set.
                engine::AudioSettings s = controls.sound;
                // Each switch with its volume beside it, in percent.
                auto line = [&](const char* label, const char* id, bool& on, float& volume) {
                    if (ImGui::Checkbox(label, &on)) actions.soundChanged = actions.clicked = true;
                    // Past the box and the longest name ("Sound", "Music").
                    const float column = pad + font * 6.8f;
                    ImGui::SameLine(column);
                    ImGui::SetNextItemWidth(wide + pad - column);
                    // Rounded and not cut, because a volume such as 0.29 times 100 can come out
                    // just under 29 and would slip down a step.
                    int percent = static_cast<int>(std::lround(volume * 100));
                    // Dragging reports a change of sound but no click, so clicked is not raised
                    // again on each frame of a drag.
                    if (ImGui::SliderInt(id, &percent, 0, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp)) {
                        volume = static_cast<float>(percent) / 100.0f;
                        actions.soundChanged = true;
                    }
                };
                line("Sound", "##effectsVolume", s.effectsOn, s.effectsVolume);
                line("Music", "##musicVolume", s.musicOn, s.musicVolume);
                if (actions.soundChanged) actions.sound = s;
            }
            if (controls.hasReload || controls.hasNewGame) ImGui::Separator();
            if (controls.hasReload) {
                // Reload takes two presses: the first swaps the button for a question, the second
                // sets the action. Asking here withdraws the question for a new game and the other
                // way round, so at most one is open.
                if (!confirmRestart_) {
                    if (ImGui::Button("Reload", full)) {
                        confirmRestart_ = actions.clicked = true;
                        confirmNewGame_ = false;
                    }
                } else {
                    ImGui::TextUnformatted("Reload the store?");
                    if (ImGui::Button("Reload##yes", half)) {
                        actions.reload = actions.clicked = true;
                        confirmRestart_ = false;
                        ImGui::CloseCurrentPopup();
                    }
                    ImGui::SameLine();
                    if (ImGui::Button("Cancel##reload", half)) {
                        confirmRestart_ = false;
                        actions.clicked = true;
                    }
                }
            }
            if (controls.hasNewGame) {
                if (!confirmNewGame_) {
                    if (ImGui::Button("New game", full)) {
                        confirmNewGame_ = actions.clicked = true;
                        confirmRestart_ = false;
                    }
                } else {
                    // Plain text does not wrap by itself and would stretch the panel, which sizes
                    // itself to its content.
                    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wide);
                    ImGui::TextUnformatted(
                        "Start over from nothing? This store's progress is set aside; your settings stay.");
                    ImGui::PopTextWrapPos();
                    // Red marks the button that cannot be taken back lightly; the three colours
                    // are popped before Cancel, which keeps the usual look.
                    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.9f, 0.35f, 0.3f, 1));
                    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.95f, 0.45f, 0.4f, 1));
                    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
                    if (ImGui::Button("Start over", half)) {
                        actions.newGame = actions.clicked = true;
                        confirmNewGame_ = false;
                        ImGui::CloseCurrentPopup();
                    }
                    ImGui::PopStyleColor(3);
                    ImGui::SameLine();
                    if (ImGui::Button("Cancel##new", half)) {
                        confirmNewGame_ = false;
                        actions.clicked = true;
                    }
                }
            }
            ImGui::EndPopup();
        }
        ImGui::PopStyleColor(6);
        ImGui::PopFont();
        ImGui::PopStyleVar(6);
    }
    // End has to be called even when Begin returned false, so it stands outside the block.
    ImGui::End();
    ImGui::PopStyleVar();
    return actions;
}

// Stacks one card per notice inside the layout's notice area and adds the id of each dismissed one
// to the actions. Removing a notice is left to the caller, so the list being walked does not
// change.
void UiRenderer::DrawNotices(const UiFrame& frame, const HudLayout& hud, UiActions& actions) {
    if (frame.notices.empty()) return;
    const float font = hud.fontSize * 0.8f;
    const float width = hud.notices.Size().x;
    ImGui::SetNextWindowPos(V(glm::vec2(hud.notices.min.x, hud.notices.min.y)), ImGuiCond_Always);
    // Equal lower and upper widths fix the width, while the height follows the cards up to that of
    // the notice area.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, hud.notices.Size().y));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(font * 0.3f, font * 0.4f));
    ImGui::PushFont(hudFont_);
    if (ImGui::Begin("##notices", nullptr, flags)) {
        ImGui::SetWindowFontScale(font / 40.0f);
        const float pad = font * 0.6f;
        const float close = font * 1.9f;  // a touch target
        for (const HudNotice& n : frame.notices) {
            // Each card has a button called "dismiss", and the notice's id is what tells them
            // apart to ImGui. Ids therefore have to differ within the list.
            ImGui::PushID(n.id.c_str());
            const ImVec2 at = ImGui::GetCursorScreenPos();
            // Leaves room for three pads and the close button: at a width of 400 and a font of 20,
            // pad is 12 and close 38, so the text gets 326.
            const float textWidth = width - 3 * pad - close;
            // The text is measured before anything is drawn, because the card behind it has to go
            // down first and needs its height.
            const ImVec2 ts = ImGui::CalcTextSize(n.text.c_str(), nullptr, false, textWidth);
            // A one-line notice is still high enough for the close button and half a pad above and
            // below it.
            const float h = std::max(ts.y + 2 * pad, close + pad);
            ImDrawList* dl = ImGui::GetWindowDrawList();
            dl->AddRectFilled(ImVec2(at.x, at.y + 3), ImVec2(at.x + width, at.y + h + 3), Col({0, 0, 0, 0.25f}),
                              font * 0.5f);
            dl->AddRectFilled(at, ImVec2(at.x + width, at.y + h), Col({0.16f, 0.17f, 0.22f, 0.92f}), font * 0.5f);
            dl->AddRectFilled(at, ImVec2(at.x + font * 0.35f, at.y + h), Col({1, 0.72f, 0.2f, 1}), font * 0.5f,
                              ImDrawFlags_RoundCornersLeft);
            ImGui::SetCursorScreenPos(ImVec2(at.x + pad, at.y + (h - ts.y) * 0.5f));
            // The wrap position counts from the window's left edge and not from the screen's, so
            // it is taken from GetCursorPosX after the cursor has been moved.
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + textWidth);
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
            ImGui::TextUnformatted(n.text.c_str());
            ImGui::PopStyleColor();
            ImGui::PopTextWrapPos();
            ImGui::SetCursorScreenPos(ImVec2(at.x + width - pad * 0.5f - close, at.y + (h - close) * 0.5f));
            if (ImGui::InvisibleButton("dismiss", ImVec2(close, close))) actions.dismissed.push_back(n.id);
            const ImVec2 bmin = ImGui::GetItemRectMin();
            const glm::vec2 c(bmin.x + close * 0.5f, bmin.y + close * 0.5f);
            dl->AddCircleFilled(V(c), close * 0.42f,
                                Col(ImGui::IsItemHovered() ? glm::vec4(1, 1, 1, 0.3f) : glm::vec4(1, 1, 1, 0.15f)), 24);
            const float x = close * 0.16f;
            dl->AddLine(V(c - glm::vec2(x)), V(c + glm::vec2(x)), Col({1, 1, 1, 1}), std::max(2.0f, font * 0.12f));
            dl->AddLine(V(c + glm::vec2(-x, x)), V(c + glm::vec2(x, -x)), Col({1, 1, 1, 1}),
                        std::max(2.0f, font * 0.12f));
            // The cursor was moved about freely for the text and the button, so it is set to the
            // next card by hand. The empty Dummy submits an item there, which makes the window
            // count the card's full height.
            ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + h + font * 0.4f));
            ImGui::Dummy(ImVec2(width, 0));
            ImGui::PopID();
        }
    }
    ImGui::End();
    ImGui::PopFont();
    ImGui::PopStyleVar(2);
}

// Draws one object as a tree line and calls itself for the children of an open one. Objects being
// destroyed are left out together with what is below them.
void UiRenderer::DrawObjectTree(engine::GameObject& o) {
    if (o.IsDestroying()) return;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The object's address serves as the id, so siblings with the same name open and close
    // separately. The name goes through "%s" because it may itself contain a percent sign.
    const bool open = ImGui::TreeNodeEx(&o, flags, "%s", o.name().c_str());
    // The same test as at the push keeps the two balanced; nothing between them changes the
    // object.
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the line and leaves the selection alone.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &o;
    if (open) {
        for (size_t i = 0; i < o.childCount(); ++i)
            if (engine::GameObject* child = o.GetChild(i)) DrawObjectTree(*child);
        // TreePop belongs to open nodes only; for a closed one it would undo a level that was not
        // entered.
        ImGui::TreePop();
    }
}

namespace {

// Strings are shown whole and without quotes. Other values are written as JSON, and those over 80
// characters are cut to 77 plus three dots, which makes 80 again.
std::string Short(const engine::Json& v) {
    if (v.is_string()) return v.get<std::string>();
    std::string s = v.dump();
    if (s.size() > 80) s = s.substr(0, 77) + "...";
    return s;
}

}  // namespace

// Shows the object tree in the upper part and the selected object's transform and components in
// the lower. It reads the world and changes nothing in it; the selection is kept in selected_
// between frames. open is passed to ImGui, which clears it when the window's close button is
// pressed.
void UiRenderer::DrawInspector(engine::World& world, bool* open) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(380.0f, io.DisplaySize.x - 16), io.DisplaySize.y * 0.7f),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.88f);
    // False means that the window is collapsed or hidden, and End is still required before
    // leaving.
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

    // Fetched after the tree is drawn, so a click made in this frame already shows its details.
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
        // Two components of the same type have the same title, so the component's address keeps
        // their headers apart.
        ImGui::PushID(comp.get());
        const std::string title =
            (type.empty() ? std::string("(unregistered component)") : type) + (comp->enabled() ? "" : " (disabled)");
        if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            // The values are dumped anew on each frame and only while the header is open, so the
            // list follows the running game and closed components cost nothing here.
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
