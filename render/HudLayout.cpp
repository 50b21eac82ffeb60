#include "render/HudLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Canvas.h"
#include "engine/services/UIImage.h"
#include "render/SceneSnapshot.h"
#include "render/Sprites.h"

namespace render {

HudLayout LayoutHud(const Letterbox& box, glm::vec2 screenSize) {
    HudLayout h;
    screenSize = glm::max(screenSize, glm::vec2(1));
    h.scale = engine::Canvas::UiScale(screenSize);
    h.pointScale = box.size.y / screenSize.y;
    h.picture = {box.origin, box.origin + box.size};
    // What one HUD unit of a 1080 x 1920 screen is in window points here.
    const float unit = h.scale * h.pointScale;
    // Margins a phone keeps clear: the top for a notch or camera hole, the sides in landscape.
    const bool landscape = screenSize.x > screenSize.y;
    const glm::vec2 inset = landscape ? glm::vec2(70, 30) * unit : glm::vec2(24, 60) * unit;
    h.safe = {h.picture.min + inset, h.picture.max - glm::vec2(inset.x, std::min(inset.y, 24 * unit))};

    // A touch target: about 9 mm on a phone, never under 44 points.
    const float button = std::min(std::max(128 * unit, 44.0f), 0.2f * std::min(box.size.x, box.size.y));
    h.settingsButton = {{h.safe.max.x - button, h.safe.min.y}, {h.safe.max.x, h.safe.min.y + button}};
    h.fontSize = std::clamp(40 * unit, 14.0f, 48.0f);
    // Notices sit under the money panel (which hangs 120 + 52 HUD units from the top).
    const float top = h.picture.min.y + 200 * unit;
    const float width = std::min(h.safe.Size().x, std::max(720 * unit, 22 * h.fontSize));
    const float cx = h.picture.Centre().x;
    h.notices = {{cx - width * 0.5f, std::max(top, h.settingsButton.max.y + 8)},
                 {cx + width * 0.5f, h.picture.min.y + box.size.y * 0.55f}};
    if (landscape) {
        // A wide screen has room beside the money panel: the notices keep to the top-left
        // corner, off the middle where the player walks.
        const float panelLeft = cx - 170 * unit - 16 * unit;
        const float side = std::min(std::max(0.36f * h.safe.Size().x, 16 * h.fontSize), panelLeft - h.safe.min.x);
        if (side >= 12 * h.fontSize)
            h.notices = {h.safe.min, {h.safe.min.x + side, h.picture.min.y + box.size.y * 0.6f}};
    }
    h.edgeMargin = std::max(70 * unit, 24.0f);
    return h;
}

std::vector<HudRect> HudPanels(const std::vector<CanvasGroup>& canvases, const SpriteTable& sprites,
                               const Letterbox& box, glm::vec2 screenSize) {
    std::vector<HudRect> out{LayoutHud(box, screenSize).settingsButton};
    const float unit = box.size.y / std::max(screenSize.y, 1.0f);
    for (const CanvasGroup& g : canvases) {
        if (!g.screenSpace) continue;
        for (const UiItem& item : g.items) {
            if (!item.image || sprites.Style(item.image->sprite).shape != SpriteShape::Panel) continue;
            const glm::vec2 at = ScreenToWindow(glm::vec2(item.position), box, screenSize);
            const glm::vec2 half = 0.5f * item.image->size * glm::abs(glm::vec2(item.scale)) * unit;
            out.push_back({at - half, at + half});
        }
    }
    return out;
}

JoystickDraw FloatJoystick(bool held, glm::vec2 pressAt, glm::vec2 restBase, glm::vec2 handleAt) {
    JoystickDraw d;
    d.visible = held;
    d.base = pressAt;
    d.handle = pressAt + (handleAt - restBase);
    return d;
}

std::optional<EdgeArrow> PlaceEdgeArrow(glm::vec2 target, bool behind, const HudLayout& hud, bool cut,
                                        const std::vector<HudRect>& panels, float radius) {
    const HudRect& pic = hud.picture;
    const glm::vec2 centre = pic.Centre();
    glm::vec2 d = target - centre;
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return std::nullopt;
    if (behind) d = -d;  // a point behind the camera projects through the centre, mirrored
    const bool inside = !behind && !cut && target.x >= pic.min.x && target.x <= pic.max.x && target.y >= pic.min.y &&
                        target.y <= pic.max.y;
    if (inside) return std::nullopt;
    if (glm::length(d) < 1e-3f) d = {0, 1};  // straight behind: point down, toward the camera's back
    const glm::vec2 half = pic.Size() * 0.5f - glm::vec2(hud.edgeMargin);
    if (half.x <= 0 || half.y <= 0) return std::nullopt;
    // Along the ray from the centre to the target, to where it meets the inset rectangle.
    float k = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                       std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
    // Off the panels: back along the line to where it enters the first panel it lies on (each
    // grown by the badge's reach); a few panels at most, so a few rounds.
    for (size_t round = 0; round < panels.size(); ++round) {
        const glm::vec2 p = centre + d * k;
        const HudRect* on = nullptr;
        for (const HudRect& r : panels)
            if (p.x > r.min.x - radius && p.x < r.max.x + radius && p.y > r.min.y - radius && p.y < r.max.y + radius)
                on = &r;
        if (!on) break;
        float enter = 0;
        for (int i = 0; i < 2; ++i) {
            if (std::abs(d[i]) < 1e-6f) continue;
            const float t1 = (on->min[i] - radius - centre[i]) / d[i], t2 = (on->max[i] + radius - centre[i]) / d[i];
            enter = std::max(enter, std::min(t1, t2));
        }
        const float back = 1.0f / glm::length(d);  // a point clear of the edge
        if (enter - back <= 0) break;              // the centre itself is under it: keep to the edge
        k = enter - back;
    }
    EdgeArrow a;
    a.at = centre + d * k;
    a.angle = std::atan2(d.y, d.x);
    return a;
}

glm::vec2 KeepInside(glm::vec2 centre, glm::vec2 size, const HudRect& area) {
    const glm::vec2 half = size * 0.5f;
    glm::vec2 out = centre;
    for (int i = 0; i < 2; ++i) {
        const float lo = area.min[i] + half[i], hi = area.max[i] - half[i];
        out[i] = lo > hi ? (area.min[i] + area.max[i]) * 0.5f : std::clamp(centre[i], lo, hi);
    }
    return out;
}

bool BadgeShows(glm::vec2 top, glm::vec2 half, const HudRect& picture) {
    const glm::vec2 reach = 2.0f * half;
    return top.x >= picture.min.x - reach.x && top.x <= picture.max.x + reach.x && top.y >= picture.min.y - reach.y &&
           top.y <= picture.max.y + reach.y;
}

glm::vec2 PlaceBadge(glm::vec2 top, glm::vec2 half, float side, float gap, const std::vector<HudRect>& avoid,
                     const HudRect& picture) {
    const auto meets = [&](glm::vec2 c) -> const HudRect* {
        const HudRect box{c - half - glm::vec2(gap), c + half + glm::vec2(gap)};
        for (const HudRect& r : avoid)
            if (box.Overlaps(r)) return &r;
        return nullptr;
    };
    const glm::vec2 right = KeepInside(top + glm::vec2(half.x + side, 0), half * 2.0f, picture);
    if (!meets(right)) return right;
    const glm::vec2 left = KeepInside(top - glm::vec2(half.x + side, 0), half * 2.0f, picture);
    if (!meets(left)) return left;
    // Up over each box it meets in turn (a queue's wishes stand in a column); bounded, as
    // boxes could chain to the picture's top.
    glm::vec2 at = right;
    for (size_t i = 0; i <= avoid.size(); ++i) {
        const HudRect* r = meets(at);
        if (!r) break;
        at.y = r->min.y - half.y - gap;
    }
    return at.y - half.y >= picture.min.y ? at : right;
}

glm::vec2 PlacePop(glm::vec2 at, glm::vec2 text, glm::vec2 box, const std::vector<HudRect>& labels,
                   const HudRect& picture) {
    const auto onLabel = [&](glm::vec2 c) {
        const HudRect r{c - box * 0.5f, c + box * 0.5f};
        return std::any_of(labels.begin(), labels.end(), [&](const HudRect& w) { return r.Overlaps(w); });
    };
    const glm::vec2 lifted = KeepInside(at - glm::vec2(0, text.y * 0.5f), box, picture);
    const glm::vec2 middle = KeepInside(at, box, picture);
    return onLabel(lifted) && !onLabel(middle) ? middle : lifted;
}

float WorldLabelSize(float fontSize, float scaleY, float perMetre, float pictureLongSide) {
    constexpr float kMinOfPicture = 0.017f;  // ~16 px at 960
    const float size = fontSize * 0.01f * std::abs(scaleY) * perMetre;
    return size > 0 ? std::max(size, kMinOfPicture * pictureLongSide) : size;
}

PopLook PopAt(float sinceStart, float sinceLast, float life, float perMetre, float pictureLongSide) {
    PopLook p;
    if (!(sinceLast >= 0) || !(life > 0) || sinceLast > life) return p;
    sinceStart = std::max(sinceStart, sinceLast);
    constexpr float kMinOfPicture = 0.042f, kMaxOfPicture = 0.11f;
    const float base = std::clamp(perMetre * 0.75f, kMinOfPicture * pictureLongSide, kMaxOfPicture * pictureLongSide);
    // In over 0.12 s to 1.3 times, back to full size by 0.3 s: a pop, not a fade-in.
    float k = 1;
    if (sinceStart < 0.12f)
        k = 0.55f + 0.75f * (sinceStart / 0.12f);
    else if (sinceStart < 0.3f)
        k = 1.3f - 0.3f * ((sinceStart - 0.12f) / 0.18f);
    else if (sinceLast < 0.1f)
        k = 1.1f - sinceLast;  // each unit that joins
    p.size = base * k;
    const float u = sinceLast / life;
    p.rise = 1.1f * (1 - (1 - u) * (1 - u));  // quick at first, slowing
    p.alpha = u < 0.65f ? 1.0f : std::max(0.0f, (1 - u) / 0.35f);
    return p;
}

}  // namespace render
